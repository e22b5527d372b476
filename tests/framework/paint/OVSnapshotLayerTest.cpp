/*
 * Tests the layer that shows a screenshot inside a frame with a row of buttons. A test sets the
 * window size, builds the layer with its buttons, shows a picture and then checks the layout in
 * design units, the visibility and enabled state of the controls, or the pixels on screen. Button
 * presses and the back key arrive through one callback, which adds them to a list that the tests
 * read. The window must be set up before the layer is made, because the background to capture and
 * the scene's size come from that step.
 */
#include "framework/widgets/OVSnapshotLayer.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVToolbar.h"
#include "tests/framework/paint/PaintFixture.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/Layer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <string>
#include <vector>

namespace {

// The blue fills the window behind the layer; the grey is the colour in which the frame shows on
// screen.
const pl::Color4B BLUE(0, 0, 255, 255);
const pl::Color4B GREY(128, 128, 128, 255);

// One report from the layer's callback. withRecord tells whether a touch event came with it, which
// separates a real touch from the back key.
struct Click {
    int tag;
    bool withRecord;
};

} // namespace

// Windows of 256 x 192 (landscape) or 192 x 256 (portrait) design units, one per pixel, and a
// 240 x 180 frame picture.
class OVSnapshotLayerTest : public PaintFixture {
protected:
    void useWindow(int width, int height) {
        ASSERT_TRUE(pl::RenderSystem::initHeadless(width, height));
        pl::Director::getInstance().setDesignResolutionSize({float(width), float(height)});
        // The scene was made for an earlier size, so its content size is taken again from the
        // director after the design size has changed.
        scene()->setContentSize(pl::Director::getInstance().getWinSize());
        background = pl::LayerColor::create(BLUE, float(width), float(height));
        scene()->addChild(background);
    }
    OVSnapshotLayer* layerWith(int actionButtons) {
        // The callback captures the fixture, so the layer must not report clicks after the fixture
        // is gone.
        OVSnapshotLayer* layer = OVSnapshotLayer::create([this](pl::Node* node, KXTouchEvent* e) {
            clicks.push_back({node->getTag(), e != nullptr});
        });
        EXPECT_NE(nullptr, layer);
        // The close button has its own tag; action buttons count up from 100, which is how
        // actionButtons() finds them again.
        layer->addButton("snapclose.png", 3104, 1, 0, 0, nullptr, nullptr, 0);
        for (int i = 0; i < actionButtons; ++i) {
            layer->addButton("snapbutton.png", 100 + i, 1, 0, 0, nullptr, nullptr, 0);
        }
        scene()->addChild(layer, 9000);
        return layer;
    }
    // A tag without a button gives a null entry, so the count must not exceed the one given to
    // layerWith().
    std::vector<KXButton*> actionButtons(OVSnapshotLayer* layer, int count) {
        std::vector<KXButton*> found;
        for (int i = 0; i < count; ++i) {
            found.push_back(dynamic_cast<KXButton*>(layer->getChildByTag(100 + i)));
        }
        return found;
    }
    // Boxes are in the parent's coordinates, so a scale set on the layer itself does not show in
    // them.
    static pl::Rect box(const pl::Node* node) { return node->getBoundingBox(); }
    void backKey() {
        // Moves the clock on by one second, so that a press does not fall at the same time as an
        // earlier one.
        pl::Clock::advance(1000000);
        pl::Director::getInstance().getEventDispatcher()->dispatchKey(int(pl::KeyCode::BACK), true);
        pl::Director::getInstance().getEventDispatcher()->dispatchKey(int(pl::KeyCode::BACK),
                                                                      false);
    }

    pl::LayerColor* background = nullptr;
    std::vector<Click> clicks;
};

