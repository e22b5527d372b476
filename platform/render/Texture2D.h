#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstddef>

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

    // The pixel bytes of every texture alive, four a texel: what the textures take in GL memory.
    static std::size_t getAliveBytes() { return aliveBytes; }

    GLuint getName() const { return name; }
    int getPixelsWide() const { return pixelsWide; }
    int getPixelsHigh() const { return pixelsHigh; }
    // The size in design units: one unit per pixel.
    Size getContentSize() const { return Size(float(pixelsWide), float(pixelsHigh)); }
    bool hasPremultipliedAlpha() const { return premultiplied; }
    void setPremultipliedAlpha(bool on) { premultiplied = on; }

    // Linear filtering (smooth) or nearest filtering (sharp texels), both ways.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAliased() const { return sampling.magFilter == GL_LINEAR; }

    // How the texture is sampled, as GL names: the minifying and magnifying filters and the
    // wrap along s and t. A mipmap minifying filter builds the mipmaps. GL ES 2 samples a
    // texture whose sides are not both powers of two only clamped to edge and without mipmaps,
    // so such a texture is sampled that way instead (with a log line). New textures sample
    // linearly, clamped to edge.
    struct Sampling {
        GLenum minFilter = GL_LINEAR;
        GLenum magFilter = GL_LINEAR;
        GLenum wrapS = GL_CLAMP_TO_EDGE;
        GLenum wrapT = GL_CLAMP_TO_EDGE;
        bool operator==(const Sampling& other) const {
            return minFilter == other.minFilter && magFilter == other.magFilter &&
                   wrapS == other.wrapS && wrapT == other.wrapT;
        }
        bool operator!=(const Sampling& other) const { return !(*this == other); }
    };
    // Does nothing when the sampling asked for is the one set.
    void setSampling(const Sampling& wanted);
    // As asked for, before any change for a size that is not a power of two.
    const Sampling& getSampling() const { return sampling; }

private:
    bool upload(const unsigned char* rgba, int width, int height);
    void setFiltering(bool linear);
    // On the bound texture.
    void applySampling();

    // Textures are made on the GL thread, but a worker may drop the last reference to one.
    static std::atomic<std::size_t> aliveBytes;

    GLuint name = 0;
    int pixelsWide = 0;
    int pixelsHigh = 0;
    bool premultiplied = false;
    Sampling sampling;
};

} // namespace pl
