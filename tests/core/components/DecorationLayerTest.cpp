/*
 * Places stickers on a decoration layer, drags, throws and copies them, and checks where they end
 * up and how they are counted. Most tests use a base that is opaque only on its left half, so a
 * sticker's x position decides whether it may stay. A thrown sticker leaves its category at once
 * but stays in the total until its flight is over, which is why the two counts are checked
 * separately. Stickers that leave the scene during a test are held by a `RefPtr` where they are
 * read afterwards.
 */
#include "core/components/DecorationLayer.h"

#include "core/helpers/HVUtils.h"
#include "framework/nodes/KXSprite.h"
#include "framework/utils/KXUtils.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Scene.h"
#include "platform/render/Texture2D.h"
#include "tests/core/CorePackFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const STICKER = "game/01_common/ui/star.png";
// Far off every base used here; `addDecoration` answers this position by choosing a spot of its
// own.
const pl::Vec2 ANYWHERE(-1000, -1000);

// A 200 x 100 base at (400, 300) in the running scene, anchored in its middle, whose left half
// (columns 0 to 99) is opaque and right half transparent; the layer lies over it.
class DecorationLayerTest : public CorePackFixture {
protected:
    // The fixed seed makes draws from the C library's 48-bit generator the same in every run.
    void SetUp() override {
        CorePackFixture::SetUp();
        ::srand48(3);
    }

    // With 100 columns the left half is opaque; with 0 the whole picture is transparent, which
    // leaves no spot for a sticker to land on.
    KXSprite* halfBase(int opaqueColumns = 100) {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                unsigned char alpha = x < opaqueColumns ? 255 : 0;
                pixels.insert(pixels.end(), {alpha, 120, 60, alpha});
            }
        }
        auto* texture = new pl::Texture2D();
        texture->initWithData(pixels.data(), 200, 100, true);
        KXSprite* base = KXSprite::createWithTexture(texture, "half");
        // `new` gave this method one reference to the texture. It is given up only after the
        // sprite has been made with the texture, so that the sprite is what keeps it.
        texture->release();
        base->setPosition(400, 300);
        scene()->addChild(base, 3);
        return base;
    }

    DecorationLayer* overHalfBase() {
        DecorationLayer* layer = DecorationLayer::create(halfBase(), true, true);
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    // Base space (0, 0 at the lower left of the base) to world.
    static pl::Vec2 onBase(float x, float y) { return pl::Vec2(300 + x, 250 + y); }

    // The finger is still down at the end, so a caller can look at the layer in mid-drag and must
    // lift the finger itself.
    void drag(int id, const pl::Vec2& from, const pl::Vec2& to) {
        touchDown(id, from);
        touchMove(id, from + (to - from) * 0.5f);
        touchMove(id, to);
    }

    // The answer is the id of the last effect played under the key, or -1 if there was none. The
    // same id twice means that nothing new was played in between.
    static int soundsOf(const std::string& key) { return lastEffectOf(key); }
};

TEST_F(DecorationLayerTest, LayerLiesOverItsBaseOneZAbove) {
    KXSprite* base = halfBase();
    DecorationLayer* layer = DecorationLayer::create(base, false, false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), scene());
    EXPECT_EQ(layer->getLocalZOrder(), 4);
    EXPECT_EQ(layer->getContentSize().width, 200);
    EXPECT_EQ(layer->getPosition(), base->getPosition());
    EXPECT_EQ(layer->getAnchorPoint(), base->getAnchorPoint());
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), onBase(0, 0));
    ASSERT_NE(layer->getBasePicture(), nullptr);
    EXPECT_EQ(base->getPosition(), pl::Vec2(400, 300)) << "the base is put back";
}

TEST_F(DecorationLayerTest, BaseTestLooksAroundATransparentPointWithinTheHitRadius) {
    DecorationLayer* layer = overHalfBase();
    struct Case {
        float x;
        int radius;
        bool stays;
    };
    // The last opaque column is 99. From x 114 it is 15 away, within a radius of 20; from 124 it
    // is 25 away and out of reach. The rows 104 and 105 with radius 5 show that a distance of
    // exactly 5 still counts and 6 does not.
    const Case cases[] = {{50, 20, true},  {114, 20, true}, {124, 20, false}, {114, 0, false},
                          {105, 5, false}, {104, 5, true},  {-30, 20, false}, {190, 20, false}};
    for (const Case& c : cases) {
        layer->hitRadius = c.radius;
        EXPECT_EQ(layer->isAddDecorationEnable(onBase(c.x, 50)), c.stays)
            << "x " << c.x << " radius " << c.radius;
    }
}

