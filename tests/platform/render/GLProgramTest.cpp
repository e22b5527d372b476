/*
 * Checks how shader programs are linked, how failures are reported, and how uniform values travel
 * from a program state to the pixels of a sprite. The last test uses a fragment shader that turns
 * its uniforms into a colour, so a value that gets lost or misplaced shows up in the pixel read
 * back.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

namespace {

// The standard world-space vertex text with a fragment text that shows its uniforms.
const char* const UNIFORMS_FRAG = R"(
precision lowp float;
uniform float u_red;
uniform vec2 u_pair;
uniform vec3 u_triple;
uniform vec4 u_quad;
uniform mat4 u_matrix;
uniform sampler2D u_mask;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    vec4 mask = texture2D(u_mask, v_texCoord);
    gl_FragColor = vec4(u_red * u_pair.y, u_triple.z * u_matrix[3][0], mask.b * u_quad.w, 1.0);
}
)";

} // namespace

using GLProgramTest = RenderFixture;

TEST_F(GLProgramTest, StandardProgramsAreLinkedWithFixedAttributes) {
    for (const char* name :
         {pl::GLProgram::POSITION_TEXTURE_COLOR, pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP,
          pl::GLProgram::POSITION_COLOR}) {
        pl::GLProgram* program = pl::GLProgramCache::getInstance().getGLProgram(name);
        ASSERT_NE(nullptr, program) << name;
        EXPECT_TRUE(program->isLinked()) << name;
        // The vertex attributes must sit at the same locations in these programs, so that one
        // vertex layout can feed them.
        EXPECT_EQ(0, glGetAttribLocation(program->getProgram(), "a_position")) << name;
        EXPECT_EQ(1, glGetAttribLocation(program->getProgram(), "a_color")) << name;
    }
    pl::GLProgram* textured =
        pl::GLProgramCache::getInstance().getGLProgram(pl::GLProgram::POSITION_TEXTURE_COLOR);
    EXPECT_EQ(2, glGetAttribLocation(textured->getProgram(), "a_texCoord"));
    // Zero is a valid location; only -1 means that the program has no such uniform.
    EXPECT_LE(0, textured->getUniformLocation("u_MVPMatrix"));
    EXPECT_EQ(-1, textured->getUniformLocation("no_such_uniform"));
    EXPECT_EQ(nullptr, pl::GLProgramCache::getInstance().getGLProgram("no such program"));
}

TEST_F(GLProgramTest, CompileFailureIsLoggedAndTheProgramStillReturned) {
    expectLog("GL program failed: fragment");
    expectLog("no program without both shader texts");
    // Empties the log so that the entries checked below can only come from the broken program.
    pl::LogCapture::clear();
    // A shader that fails to compile still yields an object, so callers must ask isLinked() and
    // not just test for null. Only a missing shader text gives null, as the last line checks.
    pl::GLProgram* broken = pl::GLProgram::createWithByteArrays(
        pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP_VERT, "void main() { not glsl }");
    ASSERT_NE(nullptr, broken);
    EXPECT_FALSE(broken->isLinked());
    EXPECT_NE(std::string::npos, broken->getErrorLog().find("fragment"));
    EXPECT_FALSE(pl::LogCapture::entries().empty());
    // Asking an unlinked program for a uniform gives -1, the same as for an unknown name.
    EXPECT_EQ(-1, broken->getUniformLocation("u_texture"));
    EXPECT_EQ(nullptr, pl::GLProgram::createWithByteArrays(nullptr, "x"));
}

TEST_F(GLProgramTest, ProgramStateValuesReachTheSpritesQuad) {
    pl::GLProgram* program = pl::GLProgram::createWithByteArrays(
        pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP_VERT, UNIFORMS_FRAG);
    ASSERT_TRUE(program->isLinked()) << program->getErrorLog();
    pl::GLProgramCache::getInstance().addGLProgram(program, "uniforms");
    EXPECT_EQ(program, pl::GLProgramCache::getInstance().getGLProgram("uniforms"));

    pl::Sprite* sprite = pl::Sprite::createWithTexture(solidTexture(8, 8, pl::Color4B::WHITE));
    sprite->setPosition(32, 24);
    sprite->setGLProgram(program);
    pl::GLProgramState* state = sprite->getGLProgramState();
    state->setUniformFloat("u_red", 1.0f);
    // Only the component that the shader reads is non-zero in this and the following vectors, so a
    // mixed-up component would turn its colour channel black.
    state->setUniformVec2("u_pair", pl::Vec2(0, 0.8f));
    state->setUniformVec3(program->getUniformLocation("u_triple"), pl::Vec3(0, 0, 1));
    state->setUniformVec4("u_quad", 0, 0, 0, 0.6f);
    // GLSL indexes matrices by column first, so u_matrix[3][0] is the x translation, 0.2. A
    // transposed upload would read 0 there.
    state->setUniformMat4("u_matrix", pl::Mat4::translation(0.2f, 0, 0));
    state->setUniformTexture(program->getUniformLocation("u_mask"),
                             solidTexture(2, 2, pl::Color4B(0, 0, 255, 255)));
    // A name that the program lacks must be ignored without disturbing the values set above.
    state->setUniformFloat("not_in_the_program", 3);
    scene()->addChild(sprite);
    // A custom command queued before the sprite changes a value: the quad draws with it.
    struct Changer : pl::Node {
        pl::GLProgramState* state = nullptr;
        void draw(pl::Renderer* renderer, const pl::Mat4&, std::uint32_t) override {
            // Copies the pointer so that the queued command holds the state and not this node.
            pl::GLProgramState* target = state;
            renderer->addCustomCommand(0, [target] { target->setUniformFloat("u_red", 0.5f); });
        }
    };
    auto* changer = new Changer();
    changer->init();
    changer->state = state;
    // The z order of -1 has this node visited before the sprite, which puts its command ahead of
    // the quad.
    scene()->addChild(changer, -1);
    changer->release();
    drawFrame();
    // Red is 0.5 * 0.8 = 0.4, or 102; it would be 204 if the quad had kept the first u_red of 1.0.
    // Green is 1 * 0.2, or 51, and blue is the mask's 1 * 0.6, or 153.
    EXPECT_TRUE(colorNear(screenPixel(32, 24), pl::Color4B(102, 51, 153, 255), 2));
}
