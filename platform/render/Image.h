#pragma once

#include "platform/base/Color.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pl {

// An 8-bit RGBA picture in memory. Rows are stored one after another with no gap; pixel (x, y)
// starts at byte (x + y * width) * 4. Images decoded from files hold the top row first (y = 0 is
// the top); images read back from a framebuffer say which order they hold (see RenderTexture).
// Decoding and saving are safe on any thread; the object itself belongs to one thread at a time.
class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPEG };

    // The widest and tallest picture decoded: the texture size every device the game runs on
    // supports, so a larger picture could not be drawn. A file declaring more is refused before
    // any pixel memory is taken.
    static constexpr int MAX_SIDE = 4096;

    Image() = default;

    // Reads a file through the search paths. `premultiply` multiplies red, green and blue by
    // alpha. False and a log line when the file is missing, not a PNG or JPEG picture, or larger
    // than MAX_SIDE a side.
    bool initWithImageFile(const std::string& name, bool premultiply = true);
    bool initWithImageData(const unsigned char* data, std::size_t length, bool premultiply = true);
    // Copies width * height * 4 bytes as they are; `premultiplied` only records what they are.
    bool initWithRawData(const unsigned char* rgba, int width, int height,
                         bool premultiplied = false);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool hasPremultipliedAlpha() const { return premultiplied; }
    unsigned char* getData() { return pixels.data(); }
    const unsigned char* getData() const { return pixels.data(); }
    std::size_t getDataLength() const { return pixels.size(); }
    // The pixel at (x, y); transparent black outside the picture.
    Color4B getPixel(int x, int y) const;
    // Ignored outside the picture.
    void setPixel(int x, int y, const Color4B& color);
    // Reverses the order of the rows.
    void flipRows();
    // Divides red, green and blue by alpha, as picture files hold them; nothing for an image
    // that is not premultiplied.
    void unpremultiplyAlpha();
    // Sets every alpha to opaque.
    void dropAlpha();

    // Writes by the extension: ".png" with alpha, ".jpg" or ".jpeg" without it (alpha is dropped,
    // nothing is composited). Bytes are written as stored, into a temporary file beside the
    // path (the path with ".part" appended) that is then renamed over it, so a failed write
    // leaves the old file whole. False and a log line otherwise.
    bool saveToFile(const std::string& path) const;

    static Format detectFormat(const unsigned char* data, std::size_t length);
    // The format a path is saved in by its extension; UNKNOWN for anything but PNG and JPEG.
    static Format formatForPath(const std::string& path);

private:
    bool decodePng(const unsigned char* data, std::size_t length);
    bool decodeJpeg(const unsigned char* data, std::size_t length);
    // False and a log line when a side is 0 or beyond MAX_SIDE.
    static bool acceptableSize(const char* format, unsigned wide, unsigned high);
    void premultiplyAlpha();
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool savePng(const std::string& path) const;
    bool saveJpeg(const std::string& path) const;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    std::vector<unsigned char> pixels;
};

} // namespace pl
