/*
 * Paints small stamp sprites into 16 x 8 and 8 x 8 offscreen targets and checks the pixels read
 * back from them. A pass opens with begin(), takes nodes through visitAsRoot() and closes with
 * end(); in queue mode it waits until renderer()->render() runs, and newImage() then copies the
 * result into memory. With setUseRenderQueue(false) the same calls act on the target without a
 * later render(). The second fixture reuses the stamps to save pictures to files, where the same
 * split decides when the file appears and when the callback runs.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Image.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// CLEAR is how an undrawn pixel of a target reads back and BLACK how an undrawn screen pixel does;
// they differ in alpha alone.
const pl::Color4B CLEAR(0, 0, 0, 0);
const pl::Color4B BLACK(0, 0, 0, 255);
const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREEN(0, 255, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);

// Images are reference counted, so the smart pointer has to give up its reference with release()
// instead of deleting the object.
struct ImageDeleter {
    void operator()(pl::Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<pl::Image, ImageDeleter>;

// The lengths are compared first because std::equal reads as many bytes from b as a holds and
// would run past the end of a shorter b.
bool sameBytes(const pl::Image& a, const pl::Image& b) {
    return a.getDataLength() == b.getDataLength() &&
           std::equal(a.getData(), a.getData() + a.getDataLength(), b.getData());
}

} // namespace

class RenderTextureTest : public RenderFixture {
protected:
    // A 16 x 8 render texture.
    pl::RenderTexture* target() {
        pl::RenderTexture* texture = pl::RenderTexture::create(16, 8);
        EXPECT_NE(nullptr, texture);
        return texture;
    }
    // A 4 x 4 sprite, top half red and bottom half blue.
    pl::Sprite* stamp(const pl::Vec2& at, const pl::BlendFunc& blend = pl::BlendFunc::DISABLE) {
        // Rows are listed top first while positions count y upwards, and a sprite is placed by its
        // centre. A stamp at (8, 4) covers x 6..9 and y 2..5, with blue at y 2 and 3 and red at y
        // 4 and 5.
        pl::Sprite* sprite = pl::Sprite::createWithTexture(rowsTexture(4, {RED, RED, BLUE, BLUE}));
        sprite->setPosition(at);
        // With blending disabled the stamp replaces the target's colour and alpha, so the expected
        // pixels are exactly RED and BLUE.
        sprite->setBlendFunc(blend);
        return sprite;
    }
    // In queue mode this only records the pass: call renderer()->render() before reading the
    // texture. It may also be called between another texture's begin() and end(), as the nesting
    // test does.
    void drawInto(pl::RenderTexture* texture, pl::Node* node) {
        texture->begin();
        renderer()->visitAsRoot(node);
        texture->end();
    }
};

TEST_F(RenderTextureTest, ZeroOrNegativeSizesAreRefused) {
    expectLog("refused a 10x-1 render texture");
    // Emptying the log here means the check below can be met only by lines from the two create
    // calls. In the message 0x10 is width 0 by height 10, not a hexadecimal number.
    pl::LogCapture::clear();
    EXPECT_EQ(nullptr, pl::RenderTexture::create(0, 10));
    EXPECT_EQ(nullptr, pl::RenderTexture::create(10, -1));
    EXPECT_TRUE(pl::LogCapture::contains("refused a 0x10 render texture"));
}

TEST_F(RenderTextureTest, ReadBackRowsComeBottomFirstOrFlippedTopFirst) {
    expectLog("render texture: read-back image does not fit 16x8");
    pl::RenderTexture* texture = target();
    // Covers pixels x 6..9, y 4..7 of the texture: red at y 6 and 7, blue at 4 and 5.
    drawInto(texture, stamp({8, 6}));
    // Runs the queued pass; newImage() does not do that by itself, so without this call both
    // images would be blank.
    renderer()->render();
    ImagePtr unflipped(texture->newImage(false));
    ImagePtr flipped(texture->newImage(true));
    ASSERT_TRUE(unflipped && flipped);
    EXPECT_EQ(16, unflipped->getWidth());
    EXPECT_EQ(8, unflipped->getHeight());
    // Unflipped, row y of the image is row y of the texture counted from the bottom. Flipped, it
    // becomes row 7 - y, so the red at 7 moves to 0, the blue at 4 to 3 and the empty row 3 to 4.
    EXPECT_EQ(RED, unflipped->getPixel(8, 7));
    EXPECT_EQ(BLUE, unflipped->getPixel(8, 4));
    EXPECT_EQ(CLEAR, unflipped->getPixel(8, 3));
    EXPECT_EQ(RED, flipped->getPixel(8, 0));
    EXPECT_EQ(BLUE, flipped->getPixel(8, 3));
    EXPECT_EQ(CLEAR, flipped->getPixel(8, 4));

    pl::Image existing;
    // The bytes are 7, a value found nowhere in the picture, whose bytes are 0 or 255. A byte that
    // readIntoImage() left unwritten would therefore show up in the comparison.
    std::vector<unsigned char> zeros(16 * 8 * 4, 7);
    ASSERT_TRUE(existing.initWithRawData(zeros.data(), 16, 8));
    ASSERT_TRUE(texture->readIntoImage(&existing));
    EXPECT_TRUE(sameBytes(existing, *unflipped));
    pl::Image wrongSize;
    // An 8 x 16 image has the same 512 bytes as a 16 x 8 one, so comparing lengths would let it
    // through; width and height have to be checked.
    ASSERT_TRUE(wrongSize.initWithRawData(zeros.data(), 8, 16));
    EXPECT_FALSE(texture->readIntoImage(&wrongSize));
}

TEST_F(RenderTextureTest, ReplacingTheTextureRestoresThePictureByteForByte) {
    expectLog("render texture: replacement image does not fit 16x8");
    pl::RenderTexture* texture = target();
    drawInto(texture, stamp({4, 4}, pl::BlendFunc::ALPHA_PREMULTIPLIED));
    renderer()->render();
    ImagePtr saved(texture->newImage(false));
    // This stamp covers x 8..11, y 1..4, clear of the first one at x 2..5, so the picture is sure
    // to change.
    drawInto(texture, stamp({10, 3}, pl::BlendFunc::ALPHA_PREMULTIPLIED));
    renderer()->render();
    ImagePtr changed(texture->newImage(false));
    // If the second stamp had changed nothing, the restore below would pass without proving
    // anything.
    ASSERT_FALSE(sameBytes(*saved, *changed));

    // The image goes back in the bottom-first row order that newImage(false) delivered. The
    // replacement takes effect at once: no render() call stands between it and the next read.
    ASSERT_TRUE(texture->replaceTextureWithImage(saved.get()));
    EXPECT_TRUE(texture->getTexture()->isAntiAliased());
    ImagePtr restored(texture->newImage(false));
    EXPECT_TRUE(sameBytes(*saved, *restored));

    // Later passes draw over the replaced pixels.
    drawInto(texture, stamp({14, 2}));
    renderer()->render();
    ImagePtr after(texture->newImage(false));
    // The new stamp covers x 12..15, y 0..3, so (4, 5) must still hold the restored pixel while
    // (14, 1) lies in the stamp's blue half.
    EXPECT_EQ(saved->getPixel(4, 5), after->getPixel(4, 5));
    EXPECT_EQ(BLUE, after->getPixel(14, 1));

    pl::Image other;
    std::vector<unsigned char> bytes(4 * 4 * 4, 255);
    ASSERT_TRUE(other.initWithRawData(bytes.data(), 4, 4));
    EXPECT_FALSE(texture->replaceTextureWithImage(&other));
}

TEST_F(RenderTextureTest, QueuedAndImmediatePassesGiveTheSamePixels) {
    // The three blends react differently to what is already in the target, so a lost or reordered
    // step would change pixels. The first stamp covers opaquely, the second erases x 4..7, y 3..6
    // because its source factor is zero and its alpha is full, and the third is scaled by the
    // alpha of 0.8 left by the clear.
    auto paint = [this](pl::RenderTexture* texture) {
        texture->clear(0.2f, 0.4f, 0.6f, 0.8f);
        texture->begin();
        renderer()->visitAsRoot(stamp({4, 4}, pl::BlendFunc::ALPHA_PREMULTIPLIED));
        renderer()->visitAsRoot(stamp({6, 5}, pl::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}));
        renderer()->visitAsRoot(stamp({12, 4}, pl::BlendFunc{GL_DST_ALPHA, GL_ZERO}));
        texture->end();
    };
    pl::RenderTexture* queued = target();
    pl::RenderTexture* immediate = target();
    immediate->setUseRenderQueue(false);
    paint(queued);
    // Read before render() on purpose: the queued clear has not run yet, so the corner is still
    // empty.
    ImagePtr waiting(queued->newImage(false));
    EXPECT_EQ(CLEAR, waiting->getPixel(0, 0)) << "the queued pass waits for the renderer";
    paint(immediate);
    renderer()->render();
    ImagePtr a(queued->newImage(false));
    ImagePtr b(immediate->newImage(false));
    EXPECT_TRUE(sameBytes(*a, *b));
    // The corner lies outside the three stamps and shows the clear alone: 0.2, 0.4, 0.6 and 0.8
    // times 255 are 51, 102, 153 and 204. Had the colour been multiplied by its alpha, red would
    // be about 41.
    EXPECT_EQ(pl::Color4B(51, 102, 153, 204), a->getPixel(0, 0)) << "clear stores as given";
}

TEST_F(RenderTextureTest, ImmediateClearFirstDrawsWhatIsQueued) {
    pl::RenderTexture* texture = target();
    texture->setUseRenderQueue(false);
    texture->begin();
    // Even with the texture's own queueing off, visiting a node puts its quad in the renderer's
    // queue, so the stamp is still waiting when clear() is called.
    renderer()->visitAsRoot(stamp({4, 4}));
    // The clear has to flush that quad first. Otherwise the stamp would be drawn at the end of the
    // pass, on top of the green, and (4, 4) would be red.
    texture->clear(0, 1, 0, 1);
    texture->end();
    ImagePtr image(texture->newImage(false));
    EXPECT_EQ(GREEN, image->getPixel(4, 4)) << "the stamp drew before the clear, not after";
    EXPECT_TRUE(renderer()->isQueueEmpty());
}

TEST_F(RenderTextureTest, ClearFillsTheWholeTargetWhateverTheScissor) {
    pl::RenderTexture* texture = target();
    renderer()->setScissorEnabled(true);
    // glClear obeys the scissor test, so with this box a plain clear would fill just x 0..1, y
    // 0..1 and leave the far corner at (15, 7) empty.
    renderer()->setScissorBox(0, 0, 2, 2);
    texture->setUseRenderQueue(false);
    // Clearing needs no begin() and end() around it. It has to lift the scissor for its own work
    // and then restore it, which the next line checks.
    texture->clear(1, 0, 0, 1);
    EXPECT_TRUE(renderer()->isScissorEnabled());
    renderer()->setScissorEnabled(false);
    ImagePtr image(texture->newImage(false));
    EXPECT_EQ(RED, image->getPixel(15, 7));
}

TEST_F(RenderTextureTest, PassesNest) {
    pl::RenderTexture* outer = target();
    pl::RenderTexture* inner = target();
    outer->begin();
    renderer()->visitAsRoot(stamp({2, 2}));
    // The inner pass opens and closes while the outer one is still open, so its end() must hand
    // drawing back to the outer target and not to the screen.
    drawInto(inner, stamp({8, 4}));
    renderer()->visitAsRoot(stamp({14, 6}));
    outer->end();
    renderer()->render();
    ImagePtr outerImage(outer->newImage(false));
    ImagePtr innerImage(inner->newImage(false));
    EXPECT_EQ(BLUE, outerImage->getPixel(2, 1));
    EXPECT_EQ(RED, outerImage->getPixel(14, 7));
    // The inner stamp is red at (8, 4), so a pass that leaked into the outer texture would be seen
    // here. The last check looks for the opposite leak, from the outer stamp at (2, 2).
    EXPECT_EQ(CLEAR, outerImage->getPixel(8, 4));
    EXPECT_EQ(RED, innerImage->getPixel(8, 5));
    EXPECT_EQ(CLEAR, innerImage->getPixel(2, 1));
}

TEST_F(RenderTextureTest, NodeShowsItsPictureUpright) {
    pl::RenderTexture* texture = target();
    drawInto(texture, stamp({8, 4}));
    renderer()->render();
    texture->setPosition(32, 24);
    scene()->addChild(texture);
    drawFrame();
    // The texture's 16 x 8 pixels land on x 24..39, y 20..27; its stamp on y 22..25.
    EXPECT_EQ(RED, screenPixel(32, 25));
    EXPECT_EQ(BLUE, screenPixel(32, 22));
    EXPECT_EQ(BLACK, screenPixel(32, 26)) << "transparent pixels leave the screen as it was";
    // Blending into the target leaves colours already multiplied by alpha, so the node's sprite
    // must not multiply them by alpha again.
    EXPECT_EQ(pl::BlendFunc::ALPHA_PREMULTIPLIED, texture->getSprite()->getBlendFunc());
    texture->setVisible(false);
    drawFrame();
    EXPECT_EQ(BLACK, screenPixel(32, 25));
}

TEST_F(RenderTextureTest, VisitAsRootIgnoresTheParentTransform) {
    pl::Node* parent = pl::Node::create();
    // If the parent's transform counted, the sprite's centre would go to 100 + 3 * 4 = 112 on both
    // axes, far outside the 16 x 8 target.
    parent->setPosition(100, 100);
    parent->setScale(3);
    pl::Sprite* sprite = stamp({4, 4});
    parent->addChild(sprite);
    pl::RenderTexture* texture = target();
    drawInto(texture, sprite);
    renderer()->render();
    ImagePtr image(texture->newImage(false));
    EXPECT_EQ(RED, image->getPixel(4, 5));
    EXPECT_EQ(BLUE, image->getPixel(3, 2));
    EXPECT_EQ(CLEAR, image->getPixel(7, 4));
}

TEST_F(RenderTextureTest, DepthStencilFormatIsAccepted) {
    // Asks for a packed 24-bit depth and 8-bit stencil buffer beside the colour; drawing and
    // reading the colour must work as they do without it.
    pl::RenderTexture* texture = pl::RenderTexture::create(
        8, 8, pl::RenderTexture::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(nullptr, texture);
    drawInto(texture, stamp({4, 4}));
    renderer()->render();
    ImagePtr image(texture->newImage(false));
    EXPECT_EQ(RED, image->getPixel(4, 5));
}

TEST_F(RenderTextureTest, DirectStripDrawOnTheBoundTargetMatchesTheQueuedQuad) {
    pl::RenderTexture* queued = target();
    pl::RenderTexture* direct = target();
    pl::Sprite* sprite = stamp({7, 3}, pl::BlendFunc::ALPHA_PREMULTIPLIED);
    // Positive rotation is clockwise, so the red top half turns to the right: the stamp covers x
    // 5..8, y 1..4 with red at x 7 and 8.
    sprite->setRotation(90);
    drawInto(queued, sprite);
    renderer()->render();

    // What a pen does with the queue off: the sprite's own 24-byte vertices as a strip, with
    // the full model-view-projection program, into whatever target is bound.
    direct->setUseRenderQueue(false);
    direct->begin();
    pl::GLProgram* program =
        pl::GLProgramCache::getInstance().getGLProgram(pl::GLProgram::POSITION_TEXTURE_COLOR);
    program->use();
    // The projection is read between begin() and end(), while it is the one for this target. The
    // quad holds untransformed corners here, so the sprite's own transform goes in as the
    // model-view matrix; the sprite has no parent, which makes this equal to visiting it as a
    // root.
    program->setUniformsForBuiltins(renderer()->getProjection(),
                                    sprite->getNodeToParentTransform());
    renderer()->drawQuadNow(sprite->getQuad(), sprite->getTexture(), sprite->getBlendFunc());
    direct->end();

    ImagePtr a(queued->newImage(false));
    ImagePtr b(direct->newImage(false));
    EXPECT_TRUE(sameBytes(*a, *b));
    EXPECT_EQ(RED, a->getPixel(8, 3)) << "the turned stamp's top edge is on the right";
}

// --- Saving

namespace {

// Gives an empty pointer when the file cannot be read, which the tests assert on first. Passing
// false keeps the alpha straight as stored; with premultiplying, (128, 0, 0, 128) would come back
// as about (64, 0, 0, 128).
ImagePtr readFile(const std::string& path) {
    ImagePtr image(new pl::Image());
    if (!image->initWithImageFile(path, false)) {
        return nullptr;
    }
    return image;
}

// saveToFile() is given a bare name and puts it in the writable folder; this builds the full path
// that the callback reports.
std::string writable(const std::string& name) {
    return pl::FileUtils::getInstance().getWritablePath() + name;
}

} // namespace

class RenderTextureSave : public RenderTextureTest {
protected:
    // Half-transparent dark red (straight (128, 0, 0, 128)) under the red and blue stamp.
    pl::RenderTexture* painted() {
        pl::RenderTexture* texture = target();
        // Stored as given, this is (64, 0, 0, 128) in the target. Dividing by alpha, 64 * 255 /
        // 128, gives the straight red of 128.
        texture->clear(0.25f, 0, 0, 0.5f);
        // Clear and stamp are only queued when this returns. Tests that switch the queue off
        // afterwards rely on the save to draw what is waiting first.
        drawInto(texture, stamp({8, 6}));
        return texture;
    }
    struct Report {
        int calls = 0;
        std::string path;
        bool saved = false;
    };
    // The callback keeps a reference to the report, and in queue mode it runs during a later
    // render(), so the report must outlive that call.
    pl::RenderTexture::SaveCallback reportInto(Report& report) {
        return [&report](pl::RenderTexture*, const std::string& path, bool saved) {
            ++report.calls;
            report.path = path;
            report.saved = saved;
        };
    }
};

TEST_F(RenderTextureSave, AQueuedPngIsWrittenWhenTheRendererRunsAndReadsBackByteForByte) {
    pl::RenderTexture* texture = painted();
    Report report;
    // True means here that the save was accepted, not that a file exists; the outcome arrives
    // through the callback once the queue runs.
    ASSERT_TRUE(texture->saveToFile("cookie.png", true, reportInto(report)));
    EXPECT_EQ(0, report.calls);
    EXPECT_FALSE(std::filesystem::exists(writable("cookie.png")));

    renderer()->render();
    EXPECT_EQ(1, report.calls);
    EXPECT_TRUE(report.saved);
    EXPECT_EQ(writable("cookie.png"), report.path);
    ImagePtr file = readFile(writable("cookie.png"));
    ASSERT_TRUE(file);
    ImagePtr expected(texture->newImage(true));
    // The target holds premultiplied colours and the PNG straight ones, so the expected image is
    // converted before the byte comparison. It was read flipped because the file starts with the
    // top row.
    expected->unpremultiplyAlpha();
    EXPECT_TRUE(sameBytes(*expected, *file));
    EXPECT_EQ(RED, file->getPixel(8, 0)) << "the top row comes first";
    EXPECT_EQ(pl::Color4B(128, 0, 0, 128), file->getPixel(0, 0));
}

TEST_F(RenderTextureSave, WithoutAlphaThePictureIsWhatItShowsOverBlack) {
    pl::RenderTexture* texture = painted();
    texture->setUseRenderQueue(false);
    ASSERT_TRUE(texture->saveToFile("p005_bg.png", false));
    ImagePtr file = readFile(writable("p005_bg.png"));
    ASSERT_TRUE(file);
    // Dropping alpha keeps the premultiplied red of 64 and makes the pixel opaque, which equals
    // the half-transparent red blended over black. The straight value of 128 would be too bright.
    EXPECT_EQ(pl::Color4B(64, 0, 0, 255), file->getPixel(0, 0));
    EXPECT_EQ(BLUE, file->getPixel(8, 3));
}

TEST_F(RenderTextureSave, AJpegNameWritesAJpegPicture) {
    pl::RenderTexture* texture = painted();
    texture->setUseRenderQueue(false);
    ASSERT_TRUE(texture->saveToFile("alter_1.jpg"));
    std::vector<unsigned char> bytes =
        pl::FileUtils::getInstance().getDataFromFile(writable("alter_1.jpg"));
    // The format is detected from the bytes, so a PNG written under a .jpg name would fail here.
    EXPECT_EQ(pl::Image::Format::JPEG, pl::Image::detectFormat(bytes.data(), bytes.size()));
    ImagePtr file = readFile(writable("alter_1.jpg"));
    ASSERT_TRUE(file);
    EXPECT_EQ(16, file->getWidth());
    // JPEG blurs colour across the blocks of so small a picture: only the hues are sure.
    pl::Color4B blue = file->getPixel(8, 3);
    EXPECT_GT(blue.b, 2 * std::max(blue.r, blue.g));
    EXPECT_EQ(255, blue.a);
}

TEST_F(RenderTextureSave, AFailedWriteSaysSoAndLeavesTheOldFile) {
    expectLog("corn.png.part: Is a directory");
    pl::RenderTexture* texture = painted();
    texture->setUseRenderQueue(false);
    ASSERT_TRUE(texture->saveToFile("corn.png"));
    std::string before = pl::FileUtils::getInstance().getStringFromFile(writable("corn.png"));
    // Changes the picture to green, so that a save which did replace the old file would alter its
    // bytes and be noticed.
    texture->clear(0, 1, 0, 1);
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directory(writable("corn.png.part"));
    pl::LogCapture::clear();
    Report report;
    // The failure is reported both by the return value and by one callback with saved set to
    // false. The old file survives because the new bytes go to the .part file first.
    EXPECT_FALSE(texture->saveToFile("corn.png", true, reportInto(report)));
    EXPECT_EQ(1, report.calls);
    EXPECT_FALSE(report.saved);
    EXPECT_TRUE(pl::LogCapture::contains("render texture: " + writable("corn.png") + " not saved"));
    EXPECT_EQ(before, pl::FileUtils::getInstance().getStringFromFile(writable("corn.png")));
}

TEST_F(RenderTextureSave, NamesOutsideTheWritableFolderOrOfOtherKindsAreRefused) {
    expectLog("render texture: cannot save as \"\": not a .png or .jpg name");
    expectLog("render texture: cannot save as \"../cookie.png\": not a .png or .jpg name");
    expectLog("render texture: cannot save as \"photos/cookie.png\": not a .png or .jpg name");
    expectLog("cookie.png\": not a .png or .jpg name");
    expectLog("render texture: cannot save as \"cookie.bmp\": not a .png or .jpg name");
    expectLog("render texture: cannot save as \"cookie\": not a .png or .jpg name");
    pl::RenderTexture* texture = painted();
    // Draws the painted picture so that the queue starts empty; the last check then shows that the
    // refused saves queued nothing.
    renderer()->render();
    for (const char* name :
         {"", "../cookie.png", "photos/cookie.png", "/tmp/cookie.png", "cookie.bmp", "cookie"}) {
        // Clearing on each round makes the count below belong to one name, which must give exactly
        // one log line.
        pl::LogCapture::clear();
        EXPECT_FALSE(texture->saveToFile(name)) << name;
        EXPECT_EQ(1u, pl::LogCapture::entries().size()) << name;
    }
    EXPECT_TRUE(renderer()->isQueueEmpty());
}