TEST_F(DecorationLayerTest, RectangleLayerTakesStickersInsideItsRectangle) {
    DecorationLayer* layer = DecorationLayer::create(pl::Size(300, 200), false, false);
    ASSERT_NE(layer, nullptr);
    // Centred on (600, 400), the rectangle covers x 450 to 750 and y 300 to 500. The second point
    // misses it by 10 on the left, the third by 10 at the top.
    layer->setPosition(600, 400);
    scene()->addChild(layer);
    EXPECT_TRUE(layer->isAddDecorationEnable({460, 310}));
    EXPECT_FALSE(layer->isAddDecorationEnable({440, 310}));
    EXPECT_FALSE(layer->isAddDecorationEnable({600, 510}));
}

TEST_F(DecorationLayerTest, CategoriesHoldAsManyStickersAsTheirLimit) {
    DecorationLayer* layer = overHalfBase();
    // 200 is the limit of the common category, which a null category stands for; all of them may
    // lie on the same spot.
    for (int i = 0; i < 200; ++i) {
        ASSERT_NE(layer->addDecoration(STICKER, onBase(50, 50), true, nullptr), nullptr) << i;
    }
    int heard = soundsOf("Common:014");
    EXPECT_GE(heard, 1) << "a placed sticker is heard";
    // The clock moves on first, so the silence that follows comes from the refusal and not from
    // two sounds falling close together.
    advanceClock(600);
    EXPECT_EQ(layer->addDecoration(STICKER, onBase(50, 50), true, nullptr), nullptr);
    EXPECT_EQ(soundsOf("Common:014"), heard) << "nothing is played for a refused sticker";
    EXPECT_EQ(layer->getDecorationsCount("common_category"), 200);

    EXPECT_EQ(layer->addDecoration(STICKER, onBase(50, 50), true, "hats"), nullptr)
        << "a category never given a limit holds none";
    EXPECT_EQ(layer->getMaxDecosCount("hats"), 0);
    layer->setMaxDecorations(2, "hats");
    EXPECT_NE(layer->addDecoration(STICKER, onBase(50, 50), true, "hats"), nullptr);
    EXPECT_NE(layer->addDecoration(STICKER, onBase(50, 50), true, "hats"), nullptr);
    EXPECT_EQ(layer->addDecoration(STICKER, onBase(50, 50), true, "hats"), nullptr);
    EXPECT_EQ(layer->getDecorationsCount("hats"), 2);
    // A null category counts across all of them here: 200 common stickers and 2 hats.
    EXPECT_EQ(layer->getDecorationsCount(nullptr), 202);
}

TEST_F(DecorationLayerTest, StickerIsPlacedSwingingAtItsPositionAndCategory) {
    DecorationLayer* layer = overHalfBase();
    pl::Node* sticker = layer->addDecoration(STICKER, onBase(40, 60), false, nullptr);
    ASSERT_NE(sticker, nullptr);
    auto* mixin = dynamic_cast<KXSprite*>(sticker);
    ASSERT_NE(mixin, nullptr);
    EXPECT_EQ(sticker->getParent(), layer->getContainer());
    EXPECT_EQ(sticker->getLocalZOrder(), 10);
    // The position is given in world space and stored in the container's: (340, 310) becomes (40,
    // 60).
    EXPECT_EQ(sticker->getPosition(), pl::Vec2(40, 60));
    EXPECT_EQ(mixin->getUserString(), "common_category");
    EXPECT_FALSE(mixin->isEnabled());
    EXPECT_TRUE(mixin->isMoveAble());
    EXPECT_TRUE(mixin->isRotateAble() && mixin->isZoomAble());
    EXPECT_FLOAT_EQ(mixin->getZoomMaxScale(), 1.5f);
    // The swing runs under this tag; finding the tag and later missing it shows that the swing
    // started and ended within 0.85 seconds.
    EXPECT_NE(sticker->getActionByTag(32140), nullptr) << "it swings once";
    run(0.85f);
    EXPECT_EQ(sticker->getActionByTag(32140), nullptr);
}

TEST_F(DecorationLayerTest, StickerForAnyWhereLandsOnAnOpaquePixel) {
    DecorationLayer* layer = overHalfBase();
    // A draw that ignored the pixels would still hit the opaque half about every second time, so a
    // single sticker would prove little.
    for (int i = 0; i < 20; ++i) {
        pl::Node* sticker = layer->addDecoration(STICKER, ANYWHERE, true, nullptr);
        ASSERT_NE(sticker, nullptr);
        EXPECT_LT(sticker->getPositionX(), 100) << "on the opaque half";
    }
}

