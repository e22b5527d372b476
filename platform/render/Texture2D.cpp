#include "platform/render/Texture2D.h"

#include "platform/base/Log.h"
#include "platform/render/GLContext.h"
#include "platform/render/Image.h"

namespace pl {

namespace {

const char* const TAG = "pl.render";

bool onGLThread(const char* what) {
    if (GLContext::isGLThread()) {
        return true;
    }
    logPrint(LOG_ERROR, TAG, "refused to %s off the GL thread", what);
    return false;
}

} // namespace

Texture2D::~Texture2D() {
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
    return initWithData(nullptr, width, height, true);
}

bool Texture2D::updateWithImage(const Image* image) {
    if (!image || image->getDataLength() == 0 || !onGLThread("replace a texture")) {
        return false;
    }
    antiAliased = true;
    return upload(image->getData(), image->getWidth(), image->getHeight());
}

bool Texture2D::upload(const unsigned char* rgba, int width, int height) {
    if (!name) {
        glGenTextures(1, &name);
    }
    pixelsWide = width;
    pixelsHigh = height;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    applyFilter();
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
    antiAliased = linear;
    if (name && onGLThread("filter a texture")) {
        glBindTexture(GL_TEXTURE_2D, name);
        applyFilter();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void Texture2D::applyFilter() {
    GLint filter = antiAliased ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

} // namespace pl
