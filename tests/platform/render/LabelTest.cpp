/*
 * Renders text labels on a 64 x 48 screen and checks them in two ways: by the size the label
 * reports and by the ink read back from the screen. drawAlone() links the two, as it clears the
 * scene, centres one label, draws and captures. Exact glyph shapes depend on the font, so ink is
 * mostly compared between two labels or against loose limits, while box sizes are often exact. The
 * remaining tests cover line breaking, choice of font face, bitmap fonts, and input that must be
 * refused or cut.
 */
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/BitmapFont.h"
#include "platform/render/Image.h"
#include "platform/render/Label.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The tests with Latin text need this face installed at this path; without it their labels come
// back null.
const char* const LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

class LabelTest : public RenderFixture {
protected:
    // Draws the label alone at the centre of the screen and reads the screen back.
    ScreenInk drawAlone(pl::Label* label) {
        label->setPosition(FRAME_WIDTH / 2.f, FRAME_HEIGHT / 2.f);
        // The previous label has to go first, or its ink would be counted with the new one's.
        scene()->removeAllChildren();
        scene()->addChild(label);
        drawFrame();
        return ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT);
    }
};

TEST_F(LabelTest, TextMakesInkOnlyInsideItsBox) {
    pl::Label* label = pl::Label::createWithTTF("Hi!", LATIN, 20);
    ASSERT_NE(nullptr, label);
    ScreenInk screen = drawAlone(label);
    pl::Rect box = label->getBoundingBox();
    ScreenInk::Box ink = screen.inkBox();
    EXPECT_GT(screen.inkCount(), 20);
    // The lower edges are rounded down and the upper ones up, so a pixel that the box covers only
    // in part still counts as inside.
    EXPECT_GE(ink.x0, int(box.getMinX()));
    EXPECT_LE(ink.x1, int(std::ceil(box.getMaxX())));
    EXPECT_GE(ink.y0, int(box.getMinY()));
    EXPECT_LE(ink.y1, int(std::ceil(box.getMaxY())));
}

TEST_F(LabelTest, LongerTextMakesAWiderBoxAndWiderInk) {
    pl::Label* shortLabel = pl::Label::createWithTTF("ab", LATIN, 16);
    pl::Label* longLabel = pl::Label::createWithTTF("abab", LATIN, 16);
    ASSERT_TRUE(shortLabel && longLabel);
    // The text is twice as long, but the test asks only for 1.5 times the width, which leaves room
    // for spacing at the ends. The height depends on the font and the line count, so it must be
    // equal.
    EXPECT_GT(longLabel->getContentSize().width, shortLabel->getContentSize().width * 1.5f);
    EXPECT_EQ(shortLabel->getContentSize().height, longLabel->getContentSize().height);
    int shortInk = drawAlone(shortLabel).inkBox().width();
    int longInk = drawAlone(longLabel).inkBox().width();
    EXPECT_GT(longInk, shortInk * 1.5);
}

TEST_F(LabelTest, OutlineWidensTheBoxAndTheInkAndHasItsOwnColour) {
    // Both labels start from the same configuration, so every difference measured below comes from
    // the outline.
    pl::Label* plain = pl::Label::createWithTTF(pl::TTFConfig{LATIN, 16, 0}, "Ho");
    pl::Label* outlined = pl::Label::createWithTTF(pl::TTFConfig{LATIN, 16, 0}, "Ho");
    ASSERT_TRUE(plain && outlined);
    outlined->setTextColor(pl::Color4B(255, 0, 0, 255));
    outlined->enableOutline(pl::Color4B(0, 0, 255, 255), 2);
    EXPECT_EQ(2, outlined->getOutlineSize());
    // An outline of 2 is added on both sides, so each dimension grows by 2 * 2 = 4.
    EXPECT_FLOAT_EQ(plain->getContentSize().width + 4, outlined->getContentSize().width);
    EXPECT_FLOAT_EQ(plain->getContentSize().height + 4, outlined->getContentSize().height);
    ScreenInk::Box plainInk = drawAlone(plain).inkBox();
    ScreenInk screen = drawAlone(outlined);
    // The ink should grow by about 4 as well; one pixel is allowed for soft edges.
    EXPECT_GE(screen.inkBox().width(), plainInk.width() + 3);
    int red = 0, blue = 0;
    // Only nearly pure pixels are counted. Edge pixels where red and blue mix, or fade to black,
    // fall in neither group.
    for (const pl::Color4B& c : screen.pixels) {
        red += c.r > 200 && c.b < 50 ? 1 : 0;
        blue += c.b > 200 && c.r < 50 ? 1 : 0;
    }
    EXPECT_GT(red, 5);
    EXPECT_GT(blue, 5);
}

