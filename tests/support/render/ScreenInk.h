#pragma once

#include "platform/base/Color.h"

#include <vector>

// The screen of the headless frame read back at once, for tests that look at many pixels.
class ScreenInk {
public:
    // Reads the whole screen framebuffer; (0, 0) is the lower-left pixel.
    static ScreenInk capture(int width, int height);
    // A block of a texture's pixels; (0, 0) is the texture's first row, the top of a picture
    // decoded from a file.
    static ScreenInk captureTexture(unsigned int texture, int x, int y, int width, int height);

    const pl::Color4B& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    // Pixels that are not the black background.
    int inkCount() const;
    // The smallest box holding every inked pixel, x1 and y1 excluded; all zero without ink.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int width() const { return x1 - x0; }
        int height() const { return y1 - y0; }
    };
    Box inkBox() const;
    // Pixels that differ from the other capture's.
    int differences(const ScreenInk& other) const;

    int width = 0;
    int height = 0;
    std::vector<pl::Color4B> pixels;
};
