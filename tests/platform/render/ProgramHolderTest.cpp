/*
 * Checks that a node can be drawn through a shader program of its own and returned to the standard
 * one. The test program exchanges red and blue, so its effect can be read from two sums over the
 * whole screen. drawn() draws a frame and returns these sums, and the test compares them before,
 * during and after the swap. Two further tests cover loading the program from a pair of files,
 * including a missing one.
 */
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Label.h"
#include "platform/render/ProgramHolder.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <string>

namespace {

const pl::Color4B RED(255, 0, 0, 255);

// The red and the blue of every pixel on the screen, added up.
struct RedAndBlue {
    long red = 0;
    long blue = 0;
};

RedAndBlue redAndBlueOf(const ScreenInk& screen) {
    RedAndBlue sums;
    for (const pl::Color4B& pixel : screen.pixels) {
        sums.red += pixel.r;
        sums.blue += pixel.b;
    }
    return sums;
}

} // namespace

class ProgramHolderTest : public RenderFixture {
protected:
    RedAndBlue drawn() {
        drawFrame();
        return redAndBlueOf(ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT));
    }
    static pl::GLProgram* swapRedAndBlue() {
        return pl::GLProgram::createWithFilenames("swap_red_blue.vsh", "swap_red_blue.fsh");
    }
};

// Without a binding made before linking, GL is free to number the attributes itself. The locations
// are pinned here so that a program loaded from files takes the same vertex data as any other.
TEST_F(ProgramHolderTest, AProgramFromTwoFilesLinksWithTheStandardAttributes) {
    pl::GLProgram* program = swapRedAndBlue();
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->isLinked()) << program->getErrorLog();
    EXPECT_EQ(0, glGetAttribLocation(program->getProgram(), "a_position"));
    EXPECT_EQ(1, glGetAttribLocation(program->getProgram(), "a_color"));
    EXPECT_EQ(2, glGetAttribLocation(program->getProgram(), "a_texCoord"));
}

TEST_F(ProgramHolderTest, AMissingShaderFileGivesNullAndALogLine) {
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* missing;
    };
    for (Case c : {Case{"none.vsh", "swap_red_blue.fsh", "none.vsh"},
                   Case{"swap_red_blue.vsh", "none.fsh", "none.fsh"}}) {
        pl::LogCapture::clear();
        EXPECT_EQ(nullptr, pl::GLProgram::createWithFilenames(c.vertex, c.fragment));
        // The message has to name the file that is absent, so a failure blamed on the other one of
        // the pair does not pass.
        EXPECT_TRUE(
            pl::LogCapture::contains(std::string("no shader text in \"") + c.missing + "\""));
    }
}

TEST_F(ProgramHolderTest, EverySpriteLikeNodeDrawsThroughItsOwnProgramAndBack) {
    pl::Texture2D* red = solidTexture(8, 8, RED);
    pl::Scale9Sprite* nineSlice = pl::Scale9Sprite::create();
    ASSERT_TRUE(nineSlice->initWithTexture(red, pl::Rect(0, 0, 8, 8), false));
    nineSlice->setContentSize(pl::Size(20, 12));
    pl::Label* label = pl::Label::createWithBMFont(GAME_FIXTURES_DIR "/nodes/digits.fnt", "10");
    ASSERT_NE(nullptr, label);
    // The tint multiplies blue away whatever colour the glyphs have, so the label starts from red
    // alone like the two nodes with the red texture.
    label->setColor(pl::Color3B(255, 0, 0));
    pl::Node* nodes[] = {pl::Sprite::createWithTexture(red), nineSlice, label};
    pl::GLProgram* swap = swapRedAndBlue();
    ASSERT_TRUE(swap && swap->isLinked());
    for (pl::Node* node : nodes) {
        // The program is set through an interface the node class has beside pl::Node, hence the
        // cast across from the node pointer.
        auto* holder = dynamic_cast<pl::ProgramHolder*>(node);
        ASSERT_NE(nullptr, holder);
        node->setPosition(32, 24);
        scene()->addChild(node);
        RedAndBlue standard = drawn();
        EXPECT_GT(standard.red, 0);
        EXPECT_EQ(0, standard.blue);

        holder->setGLProgram(swap);
        EXPECT_EQ(swap, holder->getGLProgram());
        RedAndBlue swapped = drawn();
        EXPECT_EQ(0, swapped.red);
        // Equal sums mean that the same pixels were covered at the same strength, and that just
        // the colour channels changed places.
        EXPECT_EQ(standard.red, swapped.blue);

        // Null stands for the standard program: the getter then returns the shared one from the
        // cache, not null.
        holder->setGLProgram(nullptr);
        EXPECT_EQ(pl::GLProgramCache::getInstance().getGLProgram(
                      pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP),
                  holder->getGLProgram());
        EXPECT_EQ(standard.red, drawn().red);
        // The sums cover the whole screen, so the node has to leave before the next one is
        // measured.
        node->removeFromParent();
    }
}
