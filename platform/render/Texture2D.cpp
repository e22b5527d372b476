/*
 * Turns RGBA pixels into a GL texture and keeps its size, sampling and share of the process-wide
 * byte count in step. The init methods and updateWithImage end in upload, which makes the GL
 * object on first use and applies the sampling last. The sampling is stored as asked for, and
 * applySampling works out at each call what the current size allows. Methods that touch GL bind
 * the texture on unit 0 and leave 0 bound there, so a caller must bind its own texture again
 * afterwards.
 */
#include "platform/render/Texture2D.h"

#include "platform/base/Log.h"
#include "platform/render/GLContext.h"
#include "platform/render/Image.h"

namespace pl {

namespace {

const char* const TAG = "pl.render";

bool isPowerOfTwo(int value) {
    // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95
    // is 64. Zero would pass that test, hence the first one.
    return value > 0 && (value & (value - 1)) == 0;
}

bool usesMipmaps(GLenum filter) {
    return filter != GL_LINEAR && filter != GL_NEAREST;
}

// The filter's sampling within one level.
GLenum withoutMipmaps(GLenum filter) {
    bool nearest = filter == GL_NEAREST || filter == GL_NEAREST_MIPMAP_NEAREST ||
                   filter == GL_NEAREST_MIPMAP_LINEAR;
    return nearest ? GL_NEAREST : GL_LINEAR;
}

bool onGLThread(const char* what) {
    if (GLContext::isGLThread()) {
        return true;
    }
    logPrint(LOG_ERROR, TAG, "refused to %s off the GL thread", what);
    return false;
}

std::size_t byteSize(int width, int height) {
    return std::size_t(width) * std::size_t(height) * 4;
}

} // namespace

std::atomic<std::size_t> Texture2D::aliveBytes{0};

Texture2D::~Texture2D() {
    // Takes off what upload added; a texture that never got pixels is 0 x 0 and takes off nothing.
    aliveBytes -= byteSize(pixelsWide, pixelsHigh);
    if (name && GLContext::isGLThread()) {
        glDeleteTextures(1, &name);
    }
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->getDataLength() == 0) {
        logPrint(LOG_ERROR, TAG, "no texture from an empty image");
        return false;
    }
    return initWithData(image->getData(), image->getWidth(), image->getHeight(),
                        image->hasPremultipliedAlpha());
}

bool Texture2D::initWithData(const unsigned char* rgba, int width, int height,
                             bool isPremultiplied) {
    if (width <= 0 || height <= 0 || !onGLThread("create a texture")) {
        return false;
    }
    premultiplied = isPremultiplied;
    return upload(rgba, width, height);
}

bool Texture2D::initEmpty(int width, int height) {
    // Null pixels make glTexImage2D reserve the storage without filling it.
    return initWithData(nullptr, width, height, true);
}

bool Texture2D::updateWithImage(const Image* image) {
    if (!image || image->getDataLength() == 0 || !onGLThread("replace a texture")) {
        return false;
    }
    // Reset before upload, which applies whatever sampling is set.
    sampling = Sampling();
    return upload(image->getData(), image->getWidth(), image->getHeight());
}

bool Texture2D::upload(const unsigned char* rgba, int width, int height) {
    if (!name) {
        glGenTextures(1, &name);
    }
    // Must run before the old size is overwritten. The unsigned difference may wrap when the
    // picture shrinks, but the sum still comes out right: from 4x4 to 2x2 it adds 16 - 64, which
    // lowers the count by 48.
    aliveBytes += byteSize(width, height) - byteSize(pixelsWide, pixelsHigh);
    pixelsWide = width;
    pixelsHigh = height;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Comes after the size and level 0 are set: it reads the size and may build the mipmaps from
    // that level.
    applySampling();
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

bool Texture2D::updateWithData(const unsigned char* rgba, int x, int y, int w, int h) {
    if (!rgba || !name || !onGLThread("update a texture")) {
        return false;
    }
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > pixelsWide || y + h > pixelsHigh) {
        logPrint(LOG_ERROR, TAG, "sub-image %dx%d at (%d, %d) outside a %dx%d texture", w, h, x, y,
                 pixelsWide, pixelsHigh);
        return false;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The sub-image changes level 0 only; with a mipmap filter this call rebuilds the smaller
    // levels from it.
    applySampling();
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void Texture2D::setAntiAliasTexParameters() {
    setFiltering(true);
}

void Texture2D::setAliasTexParameters() {
    setFiltering(false);
}

void Texture2D::setFiltering(bool linear) {
    // Starts from the current sampling so that the wrap modes survive; a mipmap minifying filter
    // does not.
    Sampling wanted = sampling;
    wanted.minFilter = wanted.magFilter = linear ? GL_LINEAR : GL_NEAREST;
    setSampling(wanted);
}

void Texture2D::setSampling(const Sampling& wanted) {
    if (wanted == sampling) {
        return;
    }
    // Without a GL object the wish is only stored, on whatever thread, and the first upload
    // applies it.
    if (!name) {
        sampling = wanted;
        return;
    }
    if (!onGLThread("change how a texture samples")) {
        return;
    }
    sampling = wanted;
    bool fullSampling = isPowerOfTwo(pixelsWide) && isPowerOfTwo(pixelsHigh);
    if (!fullSampling && (usesMipmaps(wanted.minFilter) || wanted.wrapS != GL_CLAMP_TO_EDGE ||
                          wanted.wrapT != GL_CLAMP_TO_EDGE)) {
        logPrint(LOG_INFO, TAG,
                 "a %dx%d texture samples clamped and without mipmaps: not powers of two",
                 pixelsWide, pixelsHigh);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    applySampling();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2D::applySampling() {
    bool fullSampling = isPowerOfTwo(pixelsWide) && isPowerOfTwo(pixelsHigh);
    // A 100x64 texture set to GL_LINEAR_MIPMAP_LINEAR and GL_REPEAT gets GL_LINEAR and clamping
    // here, while `sampling` keeps the wish. Passing the wish on would make the texture incomplete
    // in GL ES 2, and it would sample as black.
    GLenum minFilter = fullSampling ? sampling.minFilter : withoutMipmaps(sampling.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(sampling.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                    GLint(fullSampling ? sampling.wrapS : GL_CLAMP_TO_EDGE));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                    GLint(fullSampling ? sampling.wrapT : GL_CLAMP_TO_EDGE));
    // Tests the reduced filter, not the stored one, so a size that cannot use mipmaps never builds
    // them.
    if (usesMipmaps(minFilter)) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
}

} // namespace pl
