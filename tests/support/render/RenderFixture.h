#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "tests/support/PlatformFixture.h"

#include <GLES2/gl2.h>

#include <string>
#include <vector>

namespace pl {
class Image;
class Renderer;
class Texture2D;
} // namespace pl

// The platform fixture plus headless GL: a frame of FRAME_WIDTH x FRAME_HEIGHT pixels with the
// design resolution equal to it, so one design unit is one pixel. Pixels are read back from GL.
class RenderFixture : public PlatformFixture {
protected:
    static constexpr int FRAME_WIDTH = 64;
    static constexpr int FRAME_HEIGHT = 48;

    void SetUp() override;

    pl::Renderer* renderer() const;
    // Draws the running scene once, as a frame does.
    void drawFrame() const;
    // A screen pixel in GL's order: (0, 0) is the lower-left pixel.
    pl::Color4B screenPixel(int x, int y) const;
    // A texture of one colour, premultiplied as flagged (the bytes are used as given).
    static pl::Texture2D* solidTexture(int width, int height, const pl::Color4B& color,
                                       bool premultiplied = true);
    // A texture whose rows are given top first, one colour per row.
    static pl::Texture2D* rowsTexture(int width, const std::vector<pl::Color4B>& rows);
    static std::string fixture(const std::string& name);
    // One of the texture's GL parameters (filters, wraps) as GL holds it.
    static GLint textureParameter(const pl::Texture2D& texture, GLenum parameter);
};

// Within `tolerance` per channel.
::testing::AssertionResult colorNear(const pl::Color4B& actual, const pl::Color4B& expected,
                                     int tolerance = 1);
namespace pl {
// Lets test messages print colours.
std::ostream& operator<<(std::ostream& out, const Color4B& color);
} // namespace pl
