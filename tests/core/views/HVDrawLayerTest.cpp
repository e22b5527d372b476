/*
 * Paints on a draw layer with two separate square regions and reads the pixels back from its
 * textures and from the screen. The tests call the layer's begin, move and end functions
 * themselves and draw frames in between. A stroke first lives in a stroke texture and is baked
 * into the region textures when the finger lifts, so most checks look at the regions after the end
 * call. Pen, eraser, pattern modes, the protected base and the coverage count all go through this
 * path.
 */
#include "core/views/HVDrawLayer.h"

#include "core/views/HVEraserLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/nodes/KXTouchEvent.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderTexture.h"
#include "tests/core/views/PaintLayerFixture.h"

#include <string>
#include <vector>

namespace {

// Two 20 x 20 regions on a 64 x 48 layer that fills the frame: "left_cheek" over x 6 to 26,
// "right_cheek" over x 38 to 58, both over y 14 to 34.
const pl::Vec2 LEFT(16, 24);
const pl::Vec2 RIGHT(48, 24);
// Inside the left region, away from the strokes along y = 24.
const pl::Vec2 LEFT_UNSTROKED(16, 31);

class HVDrawLayerTest : public PaintLayerFixture {
protected:
    void SetUp() override {
        PaintLayerFixture::SetUp();
        layer = HVDrawLayer::create({64, 48});
        ASSERT_NE(layer, nullptr);
        // Half of 64 x 48, which puts the layer's corner on the frame's corner; a point of the
        // layer is then the same point on the screen.
        layer->setPosition({32, 24});
        scene()->addChild(layer);
        addRegion("left_cheek", LEFT);
        addRegion("right_cheek", RIGHT);
    }
    void addRegion(const std::string& name, const pl::Vec2& at) {
        KXSprite* shape = KXSprite::spriteWithFile("region.png");
        // A failed ASSERT leaves just this helper, not its caller. When SetUp is the caller,
        // googletest still skips the test body after such a failure.
        ASSERT_NE(shape, nullptr);
        shape->setPosition(at);
        ASSERT_NE(layer->addRenderTexture(name, shape), nullptr);
    }
    // A stroke along y = 24 from x 4 to x 60 in four moves, a frame after each.
    void strokeAcross(const char* region) {
        Finger finger = fingerAt({4, 24});
        layer->drawTouchAble(finger.event.get(), region, {0, 0});
        drawFrame();
        // Steps of 14 units lead from x 4, left of the first region, to x 60, right of the second,
        // so the path crosses both regions whatever name is given.
        for (float x : {18.f, 32.f, 46.f, 60.f}) {
            layer->drawTouchMove(finger.moveTo({x, 24}));
            drawFrame();
        }
        layer->drawTouchEnd(finger.event.get());
    }
    // Reads the region's own baked texture, not the screen, so a stroke still in progress does not
    // show up here.
    pl::Color4B left(const pl::Vec2& at = LEFT) const {
        return pixelAt(layer->getRegionRender("left_cheek"), at);
    }
    pl::Color4B right(const pl::Vec2& at = RIGHT) const {
        return pixelAt(layer->getRegionRender("right_cheek"), at);
    }