TEST_F(DecorationLayerTest, BaseWithNothingOpaqueGivesTheMiddleAfterBoundedDraws) {
    expectLog("randomSpot: no opaque spot found on the base in 200 draws: the middle instead");
    DecorationLayer* layer = DecorationLayer::create(halfBase(0), false, false);
    // Only lines written while the sticker is added are to be counted, so whatever the layer's
    // creation logged goes first.
    pl::LogCapture::clear();
    pl::Node* sticker = layer->addDecoration(STICKER, ANYWHERE, true, nullptr);
    ASSERT_NE(sticker, nullptr);
    // The middle of the 200 x 100 base, taken although it is transparent like the rest.
    EXPECT_EQ(sticker->getPosition(), pl::Vec2(100, 50));
    int lines = 0;
    for (const pl::LogEntry& line : pl::LogCapture::entries()) {
        lines += line.text.find("no opaque spot") != std::string::npos ? 1 : 0;
    }
    // One line for the whole search, not one for each failed draw.
    EXPECT_EQ(lines, 1);
}

TEST_F(DecorationLayerTest, StickerDroppedOnTheBaseStaysAndOffItIsThrownAway) {
    DecorationLayer* layer = overHalfBase();
    pl::Node* kept = layer->addDecoration(STICKER, onBase(15, 50), true, nullptr);
    pl::RefPtr<pl::Node> lost = layer->addDecoration(STICKER, onBase(90, 50), true, nullptr);
    // The swing from placing the stickers is over after this, so the swing found after the drop
    // must be a new one.
    run(1);
    kept->setRotation(25);
    // The sticker is gripped 5 to the left of its middle and keeps that distance: the finger moves
    // 99, so the middle goes from 15 to 114.
    drag(1, onBase(10, 50), onBase(109, 50));
    EXPECT_EQ(layer->getDraggedDecoration(), kept);
    EXPECT_FLOAT_EQ(kept->getGlobalZOrder(), 1000);
    touchUp(1, onBase(109, 50));
    EXPECT_EQ(layer->getDraggedDecoration(), nullptr);
    EXPECT_FLOAT_EQ(kept->getGlobalZOrder(), 0);
    EXPECT_NEAR(kept->getPositionX(), 114, 1e-3) << "15 px beside the opaque half";
    EXPECT_FLOAT_EQ(dynamic_cast<KXBase*>(kept)->getSavedRotation(), 25);
    EXPECT_NE(kept->getActionByTag(32140), nullptr);
    EXPECT_EQ(soundsOf("Common:011"), -1);

    run(1);
    // The finger ends at 99, still on the opaque half, but the sticker's middle ends at 90 + 34 =
    // 124. It is thrown away, so the sticker's own position decides and not the finger's.
    drag(1, onBase(65, 50), onBase(99, 50));
    touchUp(1, onBase(99, 50));
    EXPECT_NEAR(lost->getPositionX(), 124, 1e-3) << "25 px beside the opaque half";
    EXPECT_GE(soundsOf("Common:011"), 1);
    // The thrown sticker has left its category already, although it is still on its way out of the
    // scene.
    EXPECT_EQ(layer->getDecorationsCount("common_category"), 1);
    EXPECT_TRUE(dynamic_cast<KXBase*>(lost.get())->isSelected());
    run(2.7f);
    EXPECT_EQ(lost->getParent(), nullptr) << "flown away";
    EXPECT_EQ(layer->getDecorationsCount(nullptr), 1);

    drag(1, onBase(114, 50), onBase(80, 40));
    touchUp(1, onBase(80, 40));
    EXPECT_NEAR(kept->getPositionX(), 80, 1e-3) << "free for a new drag after the drop";

    // The second finger starts 20 from the first and ends 80 from it, so the pinch spreads and the
    // sticker has to grow.
    touchDown(1, onBase(80, 40));
    touchDown(2, onBase(100, 40));
    touchMove(2, onBase(100, 40));
    touchMove(2, onBase(100, 40));
    touchMove(2, onBase(160, 40));
    EXPECT_GT(kept->getScale(), 1) << "and for a new pinch";
    touchUp(2, onBase(160, 40));
    touchUp(1, onBase(80, 40));
}