TEST_F(LabelTest, ChangingTheTextRendersAgain) {
    pl::Label* label = pl::Label::createWithTTF("o", LATIN, 16);
    ASSERT_NE(nullptr, label);
    ScreenInk before = drawAlone(label);
    // The label has already been drawn once, so a picture kept from "o" would show up here as no
    // difference.
    label->setString("W");
    EXPECT_EQ("W", label->getString());
    ScreenInk after = drawAlone(label);
    EXPECT_GT(after.differences(before), 10);
}

TEST_F(LabelTest, DimensionsFixTheBoxAndAlignTheText) {
    struct Case {
        pl::TextHAlignment h;
        pl::TextVAlignment v;
        bool inkLeft, inkRight, inkTop, inkBottom; // ink in that half of the box
    };
    const Case cases[] = {
        {pl::TextHAlignment::LEFT, pl::TextVAlignment::TOP, true, false, true, false},
        {pl::TextHAlignment::RIGHT, pl::TextVAlignment::BOTTOM, false, true, false, true},
        {pl::TextHAlignment::CENTER, pl::TextVAlignment::CENTER, true, true, true, true},
    };
    for (const Case& c : cases) {
        // A single narrow letter fits in one half of the box, so its ink shows where the alignment
        // put it. Centred, it crosses both middle lines and counts for all four halves.
        pl::Label* label = pl::Label::createWithTTF("i", LATIN, 12, pl::Size(60, 44), c.h, c.v);
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(pl::Size(60, 44), label->getContentSize());
        ScreenInk::Box ink = drawAlone(label).inkBox();
        // The box spans x 2..62 and y 2..46 on screen.
        EXPECT_EQ(c.inkLeft, ink.x0 < 32) << int(c.h);
        EXPECT_EQ(c.inkRight, ink.x1 > 32) << int(c.h);
        // Screen y grows upwards, so ink at the bottom has the small y values. The middle line is
        // 48 / 2 = 24.
        EXPECT_EQ(c.inkBottom, ink.y0 < 24) << int(c.v);
        EXPECT_EQ(c.inkTop, ink.y1 > 24) << int(c.v);
    }
}

TEST_F(LabelTest, LinesBreakAtNewLinesAndBetweenWordsWithinTheWidth) {
    pl::Label* label = pl::Label::createWithTTF("ab cd\nef", LATIN, 12);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(2u, label->getStringNumLines());
    // The label has two lines here, so half its height is the height of one.
    float oneLine = label->getContentSize().height / 2;
    // The widest line is "ab cd". At 0.7 of its width the pair no longer fits and breaks at the
    // space, giving "ab", "cd" and "ef".
    label->setMaxLineWidth(label->getContentSize().width * 0.7f);
    EXPECT_EQ(3u, label->getStringNumLines());
    EXPECT_FLOAT_EQ(oneLine * 3, label->getContentSize().height);
    // A word wider than the line stays whole unless breaking without spaces is on.
    label->setMaxLineWidth(0);
    // A line width of 0 means no limit, so the word is measured at its natural width.
    label->setString("abcdefgh");
    float word = label->getContentSize().width;
    label->setMaxLineWidth(word * 0.6f);
    EXPECT_EQ(1u, label->getStringNumLines());
    EXPECT_FLOAT_EQ(word, label->getContentSize().width);
    // The space is the only place to break, so "ab" gets a line and the long word overflows the
    // second.
    label->setString("ab abcdefgh");
    EXPECT_EQ(2u, label->getStringNumLines());
    label->setLineBreakWithoutSpace(true);
    // Now the word itself may be split. It needs at least two lines at 0.6 of its width, and the
    // text with "ab" at least three, and no line may pass the limit any more.
    EXPECT_GE(label->getStringNumLines(), 3u);
    EXPECT_LE(label->getContentSize().width, word * 0.6f);
}

