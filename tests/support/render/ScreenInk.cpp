/*
 * Copies a block of pixels out of GL in one read, then answers questions about it on the CPU. The
 * screen is read from its own framebuffer, a texture through a temporary one. Counting and boxing
 * share one test of what is ink, and they work on the copy, so later drawing does not change their
 * results.
 */
#include "tests/support/render/ScreenInk.h"

#include "platform/render/GLContext.h"
#include "platform/render/RenderSystem.h"

#include <GLES2/gl2.h>

#include <algorithm>

ScreenInk ScreenInk::capture(int width, int height) {
    ScreenInk screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.resize(std::size_t(width) * height);
    glBindFramebuffer(GL_FRAMEBUFFER, pl::RenderSystem::getContext()->getScreenFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL writes straight into the colour array, which relies on Color4B being exactly four bytes
    // in the order red, green, blue, alpha.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, screen.pixels.data());
    return screen;
}

// GLES2 cannot read a texture directly, so it is attached to a framebuffer made for this call. The
// earlier binding is restored before that framebuffer is deleted, so drawing goes on where it was.
// The block must lie inside the texture, as GL defines no values outside it.
ScreenInk ScreenInk::captureTexture(unsigned int texture, int x, int y, int width, int height) {
    ScreenInk block;
    block.width = width;
    block.height = height;
    block.pixels.resize(std::size_t(width) * height);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, block.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return block;
}

namespace {
// Alpha is ignored and very dark pixels count as background: (8, 8, 8) is not ink, (9, 0, 0) is.
bool inked(const pl::Color4B& c) {
    return c.r > 8 || c.g > 8 || c.b > 8;
}
} // namespace

int ScreenInk::inkCount() const {
    return int(std::count_if(pixels.begin(), pixels.end(), inked));
}

ScreenInk::Box ScreenInk::inkBox() const {
    // Starts inside out, so the first inked pixel sets all four edges: on a 64 x 48 capture, {64,
    // 48, 0, 0} and ink at (5, 7) give {5, 7, 6, 8}. Any ink makes x1 at least 1, so 0 at the end
    // means there was none.
    Box box{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (inked(at(x, y))) {
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                       std::max(box.y1, y + 1)};
            }
        }
    }
    return box.x1 == 0 ? Box{} : box;
}

// Pixels are paired by index up to the shorter capture, so both should have the same width for a
// pair to mean the same place.
int ScreenInk::differences(const ScreenInk& other) const {
    int count = 0;
    for (std::size_t i = 0; i < pixels.size() && i < other.pixels.size(); ++i) {
        count += pixels[i] != other.pixels[i] ? 1 : 0;
    }
    return count;
}