TEST_F(OVSnapshotLayerTest, PortraitFrameSpansTheWidthWithTheCloseButtonInItsCorner) {
    useWindow(192, 256);
    OVSnapshotLayer* layer = layerWith(1);
    EXPECT_FALSE(layer->isVisible());
    layer->snapShow(background, false, false);
    ASSERT_TRUE(layer->isVisible());
    const pl::Rect frame = box(layer->getFrameSprite());
    EXPECT_FLOAT_EQ(192, frame.size.width);
    EXPECT_FLOAT_EQ(0, frame.getMinX());
    // The frame keeps the picture's aspect less a 15-unit allowance.
    EXPECT_NEAR(256 - 15, frame.size.height, 1e-3);
    const pl::Rect close = box(layer->getCloseButton());
    // The button stands 5 units in from the frame's right edge and level with its top.
    EXPECT_FLOAT_EQ(frame.getMaxX() - 5, close.getMaxX());
    EXPECT_FLOAT_EQ(frame.getMaxY(), close.getMaxY());
    const pl::Rect picture = box(layer->getSnapshotSprite());
    EXPECT_NEAR(192 * 0.8f, picture.size.width, 1e-3);
    EXPECT_NEAR(96, picture.getMidX(), 1e-3);
    // The top margin equals the side margin inside the frame's 8-unit border.
    EXPECT_NEAR(
        frame.getMaxY() - picture.getMaxY(),
        (frame.size.width - 16 * layer->getFrameSprite()->getScaleX() - picture.size.width) / 2,
        1e-3);
    const pl::Rect button = box(actionButtons(layer, 1)[0]);
    // A single button is aligned to the right, 20 units inside the picture's edge.
    EXPECT_NEAR(picture.getMaxX() - 20, button.getMaxX(), 1e-3);
    // At 241 units the frame fits into the window's 256, so the layer is not shrunk.
    EXPECT_FLOAT_EQ(1, layer->getScale());
}

TEST_F(OVSnapshotLayerTest, LandscapePictureSitsInTheFrameAndShowsOnScreen) {
    useWindow(256, 192);
    // The mark lies in the middle of the captured node, so it must reappear in the middle of the
    // shown picture.
    pl::Sprite* mark =
        pl::Sprite::createWithTexture(solidTexture(40, 40, pl::Color4B(255, 0, 0, 255)));
    mark->setPosition(128, 96);
    background->addChild(mark);
    OVSnapshotLayer* layer = layerWith(4);
    layer->snapShow(background, false, false);
    const pl::Rect frame = box(layer->getFrameSprite());
    EXPECT_FLOAT_EQ(192, frame.size.height);
    // In landscape the height leads: 192 * 256 / 192 = 256 wide, less 20.
    EXPECT_NEAR(256 - 20, frame.size.width, 1e-3);
    const pl::Rect picture = box(layer->getSnapshotSprite());
    EXPECT_NEAR(0.775f * 192, picture.size.height, 1e-3);
    // The picture is 148.8 high and leaves 43.2 units free; 40 percent of that, 17.28, goes above
    // it and the rest below.
    EXPECT_NEAR((frame.size.height - picture.size.height) * 0.4f,
                frame.getMaxY() - picture.getMaxY(), 1e-3);
    // Four buttons, five equal gaps across the picture's width.
    std::vector<float> gaps;
    // Walks from the picture's left edge to its right edge and measures the space before each
    // button, then the last space after the loop.
    float left = picture.getMinX();
    for (KXButton* button : actionButtons(layer, 4)) {
        gaps.push_back(box(button).getMinX() - left);
        left = box(button).getMaxX();
    }
    gaps.push_back(picture.getMaxX() - left);
    for (float gap : gaps) {
        EXPECT_NEAR(gaps[0], gap, 1e-3);
    }
    // On screen: the picture's centre shows the captured mark, the frame shows beside it.
    drawFrame();
    // The picture is drawn scaled, so its colour is compared loosely, whereas the frame's flat
    // grey must match exactly.
    EXPECT_TRUE(colorNear(screenPixel(128, int(picture.getMidY())), pl::Color4B(255, 0, 0, 255)));
    EXPECT_EQ(GREY, screenPixel(int(frame.getMinX()) + 2, int(picture.getMidY())));
}

TEST_F(OVSnapshotLayerTest, FrameTooLargeShrinksTheWholeLayer) {
    useWindow(192, 256);
    OVSnapshotLayer* layer = layerWith(0);
    // At factor 1 the frame is as wide as its 240-unit picture, more than the window's 192, so the
    // layer shrinks to 0.8.
    layer->setScaleToWidth(1);
    layer->snapShow(background, false, false);
    EXPECT_FLOAT_EQ(192.0f / 240, layer->getScale()) << "by width";
    layer->setScaleToWidth(0.8f);
    // Clears the 0.8 left by the first show, so that the next scale can come only from the height.
    layer->setScale(1);
    // A tall picture: the frame fits in width but not in height.
    layer->show(solidTexture(100, 200, GREY), false);
    // 192 * 2 - 15 = 369 units against a window height of 256 gives a scale of about 0.69.
    const float height = 240 * 0.8f * 200 / 100 - 15;
    EXPECT_NEAR(256 / height, layer->getScale(), 1e-5) << "by height";
}

