#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <vector>

namespace pl {
class Image;
}

// Static operations on the pixels of an image in memory: 8-bit RGBA, four bytes per pixel, rows
// one after another, pixel (x, y) at byte (x + y * width) * 4, row 0 first in memory (the top
// row of a decoded file, the bottom row of an unflipped render-texture read-back).
//
// A colour matches a list under a tolerance when the sum of its four absolute channel
// differences to some entry is at most the tolerance; an empty list matches nothing.
//
// Null images and coordinates outside the image are refused with a log line: reads give
// transparent black, writes change nothing. No state: any thread, one image per caller.
class KXGraphics {
public:
    KXGraphics() = delete;

    static void setPointColor(pl::Image* image, int x, int y, const pl::Color4B& colour);
    static void setImagePointColor(pl::Image* image, int x, int y, const pl::Color4B& colour);
    static void getPointColor(const pl::Image* image, int x, int y, pl::Color4B* out);
    static void getImagePointColor(const pl::Image* image, int x, int y, pl::Color4B* out);
    // The pixel packed into 32 bits: red in the lowest byte, alpha in the highest.
    static std::uint32_t getImagePointColor(const pl::Image* image, int x, int y);

    static bool ccc4BEqual(const pl::Color4B& colour, const std::vector<pl::Color4B>& colours,
                           int tolerance);

    // Premultiplies in place: each colour channel becomes c * (a / 255), truncated.
    static void blendAlpha(pl::Image* image);
    // The reverse: c / (a / 255), truncated and kept within 0..255; alpha 0 gives black.
    static void unblendAlpha(pl::Image* image);

    // Scanline flood fill from the seed (clamped into the image) over the region bounded by
    // pixels that match the borders. The last column is never painted, nor column 0 unless the
    // seed lies on it; the first and last rows only along the seed's own row.
    static void fillColor(pl::Image* image, const pl::Vec2& seed, const pl::Color4B& fill,
                          const std::vector<pl::Color4B>& borders, int tolerance);
    static void fillColor(pl::Image* image, const pl::Vec2& seed, const pl::Color4B& fill,
                          const pl::Color4B& border, int tolerance);
    // Paints one run of the seed's row up to a border and returns the pixels painted.
    // Rightwards it starts at the seed's column and stops before the last column; leftwards it
    // starts one column left of the seed and stops before column 0.
    static int fillLine(pl::Image* image, const pl::Vec2& seed, const pl::Color4B& fill,
                        const std::vector<pl::Color4B>& borders, bool leftwards, int tolerance);
    // Pushes one seed per run of fillable pixels (not the fill colour, not a border) of row y
    // between columns left and right inclusive: the run's last pixel. Rows 0 and height - 1
    // receive none.
    static void searchNewSeed(pl::Image* image, std::vector<pl::Vec2>& stack, int left, int right,
                              int y, const pl::Color4B& fill,
                              const std::vector<pl::Color4B>& borders, int tolerance);
};