    HVDrawLayer* layer = nullptr;
};

TEST_F(HVDrawLayerTest, PenStrokeColoursOnlyTheNamedRegionWhereItWent) {
    strokeAcross("left_cheek");
    EXPECT_TRUE(colorNear(left(), WHITE));
    EXPECT_TRUE(colorNear(left(LEFT_UNSTROKED), CLEAR)) << "off the stroke";
    // The path runs through the right region as well, so a clear pixel there is the work of the
    // region name and not of the route.
    EXPECT_TRUE(colorNear(right(), CLEAR)) << "the stroke crossed into the other region";
    EXPECT_FALSE(layer->isDrawing());
}

TEST_F(HVDrawLayerTest, PenStrokeWithoutARegionNameColoursEveryRegion) {
    strokeAcross(nullptr);
    EXPECT_TRUE(colorNear(left(), WHITE));
    EXPECT_TRUE(colorNear(right(), WHITE));
    EXPECT_TRUE(colorNear(left(LEFT_UNSTROKED), CLEAR));
}

TEST_F(HVDrawLayerTest, LiveStrokeShowsInsideTheRegionUntilTheFingerLifts) {
    Finger finger = fingerAt({4, 24});
    layer->drawTouchAble(finger.event.get(), "left_cheek", {0, 0});
    layer->drawTouchMove(finger.moveTo({60, 24}));
    drawFrame();
    EXPECT_TRUE(colorNear(pixelAt(layer->getStrokeRender(), LEFT), WHITE));
    // The path crosses x 32, but the left region ends at 26 and the right one starts at 38.
    EXPECT_TRUE(colorNear(pixelAt(layer->getStrokeRender(), {32, 24}), CLEAR))
        << "between the regions the stroke is clipped away";
    EXPECT_TRUE(colorNear(left(), CLEAR)) << "not baked before the finger lifts";
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(16, 24), WHITE)) << "the next frame shows the stroke";

    // No frame is drawn between this call and the checks, so the baking and the change to an empty
    // stroke texture must happen inside the call.
    layer->drawTouchEnd(finger.event.get());
    EXPECT_TRUE(colorNear(left(), WHITE));
    EXPECT_TRUE(colorNear(pixelAt(layer->getStrokeRender(), LEFT), CLEAR))
        << "a fresh stroke render";
}

// One eraser stroke: the region name it is given, the erase-all switch, and which of the two
// squares must be clear afterwards.
struct EraseCase {
    const char* region;
    bool eraseAll;
    bool leftErased;
    bool rightErased;
};

// With erase all on, the region name makes no difference; with it off, an empty name erases
// nothing.
TEST_F(HVDrawLayerTest, EraserRemovesColourFromTheCurrentRegionOrFromEveryRegion) {
    const std::vector<EraseCase> cases = {
        {"left_cheek", false, true, false},
        {"", false, false, false},
        {"", true, true, true},
        {"right_cheek", true, true, true},
    };
    for (const EraseCase& c : cases) {
        SCOPED_TRACE(std::string("region \"") + c.region + "\", erase all " +
                     (c.eraseAll ? "on" : "off"));
        // The cases share one layer, which the case before leaves in eraser mode. Going back to
        // the pen and painting both regions white gives each case the same start; without it,
        // colour erased earlier could pass for a working eraser.
        layer->setPen("pen/solid_brush.png", 1, 1);
        strokeAcross(nullptr);
        layer->changeToEraser(10, c.eraseAll);
        EXPECT_EQ(layer->getMode(), HVDrawLayer::ERASER);
        strokeAcross(c.region);
        EXPECT_TRUE(colorNear(left(), c.leftErased ? CLEAR : WHITE));
        EXPECT_TRUE(colorNear(right(), c.rightErased ? CLEAR : WHITE));
    }
}

TEST_F(HVDrawLayerTest, ProtectedColouringStaysUnderLaterEraserStrokes) {
    strokeAcross(nullptr);
    // The name matches neither region, yet the colouring of both must end up in the base.
    layer->protectRender("any");
    ASSERT_NE(layer->getBaseRender(), nullptr);
    EXPECT_TRUE(colorNear(left(), CLEAR)) << "the region textures start afresh";
    layer->changeToEraser(1, true);
    strokeAcross("");
    EXPECT_TRUE(colorNear(pixelAt(layer->getBaseRender(), LEFT), WHITE));
    EXPECT_TRUE(colorNear(pixelAt(layer->getBaseRender(), RIGHT), WHITE));
    // The region textures were emptied and then only erased, so white on the screen can come from
    // nothing but the base.
    drawFrame();
    EXPECT_TRUE(colorNear(screenPixel(16, 24), WHITE));
    EXPECT_TRUE(colorNear(screenPixel(48, 24), WHITE));
}

TEST_F(HVDrawLayerTest, CommonPatternShowsOnlyWhereTheStrokeWentInsideTheRegion) {
    layer->changeCommonSprite("pattern.png");
    EXPECT_EQ(layer->getMode(), HVDrawLayer::COMMON_PATTERN);
    strokeAcross("left_cheek");
    // The pen left white in the same place; here the stroke decides where colour appears and the
    // pattern picture which colour it is.
    EXPECT_TRUE(colorNear(left(), BLUE));
    EXPECT_TRUE(colorNear(left(LEFT_UNSTROKED), CLEAR));
    EXPECT_TRUE(colorNear(right(), CLEAR));
}