TEST_F(OVSnapshotLayerTest, FlashKeepsTheControlsOffForItsTime) {
    useWindow(256, 192);
    OVSnapshotLayer* layer = layerWith(1);
    KXButton* button = actionButtons(layer, 1)[0];
    layer->snapShow(background, true, false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(layer->getFrameSprite()->isVisible());
    // One step is a sixtieth of a second, so 30 steps make 0.5 s and the 6 below complete 0.6 s.
    step(30);
    EXPECT_FALSE(button->isEnabled()) << "0.5 s";
    // Worked out once while the button is still hidden; the same point is touched again after the
    // flash, so only the elapsed time differs.
    const pl::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    touchDown(1, at);
    touchUp(1, at);
    EXPECT_TRUE(clicks.empty());
    step(6);
    EXPECT_TRUE(button->isEnabled()) << "0.6 s";
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(layer->getSnapshotSprite()->isVisible());
    // Puts a second between the ignored touch and the one that must count.
    pl::Clock::advance(1000000);
    touchDown(1, at);
    touchUp(1, at);
    ASSERT_EQ(1u, clicks.size());
    EXPECT_EQ(100, clicks[0].tag);
}

TEST_F(OVSnapshotLayerTest, BackKeyHidesAndReportsTheCloseButtonOnlyWhileShown) {
    useWindow(256, 192);
    OVSnapshotLayer* layer = layerWith(1);
    // A hidden layer must leave the back key alone, or it would report a close that did not
    // happen.
    backKey();
    EXPECT_TRUE(clicks.empty());
    layer->snapShow(background, false, false);
    backKey();
    EXPECT_FALSE(layer->isVisible());
    ASSERT_EQ(1u, clicks.size());
    EXPECT_EQ(3104, clicks[0].tag);
    // There is no touch behind a back key press, so the callback receives a null event.
    EXPECT_FALSE(clicks[0].withRecord);
    // Hiding also disables the button, so the same closing cannot be reported twice.
    EXPECT_FALSE(layer->getCloseButton()->isEnabled());
}

TEST_F(OVSnapshotLayerTest, ButtonsHiddenBeforeEntryStayHidden) {
    useWindow(256, 192);
    OVSnapshotLayer* layer = OVSnapshotLayer::create(nullptr);
    KXButton* kept = layer->addButton("snapbutton.png", 100, 1, 0, 0, nullptr, nullptr, 0);
    KXButton* hidden = layer->addButton("snapbutton.png", 101, 1, 0, 0, nullptr, nullptr, 0);
    // Hidden before the layer enters the scene. Showing the layer turns its buttons visible, but
    // must respect this earlier choice.
    hidden->setVisible(false);
    scene()->addChild(layer);
    layer->snapShow(background, false, false);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(OVSnapshotLayerTest, NoPictureOrNoFrameFailsCleanly) {
    expectLog("no texture: file \"missing.png\" not found");
    expectLog("captureScreen: cannot capture 1");
    expectLog("no texture: file \"snapshotBg.png\" not found");
    useWindow(256, 192);
    OVSnapshotLayer* layer = layerWith(0);
    pl::LogCapture::clear();
    // A null texture, a missing file and an empty capture area must all end the same way: a
    // message, a hidden layer and no picture sprite.
    layer->show(nullptr, true);
    layer->snapShow("missing.png", false);
    layer->snapShow(background, pl::Rect(0, 0, 10, 0), false, false);
    EXPECT_TRUE(pl::LogCapture::contains("OVSnapshotLayer: no picture to show"));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(nullptr, layer->getSnapshotSprite());
    // The same layer still works after the failed attempts.
    layer->snapShow("picture.png", false);
    EXPECT_TRUE(layer->isVisible());
    // Without its frame picture the layer cannot be made.
    auto& files = pl::FileUtils::getInstance();
    // Points the file lookup at a folder without the frame picture, so create() has to return null
    // instead of a layer that lacks its frame.
    files.setSearchPaths({writableFolder()});
    files.setAssetRoot(writableFolder());
    EXPECT_EQ(nullptr, OVSnapshotLayer::create(nullptr));
    EXPECT_TRUE(pl::LogCapture::contains("OVSnapshotLayer: no frame picture snapshotBg.png"));
}
