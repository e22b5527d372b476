#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <GLES2/gl2.h>

namespace pl {

class Image;

// An RGBA8 GL texture. Row 0 of the uploaded pixels is texture row 0 (t = 0); for pictures
// decoded from files that is their top row. The premultiplied flag records whether the colour
// is already multiplied by alpha and chooses a sprite's default blend function.
// Made, changed and deleted on the GL thread only.
class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    // False and a log line off the GL thread or for empty images.
    bool initWithImage(const Image* image);
    bool initWithData(const unsigned char* rgba, int width, int height, bool premultiplied);
    // An empty texture (contents undefined) for a framebuffer to draw into.
    bool initEmpty(int width, int height);

    // Replaces the whole picture, keeping the GL object: the image's bytes go up unchanged,
    // with linear filtering and clamp to edge. The size follows the image.
    bool updateWithImage(const Image* image);
    // Replaces a w x h block whose first row lands on texture row y (unpack alignment 1).
    bool updateWithData(const unsigned char* rgba, int x, int y, int w, int h);

    GLuint getName() const { return name; }
    int getPixelsWide() const { return pixelsWide; }
    int getPixelsHigh() const { return pixelsHigh; }
    // The size in design units: one unit per pixel.
    Size getContentSize() const { return Size(float(pixelsWide), float(pixelsHigh)); }
    bool hasPremultipliedAlpha() const { return premultiplied; }
    void setPremultipliedAlpha(bool on) { premultiplied = on; }

    // Linear filtering (smooth) or nearest filtering (sharp texels).
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAliased() const { return antiAliased; }

private:
    bool upload(const unsigned char* rgba, int width, int height);
    void setFiltering(bool linear);
    void applyFilter();

    GLuint name = 0;
    int pixelsWide = 0;
    int pixelsHigh = 0;
    bool premultiplied = false;
    bool antiAliased = true;
};

} // namespace pl