TEST_F(LabelTest, SystemFontsMapToInstalledFacesAndChineseGetsTheCjkFace) {
    EXPECT_NE(std::string::npos, pl::Label::systemFontFile("Arial").find("DejaVuSans"));
    EXPECT_NE(std::string::npos, pl::Label::systemFontFile("").find("DroidSansFallback"));
    // A Latin name with Chinese text still shows the text.
    pl::Label* label = pl::Label::createWithSystemFont("你好", "Arial", 16);
    ASSERT_NE(nullptr, label);
    EXPECT_GT(label->getContentSize().width, 20);
    EXPECT_GT(drawAlone(label).inkCount(), 20);
    EXPECT_EQ(pl::TextHAlignment::LEFT, label->getHorizontalAlignment());
    // Chinese breaks between any two characters.
    float two = label->getContentSize().width;
    // Six characters without a space, with room for two on a line but not three: 6 / 2 = 3 lines.
    label->setString("你好你好你好");
    label->setMaxLineWidth(two * 1.2f);
    EXPECT_EQ(3u, label->getStringNumLines());
}

// A layout's label without a font takes the system font by an empty name: its digits and Latin
// letters still show.
TEST_F(LabelTest, LatinTextWithoutAFontNameGetsTheLatinFace) {
    pl::Label* label = pl::Label::createWithSystemFont("Loading 12", "", 24);
    ASSERT_NE(nullptr, label);
    EXPECT_GT(label->getContentSize().width, 60);
    EXPECT_GT(drawAlone(label).inkCount(), 20);
    // The face is chosen again when the text changes; keeping the Latin one from creation would
    // leave these characters without their glyphs.
    label->setString("你好");
    EXPECT_GT(drawAlone(label).inkCount(), 20) << "Chinese again in the CJK face";
}

TEST_F(LabelTest, MissingFontGivesNullAndALogLine) {
    expectLog("no font \"fonts/none.ttf\" at size 12");
    expectLog("quad_2x2.png\" is not a font FreeType can read");
    expectLog("no bitmap font \"fonts/none.fnt\"");
    EXPECT_EQ(nullptr, pl::Label::createWithTTF("x", "fonts/none.ttf", 12));
    EXPECT_TRUE(pl::LogCapture::contains("no font \"fonts/none.ttf\" at size 12"));
    // This file exists but is no font, so the failure comes from reading it and not from finding
    // it.
    EXPECT_EQ(nullptr, pl::Label::createWithTTF("x", fixture("quad_2x2.png"), 12));
    EXPECT_EQ(nullptr, pl::Label::createWithBMFont("fonts/none.fnt", "x"));
    pl::Label* label = pl::Label::createWithTTF("x", LATIN, 12);
    ASSERT_NE(nullptr, label);
    EXPECT_FALSE(label->setTTFConfig(pl::TTFConfig{"fonts/none.ttf", 12, 0}));
    // A refused configuration leaves the old one in force, so the label still has a font to draw
    // with.
    EXPECT_EQ(LATIN, label->getTTFConfig().fontFilePath);
}

TEST_F(LabelTest, BitmapFontCopiesGlyphsFromItsPage) {
    pl::Label* label = pl::Label::createWithBMFont(GAME_FIXTURES_DIR "/nodes/digits.fnt", "101");
    ASSERT_NE(nullptr, label);
    // Glyph "1" advances 3, glyph "0" 5; the line is 8 high.
    EXPECT_EQ(pl::Size(11, 8), label->getContentSize());
    // The size above comes from the advances alone; the ink shows that glyphs were really copied
    // from the page.
    ScreenInk screen = drawAlone(label);
    EXPECT_GT(screen.inkCount(), 10);
}

TEST_F(LabelTest, OutlandishSizesAreRefusedOrCut) {
    expectLog("DejaVuSans.ttf\" at size 0");
    EXPECT_EQ(nullptr, pl::Label::createWithTTF("x", LATIN, 1e9f));
    // NaN is false in every ordered comparison, so a plain check against an upper limit would let
    // it through.
    EXPECT_EQ(nullptr, pl::Label::createWithTTF("x", LATIN, std::nanf("")));
    pl::Label* label = pl::Label::createWithTTF("x", LATIN, 12, pl::Size(1e12f, 8));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(pl::Size(4096, 8), label->getContentSize());
    // The nearest float to 1e12 is 999999995904, which is the number the log shows. The sides are
    // cut one by one, so the height of 8 stays.
    EXPECT_TRUE(pl::LogCapture::contains("label picture 999999995904x8 cut to 4096 pixels a side"));
}

TEST_F(LabelTest, BrokenBitmapFontNumbersStayInsideThePicture) {
    pl::Label* label = pl::Label::createWithBMFont(GAME_FIXTURES_DIR "/nodes/broken.fnt", "010");
    ASSERT_NE(nullptr, label);
    // The text is still laid out and has a size, although none of its glyphs can be copied.
    EXPECT_EQ(pl::Size(13, 8), label->getContentSize());
    // Glyph "0" lies off its page and glyph "1" names no page: nothing to draw, no crash.
    EXPECT_EQ(0, drawAlone(label).inkCount());
}

