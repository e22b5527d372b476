/*
 * Checks how KXUtils takes a screenshot of a node tree, a render texture or a picture file, keeps
 * it as the last screenshot and writes it to disk. Tests build a scene of known colours, capture
 * it and compare the kept image, the cached texture, the saved files or the calls that reach the
 * Java side. The last screenshot is held by KXUtils and not by the fixture, so the order inside a
 * test matters: capture first, then inspect or save, then release. Scenes count pixels from the
 * bottom while images store the top row first, and the comparison helper converts between the two.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "tests/framework/paint/PaintFixture.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/java/InProcessJavaSide.h"
#include "platform/render/Image.h"
#include "platform/render/Layer.h"
#include "platform/render/ParallaxNode.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const pl::Color4B BLUE(0, 0, 255, 255);
const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B CLEAR(0, 0, 0, 0);

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so two missing files would compare equal; assert the saves before comparing.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failed load is recorded as a test failure, but the image is still returned and the test goes
// on.
ImagePtr load(const std::string& path) {
    ImagePtr image(new pl::Image());
    EXPECT_TRUE(image->initWithImageFile(path, false)) << path;
    return image;
}

} // namespace

class KXUtilsCaptureTest : public PaintFixture {
protected:
    // The base set-up comes first because scene() is used below, and the Java side is installed
    // before a test can make a call that reaches it.
    void SetUp() override {
        PaintFixture::SetUp();
        java.install();
        KXUtils::resetServicesForTests();
        root = pl::Node::create();
        scene()->addChild(root);
    }

    // A blue background over the whole window and a red 8 x 8 square centred at (10, 30): it
    // covers pixels x 6..13 and y 26..33 counted from the bottom.
    void buildScene() {
        // The background goes in first so that the square is drawn over it.
        root->addChild(pl::LayerColor::create(BLUE, FRAME_WIDTH, FRAME_HEIGHT));
        root->addChild(redSquare());
    }
    static pl::Sprite* redSquare() {
        pl::Sprite* square = pl::Sprite::createWithTexture(solidTexture(8, 8, RED));
        square->setPosition(10, 30);
        return square;
    }
    // The scene's colour at a window pixel counted from the bottom, in units of `scale` pixels.
    static pl::Color4B expected(int x, int y, int scale = 1) {
        // The upper bounds are exclusive. At scale 2 the square covers x 12..27 and y 52..67.
        const bool inSquare = x >= 6 * scale && x < 14 * scale && y >= 26 * scale && y < 34 * scale;
        return inSquare ? RED : BLUE;
    }
    // Every pixel of the picture (top row first) against the scene seen from `origin`.
    static void expectScene(const pl::Image& picture, const pl::Vec2& origin, int scale = 1) {
        int wrong = 0;
        for (int y = 0; y < picture.getHeight(); ++y) {
            for (int x = 0; x < picture.getWidth(); ++x) {
                // Turns a row counted from the top into one counted from the bottom. For a picture
                // 20 high seen from y 24, row 0 is 19 + 24 = 43 in the window, and the red square
                // appears in rows 10 to 17.
                const int fromBottom = picture.getHeight() - 1 - y;
                const pl::Color4B want =
                    expected(x + int(origin.x), fromBottom + int(origin.y), scale);
                // All wrong pixels are counted, but only the first four are described, so a
                // completely wrong picture does not flood the output.
                if (picture.getPixel(x, y) != want && ++wrong < 5) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << picture.getPixel(x, y)
                                  << ", expected " << want;
                }
            }
        }
        EXPECT_EQ(0, wrong);
    }
    // A premultiplied half-transparent 4 x 4 picture as the last screenshot.
    void captureHalfTransparent() {
        // At alpha 128 the stored 100, 50, 25 stand for a colour of about 199, 99, 49.
        pl::Sprite* square =
            pl::Sprite::createWithTexture(solidTexture(4, 4, pl::Color4B(100, 50, 25, 128)));
        // The centre of a 4 x 4 square, which therefore fills the captured rectangle exactly.
        square->setPosition(2, 2);
        root->addChild(square);
        // A fatal assertion in a helper leaves only the helper; the calling test carries on.
        ASSERT_NE(nullptr, KXUtils::captureScreen(root, pl::Rect(0, 0, 4, 4), false));
    }

    pl::InProcessJavaSide java;
    // Made anew for each test and attached to the scene; the fixture does not release it itself.
    pl::Node* root = nullptr;
};

TEST_F(KXUtilsCaptureTest, VisibleAreaPictureMatchesTheScenePixelByPixel) {
    buildScene();
    pl::Texture2D* texture = KXUtils::captureScreen(root, false);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(FRAME_WIDTH, texture->getPixelsWide());
    EXPECT_EQ(FRAME_HEIGHT, texture->getPixelsHigh());
    // The returned texture, the cache entry under this fixed key and the last screenshot's texture
    // must be one and the same object.
    EXPECT_EQ(texture, pl::TextureCache::getInstance().getTextureForKey("_K_KX_SC"));
    EXPECT_EQ(texture, KXUtils::getLastScreenShotTexture());
    const pl::Image* picture = KXUtils::getLastScreenShotImage();
    ASSERT_NE(nullptr, picture);
    ASSERT_EQ(FRAME_WIDTH, picture->getWidth());
    ASSERT_EQ(FRAME_HEIGHT, picture->getHeight());
    expectScene(*picture, {0, 0});
}

TEST_F(KXUtilsCaptureTest, RectangleCapturesThatPartAndLeavesTheNodeAsItWas) {
    buildScene();
    // Values unlike the defaults, so that restoring the node can be told apart from merely
    // resetting it.
    root->setAnchorPoint({0.25f, 0.75f});
    root->setPosition(7, 9);
    root->setScale(1, 1);
    // Position and anchor are replaced while drawing, so they do not move the picture.
    ASSERT_NE(nullptr, KXUtils::captureScreen(root, pl::Rect(4, 24, 16, 20), false));
    const pl::Image* picture = KXUtils::getLastScreenShotImage();
    ASSERT_EQ(16, picture->getWidth());
    ASSERT_EQ(20, picture->getHeight());
    expectScene(*picture, {4, 24});
    EXPECT_EQ(pl::Vec2(0.25f, 0.75f), root->getAnchorPoint());
    EXPECT_EQ(pl::Vec2(7, 9), root->getPosition());
    EXPECT_EQ(1.0f, root->getScaleX());
    EXPECT_FALSE(KXUtils::s_isCaptureScreen);
    EXPECT_FALSE(KXUtils::s_isCaptureScreenFrameSize);
    // The offset is the negated origin of the rectangle and keeps its value after the capture,
    // while s_isCaptureScreen falls back to false. Code that reads the offset must therefore check
    // the flag first.
    EXPECT_EQ(pl::Vec2(-4, -24), KXUtils::s_isCaptureScreenOffset);
}

TEST_F(KXUtilsCaptureTest, ParallaxLayersStayWhereTheScreenShowsThem) {
    root->addChild(pl::LayerColor::create(BLUE, FRAME_WIDTH, FRAME_HEIGHT));
    pl::ParallaxNode* parallax = pl::ParallaxNode::create();
    // A layer with ratio 0.5 that followed only half of the root's shift would move by (-2, -12)
    // instead of (-4, -24), and the square would land in the wrong place.
    parallax->addChild(redSquare(), 0, {0.5f, 0.5f}, {10, 30});
    root->addChild(parallax);
    ASSERT_NE(nullptr, KXUtils::captureScreen(root, pl::Rect(4, 24, 16, 20), false));
    expectScene(*KXUtils::getLastScreenShotImage(), {4, 24});
    // The offset is static and so shared by parallax nodes; a value left over from the capture
    // would reach later drawing.
    EXPECT_EQ(pl::Vec2(0, 0), pl::ParallaxNode::getVisitOffset());
}

TEST_F(KXUtilsCaptureTest, FrameSizeCapturesAtTheFrameBufferResolution) {
    // The frame buffer becomes twice the design size, so one design unit covers 2 x 2 pixels. It
    // is replaced before the scene is built, so that the scene's textures are made afterwards.
    ASSERT_TRUE(pl::RenderSystem::initHeadless(2 * FRAME_WIDTH, 2 * FRAME_HEIGHT));
    pl::Director::getInstance().setDesignResolutionSize({float(FRAME_WIDTH), float(FRAME_HEIGHT)});
    buildScene();
    ASSERT_NE(nullptr, KXUtils::captureScreen(root, true));
    const pl::Image* picture = KXUtils::getLastScreenShotImage();
    ASSERT_EQ(2 * FRAME_WIDTH, picture->getWidth());
    ASSERT_EQ(2 * FRAME_HEIGHT, picture->getHeight());
    expectScene(*picture, {0, 0}, 2);
    // The picture is twice as large, yet the root must come back with its own scale, or it would
    // be drawn at the wrong size on screen.
    EXPECT_EQ(1.0f, root->getScaleX());
    EXPECT_EQ(1.0f, root->getScaleY());
    // Unlike s_isCaptureScreen, this flag keeps the mode of the last capture.
    EXPECT_TRUE(KXUtils::s_isCaptureScreenFrameSize);
}

TEST_F(KXUtilsCaptureTest, EmptyPictureOrNoNodeFailsAndKeepsNoScreenshot) {
    expectLog("captureScreen: no node or no renderer");
    expectLog("captureScreenFromRender: no render texture");
    expectLog("no texture: file \"missing.png\" not found");
    expectLog("saveLastScreenShot: no last screenshot");
    buildScene();
    // A successful capture comes first so that the failing one has a screenshot to drop.
    ASSERT_NE(nullptr, KXUtils::captureScreen(root, false));
    pl::LogCapture::clear();
    // One zero side is enough to refuse the capture. The earlier screenshot goes too, so a caller
    // cannot mistake an old picture for the new one.
    EXPECT_EQ(nullptr, KXUtils::captureScreen(root, pl::Rect(0, 0, 10, 0), false));
    EXPECT_TRUE(pl::LogCapture::contains("captureScreen: cannot capture 10x0 pixels"));
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotImage());
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotTexture());
    // The failure path must also leave the node unmoved and the capture flag cleared.
    EXPECT_EQ(pl::Vec2(0, 0), root->getPosition());
    EXPECT_FALSE(KXUtils::s_isCaptureScreen);
    EXPECT_EQ(nullptr, KXUtils::captureScreen(nullptr, false));
    EXPECT_EQ(nullptr, KXUtils::captureScreenFromRender(nullptr));
    EXPECT_EQ(nullptr, KXUtils::captureScreenFromFile("missing.png"));
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotTexture());
    EXPECT_FALSE(
        KXUtils::saveLastScreenShot((writableFolder() + "none.png").c_str(), false, false));
}

TEST_F(KXUtilsCaptureTest, ReleaseForgetsTheScreenshotAndItsTexture) {
    // Releasing when nothing is kept is allowed.
    KXUtils::releaseLastScreenShot();
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotImage());
    buildScene();
    KXUtils::captureScreen(root, false);
    KXUtils::releaseLastScreenShot();
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotImage());
    EXPECT_EQ(nullptr, pl::TextureCache::getInstance().getTextureForKey("_K_KX_SC"));
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotTexture());
    // A cached texture dropped by the engine is not brought back.
    KXUtils::captureScreen(root, false);
    // The texture is looked up in the cache on request, so removal by the engine yields null
    // instead of a pointer to a texture that is gone.
    pl::TextureCache::getInstance().removeTextureForKey("_K_KX_SC");
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotTexture());
}

TEST_F(KXUtilsCaptureTest, FromRenderKeepsThePictureTheRightWayUp) {
    pl::RenderTexture* render = pl::RenderTexture::create(4, 2);
    pl::Sprite* bottom = pl::Sprite::createWithTexture(solidTexture(4, 1, RED));
    // A strip one pixel high centred at 0.5 fills just the bottom row, which must come out as
    // image row 1.
    bottom->setPosition(2, 0.5f);
    render->beginWithClear(0, 0, 0, 0);
    renderer()->visitAsRoot(bottom);
    render->end();
    // Runs after end() and before the capture, so that the strip has been drawn by the time the
    // pixels are read.
    renderer()->render();
    ASSERT_NE(nullptr, KXUtils::captureScreenFromRender(render));
    const pl::Image* picture = KXUtils::getLastScreenShotImage();
    EXPECT_EQ(CLEAR, picture->getPixel(0, 0));
    EXPECT_EQ(RED, picture->getPixel(0, 1));
}

TEST_F(KXUtilsCaptureTest, SavingUndoesPremultiplicationOnACopy) {
    expectLog("shot.png.part: No such file or directory");
    captureHalfTransparent();
    const std::string first = writableFolder() + "first.png";
    const std::string second = writableFolder() + "second.png";
    // Saved twice on purpose. If the conversion changed the kept image, the second save would
    // convert 199 again, reach 396 and be cut to 255, and the files would differ.
    ASSERT_TRUE(KXUtils::saveLastScreenShot(first.c_str(), false, true));
    ASSERT_TRUE(KXUtils::saveLastScreenShot(second.c_str(), false, true));
    EXPECT_EQ(fileBytes(first), fileBytes(second));
    // 100 * 255 / 128 = 199.2, 50 gives 99.6 and 25 gives 49.8, each cut to a whole number.
    EXPECT_EQ(pl::Color4B(199, 99, 49, 128), load(first)->getPixel(1, 1));
    EXPECT_EQ(pl::Color4B(100, 50, 25, 128), KXUtils::getLastScreenShotImage()->getPixel(1, 1));
    // The save's own result: a folder that does not exist cannot be written.
    pl::LogCapture::clear();
    EXPECT_FALSE(KXUtils::saveLastScreenShot("/nonexistent-folder/shot.png", false, false));
}

TEST_F(KXUtilsCaptureTest, JpegDropsAlphaAndPngKeepsIt) {
    captureHalfTransparent();
    const std::string png = writableFolder() + "kept.png";
    const std::string jpg = writableFolder() + "opaque.jpg";
    const std::string opaquePng = writableFolder() + "opaque.png";
    ASSERT_TRUE(KXUtils::saveLastScreenShot(png.c_str(), false, false));
    ASSERT_TRUE(KXUtils::saveLastScreenShot(jpg.c_str(), true, false));
    ASSERT_TRUE(KXUtils::saveLastScreenShot(opaquePng.c_str(), true, false));
    EXPECT_EQ(pl::Color4B(100, 50, 25, 128), load(png)->getPixel(1, 1));
    // Dropping alpha only sets it to 255; the colour channels keep their premultiplied values.
    EXPECT_EQ(pl::Color4B(100, 50, 25, 255), load(opaquePng)->getPixel(1, 1));
    ImagePtr decoded = load(jpg);
    ASSERT_EQ(4, decoded->getWidth());
    const pl::Color4B c = decoded->getPixel(1, 1);
    // JPEG is lossy, so the colour is compared with some slack.
    EXPECT_NEAR(100, c.r, 6);
    EXPECT_NEAR(50, c.g, 6);
    EXPECT_NEAR(25, c.b, 6);
    EXPECT_EQ(255, c.a);
}

TEST_F(KXUtilsCaptureTest, TemporaryFolderSaveNamesTheFile) {
    expectLog("saveLastScreenShot: no last screenshot");
    // The folder given as this answer is the one the returned path begins with.
    java.setAnswer(40, writableFolder());
    // Without a screenshot there is no file, and the empty string tells the caller so.
    EXPECT_EQ("", KXUtils::saveLastScreenShot(true, false));
    captureHalfTransparent();
    const std::string path = KXUtils::saveLastScreenShot(true, false);
    EXPECT_EQ(writableFolder() + "screenshot.jpg", path);
    EXPECT_EQ(4, load(path)->getWidth());
    EXPECT_EQ(writableFolder() + "screenshot.png", KXUtils::saveLastScreenShot(false, false));
}

TEST_F(KXUtilsCaptureTest, FileStandsForTheScreenshot) {
    ASSERT_NE(nullptr, KXUtils::captureScreenFromFile("picture.png"));
    // A file is kept as a texture only; there is no image in memory, and saving works from the
    // file.
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotImage());
    // Unlike a captured texture, this one can be loaded again from its file after the cache has
    // been emptied.
    pl::TextureCache::getInstance().removeAllTextures();
    EXPECT_NE(nullptr, KXUtils::getLastScreenShotTexture());
    const std::string jpg = writableFolder() + "from-png.jpg";
    ASSERT_TRUE(KXUtils::saveLastScreenShot(jpg.c_str(), true, false));
    ImagePtr decoded = load(jpg);
    // The format is read from the file's bytes, since a PNG that had merely been copied would
    // carry the .jpg name as well.
    EXPECT_EQ(pl::Image::Format::JPEG,
              pl::Image::detectFormat(reinterpret_cast<const unsigned char*>(fileBytes(jpg).data()),
                                      fileBytes(jpg).size()));
    EXPECT_EQ(255, decoded->getPixel(0, 0).a);

    ASSERT_NE(nullptr, KXUtils::captureScreenFromFile("picture.jpg"));
    const std::string copy = writableFolder() + "copy.jpg";
    ASSERT_TRUE(KXUtils::saveLastScreenShot(copy.c_str(), true, false));
    // A JPEG saved as JPEG is copied byte for byte, so it loses no quality through a second
    // encoding.
    EXPECT_EQ(fileBytes(paintFixture("picture.jpg")), fileBytes(copy));
    KXUtils::releaseLastScreenShot();
    EXPECT_EQ(nullptr,
              pl::TextureCache::getInstance().getTextureForKey(paintFixture("picture.jpg")));
    EXPECT_EQ(nullptr, KXUtils::getLastScreenShotTexture());
}

TEST_F(KXUtilsCaptureTest, AlbumSaveNamesByTimeAndTellsTheJavaSide) {
    expectLog("saveLastScreenShot: no last screenshot");
    // The file name holds local time, so the zone is fixed to make it predictable on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    pl::Clock::setFixed(1735787045LL * 1000000); // 2025-01-02 03:04:05 UTC
    // The answer has its final slash cut off; the expected path shows that the save puts one in.
    java.setAnswer(5, writableFolder().substr(0, writableFolder().size() - 1));
    captureHalfTransparent();
    // Leaves only the calls made by the save itself in the list.
    java.clearCalls();
    EXPECT_TRUE(KXUtils::saveLastScreenShotToSystemAlbum("Album/Party", true, false));
    // The slash in the album name is left out of the file name, whereas the Java side receives the
    // name unchanged.
    const std::string path = writableFolder() + "AlbumParty20250102030405.jpg";
    EXPECT_EQ(4, load(path)->getWidth());
    const std::vector<pl::JavaCall> calls = java.calls();
    // The order counts: the folder is asked for first, then the file is handed over, then the end
    // is reported.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ((pl::JavaCall{"cpp_action_retstring", KXJavaAction::ALBUM_FOLDER, std::nullopt,
                            "Album/Party"}),
              calls[0]);
    EXPECT_EQ((pl::JavaCall{"cpp_actionvoid", KXJavaAction::ADD_TO_ALBUM, std::nullopt, path}),
              calls[1]);
    EXPECT_EQ((pl::JavaCall{"cpp_actionvoid", KXJavaAction::ALBUM_DONE, std::nullopt, ""}),
              calls[2]);

    KXUtils::releaseLastScreenShot();
    java.clearCalls();
    pl::LogCapture::clear();
    // With no screenshot the result is false, but the three calls still take place. A null album
    // name leaves just the time stamp as the file name.
    EXPECT_FALSE(KXUtils::saveLastScreenShotToSystemAlbum(nullptr, false, false));
    ASSERT_EQ(3u, java.calls().size());
    EXPECT_EQ(writableFolder() + "20250102030405.png", java.calls()[1].text);
    // Keeps later tests in this process from running in UTC.
    unsetenv("TZ");
    tzset();
}