TEST_F(HVDrawLayerTest, RegionPatternsShowEachRegionsOwnPicture) {
    layer->changeRenderSprite("left_cheek", KXSprite::spriteWithFile("pattern_green.png"));
    layer->changeRenderSprite("right_cheek", KXSprite::spriteWithFile("region.png"));
    EXPECT_EQ(layer->getMode(), HVDrawLayer::REGION_PATTERNS);
    // An empty name paints both regions in this mode, unlike an eraser stroke without erase all,
    // which then touches none.
    strokeAcross("");
    EXPECT_TRUE(colorNear(left(), GREEN));
    EXPECT_TRUE(colorNear(right(), pl::Color4B(128, 128, 128, 255)));
    EXPECT_TRUE(colorNear(left(LEFT_UNSTROKED), CLEAR));
}

// The finger never moves, so paint far from it must come from `showFullContent`. The corners read,
// (7, 15) and (7, 33), lie one unit inside the region's lower and upper left corners.
TEST_F(HVDrawLayerTest, FullContentGivesTheWholeCurrentRegionThePaint) {
    Finger finger = fingerAt({16, 24});
    layer->drawTouchAble(finger.event.get(), "left_cheek", {0, 0});
    layer->showFullContent();
    EXPECT_TRUE(colorNear(pixelAt(layer->getStrokeRender(), {7, 15}), RED)) << "a corner";
    EXPECT_TRUE(colorNear(pixelAt(layer->getStrokeRender(), RIGHT), CLEAR));
    layer->drawTouchEnd(finger.event.get());
    EXPECT_TRUE(colorNear(left({7, 33}), RED));
    EXPECT_TRUE(colorNear(right(), CLEAR));
}

TEST_F(HVDrawLayerTest, DrawFinishNeedsACoverageLayerOverACommonPattern) {
    // Even a ratio of 0 is not met while there is no coverage layer to count with.
    EXPECT_FALSE(layer->isDrawFinish(0, 0));
    layer->enableDrawFinish({8, 8});
    EXPECT_EQ(layer->getCoverageLayer(), nullptr) << "no pattern chosen yet";
    EXPECT_FALSE(layer->isDrawFinish(0, 0));

    layer->changeCommonSprite("pattern.png");
    // The same call as before now makes a layer because the pattern has been chosen; the pattern
    // has to come first.
    layer->enableDrawFinish({8, 8});
    ASSERT_NE(layer->getCoverageLayer(), nullptr);
    EXPECT_FALSE(layer->getCoverageLayer()->isVisible());
    // 64 / 8 = 8 columns times 48 / 8 = 6 rows.
    EXPECT_EQ(layer->getCoverageLayer()->getCellTotal(), 48);
    EXPECT_FALSE(layer->isDrawFinish(0.15f, 0));

    // Along y = 20 the brush covers the centres of the eight cells of one row out of six.
    Finger finger = fingerAt({0, 20});
    layer->drawTouchAble(finger.event.get(), nullptr, {0, 0});
    for (float x : {16.f, 32.f, 48.f, 64.f}) {
        layer->drawTouchMove(finger.moveTo({x, 20}));
        drawFrame();
    }
    layer->drawTouchEnd(finger.event.get());
    // Eight of 48 cells is about 0.167, so a ratio of 0.15 is reached and 0.2 is not.
    EXPECT_TRUE(layer->isDrawFinish(0.15f, 0));
    EXPECT_FALSE(layer->isDrawFinish(0.2f, 0));
}

TEST_F(HVDrawLayerTest, ARegionAddedAgainKeepsItsColouringAndTakesTheNewShape) {
    strokeAcross("left_cheek");
    pl::RenderTexture* before = layer->getRegionRender("left_cheek");
    addRegion("left_cheek", LEFT);
    // The pointer must be the same, so a texture fetched before the region was added again remains
    // the one in use.
    EXPECT_EQ(layer->getRegionRender("left_cheek"), before);
    EXPECT_TRUE(colorNear(left(), WHITE));
}

} // namespace