TEST_F(LabelTest, ABitmapFontPageGivenTwiceKeepsTheLastPictureAlone) {
    // The first page is a 2 x 2 picture, the second the digits sheet, both under id 0.
    for (const char* picture : {"render/quad_2x2.png", "nodes/digits.png"}) {
        std::filesystem::path source = std::filesystem::path(GAME_FIXTURES_DIR) / picture;
        // The font file below names its pages without a folder, so the pictures are put beside it.
        std::filesystem::copy_file(source, writableFolder() + source.filename().string());
    }
    std::string font = writableFolder() + "twice.fnt";
    // The stream is a temporary that is closed at the end of this statement, so the whole text is
    // on disk before the font is loaded.
    std::ofstream(font) << "common lineHeight=8 base=7\npage id=0 file=\"quad_2x2.png\"\n"
                        << "page id=0 file=\"digits.png\"\n"
                        << "char id=48 x=0 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5\n";
    std::shared_ptr<pl::BitmapFont> loaded = pl::BitmapFont::load(font);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(pl::LogCapture::contains("bitmap font: page 0 named twice, the last one kept"));
    ASSERT_NE(nullptr, loaded->page(0));
    // The width tells the two pictures apart: 16 for the digits sheet, 2 for the first page.
    EXPECT_EQ(16, loaded->page(0)->getWidth());
    // Under the sanitizer pass, the first page picture left behind would be reported as a leak.
    pl::BitmapFont::purgeCache();
}

TEST_F(LabelTest, NodeColourAndOpacityTintTheTextColour) {
    pl::Label* label = pl::Label::createWithTTF("M", LATIN, 24);
    ASSERT_NE(nullptr, label);
    label->setTextColor(pl::Color4B(255, 255, 0, 255));
    // The colours multiply channel by channel: yellow (255, 255, 0) times cyan (0, 255, 255)
    // leaves only green.
    label->setColor(pl::Color3B(0, 255, 255));
    ScreenInk screen = drawAlone(label);
    int green = 0, other = 0;
    for (const pl::Color4B& c : screen.pixels) {
        // Channels up to 8 count as black, so that the faintest edge pixels are not judged by
        // their colour.
        bool inked = c.r > 8 || c.g > 8 || c.b > 8;
        bool greenOnly = c.g > 8 && c.r <= 8 && c.b <= 8;
        green += inked && greenOnly ? 1 : 0;
        other += inked && !greenOnly ? 1 : 0;
    }
    EXPECT_GT(green, 20);
    EXPECT_EQ(0, other);
    label->setOpacity(0);
    EXPECT_EQ(0, drawAlone(label).inkCount());
}

TEST_F(LabelTest, ShadowLiesUnderTheTextAndItsBlurSpreadsIt) {
    auto shadowInk = [this](int blur) {
        pl::Label* label =
            pl::Label::createWithTTF("I", LATIN, 20, pl::Size(40, 40), pl::TextHAlignment::CENTER,
                                     pl::TextVAlignment::CENTER);
        // The text itself is fully transparent, so all the ink captured belongs to the shadow. It
        // also shows that the shadow does not take its strength from the text's alpha.
        label->setTextColor(pl::Color4B(0, 0, 0, 0));
        label->enableShadow(pl::Color4B(0, 255, 0, 255), pl::Size(6, -6), blur);
        return drawAlone(label);
    };
    ScreenInk hard = shadowInk(0);
    ScreenInk soft = shadowInk(3);
    EXPECT_GT(hard.inkCount(), 10);
    EXPECT_GT(soft.inkCount(), hard.inkCount());
    // Moved right and down from where the text is.
    pl::Label* text = pl::Label::createWithTTF(
        "I", LATIN, 20, pl::Size(40, 40), pl::TextHAlignment::CENTER, pl::TextVAlignment::CENTER);
    ScreenInk::Box textBox = drawAlone(text).inkBox();
    // The offset (6, -6) moves the left edge right by 6 and the bottom edge down by 6, as y grows
    // upwards. Only the hard shadow is measured, since blur would push its edges outwards.
    EXPECT_EQ(textBox.x0 + 6, hard.inkBox().x0);
    EXPECT_EQ(textBox.y0 - 6, hard.inkBox().y0);
}