TEST_F(DecorationLayerTest, DropTestReplacesTheBaseTest) {
    DecorationLayer* layer = overHalfBase();
    pl::Node* sticker = layer->addDecoration(STICKER, onBase(50, 50), true, nullptr);
    int asked = 0;
    // The test refuses the first time and would agree from the second on. A layer that asked twice
    // would therefore keep the sticker, and one that fell back on the base test would keep it too,
    // since x 40 is opaque.
    layer->dropTest = [&asked](pl::Node*, KXTouchEvent*) { return ++asked > 1; };
    drag(1, onBase(50, 50), onBase(40, 50));
    touchUp(1, onBase(40, 50));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(layer->getDecorationsCount("common_category"), 0) << "refused on the base";
    EXPECT_TRUE(dynamic_cast<KXBase*>(sticker)->isSelected());
}

TEST_F(DecorationLayerTest, SecondStickerIsRefusedWhileOneIsDragged) {
    DecorationLayer* layer = overHalfBase();
    pl::Node* first = layer->addDecoration(STICKER, onBase(20, 50), true, nullptr);
    pl::Node* second = layer->addDecoration(STICKER, onBase(80, 50), true, nullptr);
    touchDown(1, onBase(20, 50));
    EXPECT_EQ(layer->getDraggedDecoration(), first);
    // The layer has one drag at a time. The second finger lands on a sticker of its own, yet
    // neither takes over the drag nor moves that sticker.
    touchDown(2, onBase(80, 50));
    touchMove(2, onBase(90, 60));
    EXPECT_EQ(layer->getDraggedDecoration(), first);
    EXPECT_EQ(second->getPosition(), pl::Vec2(80, 50));
}

TEST_F(DecorationLayerTest, CancelledOrDeletedDragFreesTheLayer) {
    DecorationLayer* layer = overHalfBase();
    pl::Node* first = layer->addDecoration(STICKER, onBase(20, 50), true, nullptr);
    pl::Node* second = layer->addDecoration(STICKER, onBase(80, 50), true, nullptr);
    touchDown(1, onBase(20, 50));
    // A cancelled touch must clear the drag and the raised global z just as a lifted finger does.
    touchCancel(1, onBase(20, 50));
    EXPECT_EQ(layer->getDraggedDecoration(), nullptr);
    EXPECT_FLOAT_EQ(first->getGlobalZOrder(), 0);

    touchDown(1, onBase(80, 50));
    EXPECT_EQ(layer->getDraggedDecoration(), second);
    // The latest sticker is the one being dragged. Its finger is lifted only after the deletion,
    // and that late touch must not leave the layer believing that a drag is still going on.
    layer->deleteLatestDecoration(nullptr);
    EXPECT_EQ(layer->getDraggedDecoration(), nullptr);
    touchUp(1, onBase(80, 50));
    touchDown(2, onBase(20, 50));
    EXPECT_EQ(layer->getDraggedDecoration(), first) << "later stickers are not refused";
}

TEST_F(DecorationLayerTest, DeletingThrowsAwayFromTheMiddleOrRemovesAtOnce) {
    DecorationLayer* layer = overHalfBase();
    // An empty layer takes both calls, even with an index of 3, and stays as it was.
    layer->deleteLatestDecoration(nullptr);
    layer->deleteDecoration(nullptr, 3, true);
    EXPECT_EQ(layer->getDecorationsCount(nullptr), 0) << "nothing to delete";

    pl::RefPtr<pl::Node> left = layer->addDecoration(STICKER, onBase(20, 50), true, nullptr);
    // x 180 is on the transparent half: placing a sticker does not ask the base test, only
    // dropping one does.
    pl::RefPtr<pl::Node> right = layer->addDecoration(STICKER, onBase(180, 50), true, nullptr);
    pl::Node* gone = layer->addDecoration(STICKER, onBase(90, 50), true, nullptr);
    // With false the sticker leaves the scene within the call, without a flight.
    layer->delteFirstDecoration(nullptr, false);
    EXPECT_EQ(left->getParent(), nullptr) << "removed at once";
    // Two stickers are left, so this call and the next one send both of them flying.
    layer->deleteDecoration(nullptr, 1, true);
    layer->deleteLatestDecoration(nullptr);
    EXPECT_EQ(layer->getDecorationsCount("common_category"), 0);
    EXPECT_EQ(layer->getDecorationsCount(nullptr), 2) << "still flying";
    auto* flying = dynamic_cast<KXBase*>(right.get());
    EXPECT_TRUE(flying->isSelected());
    EXPECT_FALSE(flying->isEnabled());
    EXPECT_FLOAT_EQ(right->getGlobalZOrder(), 1000);
    // The switch reaches stickers in flight, which no longer belong to a category.
    layer->setDecorationsDeletingIsVisible(false);
    EXPECT_FALSE(right->isVisible() || gone->isVisible());
    layer->setDecorationsDeletingIsVisible(true);
    // The sticker starts at x 180, to the right of the base's middle at 100, so flying away from
    // the middle means a growing x.
    pl::Vec2 start = right->getPosition();
    run(0.6f);
    EXPECT_GT(right->getPositionX(), start.x) << "flies away from the middle";
    // 0.6 and 2.1 seconds make 2.7 in all, after which the flight is over and the total drops to
    // 0.
    run(2.1f);
    EXPECT_EQ(right->getParent(), nullptr);
    EXPECT_EQ(layer->getDecorationsCount(nullptr), 0);
}

TEST_F(DecorationLayerTest, ThrowSoundAtMostOnceIn300Ms) {
    DecorationLayer* layer = overHalfBase();
    for (int i = 0; i < 3; ++i) {
        layer->addDecoration(STICKER, onBase(20, 50), true, nullptr);
    }
    layer->deleteLatestDecoration(nullptr);
    int first = soundsOf("Common:011");
    // 200 ms after the first throw is too early for another sound. The 150 more below make 350,
    // past the 300 ms gap, and the third throw is heard.
    advanceClock(200);
    layer->deleteLatestDecoration(nullptr);
    EXPECT_EQ(soundsOf("Common:011"), first);
    advanceClock(150);
    layer->deleteLatestDecoration(nullptr);
    EXPECT_GT(soundsOf("Common:011"), first);
}

TEST_F(DecorationLayerTest, CopiesAnotherLayersStickersButNotTheFlyingOnes) {
    DecorationLayer* source = overHalfBase();
    source->setMaxDecorations(5, "hats");
    source->addDecoration(STICKER, onBase(20, 50), true, nullptr);
    source->addDecoration(STICKER, onBase(40, 30), true, "hats");
    source->addDecoration("game/skeleton/common/finger/finger", onBase(60, 60), true, "hats");
    source->addDecoration(STICKER, onBase(80, 50), true, nullptr);
    // The sticker at x 80 is in flight when the copy is made and must not come along.
    source->deleteLatestDecoration(nullptr);
    DecorationLayer* copy = DecorationLayer::create(pl::Size(200, 100), false, false);
    scene()->addChild(copy);
    // This sticker was on the copy before. The common count of 1 afterwards shows that copying
    // replaces what was there, as adding to it would give 2.
    copy->addDecoration(STICKER, {0, 0}, true, nullptr);
    copy->addDecorationsFromAnother(source);
    EXPECT_EQ(copy->getDecorationsCount("common_category"), 1);
    // Both hats arrive although the copy itself was never given a limit for that category.
    EXPECT_EQ(copy->getDecorationsCount("hats"), 2);
    EXPECT_EQ(copy->getDecorationsCount(nullptr), 3);
    pl::Node* hat = copy->getDecorations("hats").at(0);
    EXPECT_EQ(hat->getPosition(), pl::Vec2(40, 30));
    EXPECT_EQ(dynamic_cast<KXBase*>(hat)->getUserString(), "hats");
    // A copied sticker is touched where it lies. Neither the source nor the copy may take this as
    // a drag.
    touchDown(1, copy->getContainer()->convertToWorldSpace({40, 30}));
    EXPECT_EQ(source->getDraggedDecoration(), nullptr) << "a copy calls no layer back";
    EXPECT_EQ(copy->getDraggedDecoration(), nullptr);
}

TEST_F(DecorationLayerTest, DeletingAllKeepsTheLimits) {
    DecorationLayer* layer = overHalfBase();
    layer->setMaxDecorations(1, "hats");
    layer->addDecoration(STICKER, onBase(20, 50), true, "hats");
    layer->deleteAllDecorations();
    EXPECT_EQ(layer->getDecorationsCount(nullptr), 0);
    EXPECT_EQ(layer->getMaxDecosCount("hats"), 1);
    // With a limit of 1 this only works if the deleted sticker no longer counts and the limit
    // itself is still there.
    EXPECT_NE(layer->addDecoration(STICKER, onBase(20, 50), true, "hats"), nullptr);
}

} // namespace
