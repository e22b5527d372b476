/*
 * Tests the image view, which shows its picture through an inner nine-slice sprite. The view's
 * content size decides how that inner sprite is fitted: by scaling it as a whole, or by resizing
 * its slices when slicing is on. Other tests swap, unload and reload the picture by file name,
 * read drawn pixels back from the screen and compare clones with their source.
 */
#include "framework/nodes/KXSpriteImageView.h"
#include "tests/framework/nodes/KXNodesFixture.h"

#include "platform/engine/Scene.h"

namespace {

using KXSpriteImageViewTest = KXNodesFixture;

TEST_F(KXSpriteImageViewTest, KeptSizeStretchesThePictureAsAWhole) {
    KXSpriteImageView* view = KXSpriteImageView::create();
    // Keeping the size is switched on before the load, so the 64 x 64 picture does not replace the
    // 200 x 80 set next.
    view->keepContentSize(true);
    view->setContentSize(pl::Size(200, 80));
    view->loadSpriteTexture("image64.png", false, true);

    EXPECT_TRUE(view->isSpriteLoaded());
    EXPECT_EQ(view->getContentSize(), pl::Size(200, 80));
    pl::Scale9Sprite* slices = view->getScale9Sprite();
    EXPECT_EQ(slices->getContentSize(), pl::Size(64, 64));
    // Unsliced, the inner sprite keeps the picture's size and is scaled: 200 / 64 = 3.125 and 80 /
    // 64 = 1.25.
    EXPECT_FLOAT_EQ(slices->getScaleX(), 3.125f);
    EXPECT_FLOAT_EQ(slices->getScaleY(), 1.25f);

    // With slicing on, the slices take the full size themselves, so the scale must return to 1 or
    // the picture would be stretched twice.
    view->setScale9Enabled(true);
    EXPECT_FLOAT_EQ(slices->getScaleX(), 1);
    EXPECT_EQ(slices->getContentSize(), pl::Size(200, 80));
}

TEST_F(KXSpriteImageViewTest, DrawsThePictureOverItsContentSize) {
    KXSpriteImageView* view = KXSpriteImageView::create("image64.png", true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), pl::Size(64, 64));
    view->setContentSize(pl::Size(40, 20));
    place(view, pl::Vec2(3, 2));

    ScreenInk ink = drawAndCapture();
    ScreenInk::Box box = ink.inkBox();
    EXPECT_EQ(box.x0, 3);
    EXPECT_EQ(box.y0, 2);
    EXPECT_EQ(box.width(), 40);
    EXPECT_EQ(box.height(), 20);
    EXPECT_TRUE(colorNear(ink.at(20, 10), pl::Color4B(0, 128, 255, 255)));

    view->setGrayEnabled(true, true);
    EXPECT_EQ(view->getScale9Sprite()->getState(), pl::Scale9Sprite::State::GRAY);
    // The earlier capture is a snapshot, so the frame is drawn again; equal red, green and blue
    // mean grey.
    pl::Color4B grey = drawAndCapture().at(20, 10);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
}

TEST_F(KXSpriteImageViewTest, UnloadShowsThePlaceholderAndLoadBringsThePictureBack) {
    KXSpriteImageView* view = KXSpriteImageView::create("image64.png", true);
    view->unloadSpriteTexture();
    EXPECT_FALSE(view->isSpriteLoaded());
    EXPECT_EQ(view->getContentSize(), pl::Size(2, 2));
    // The size is back without waiting for asynchronous loads, although the flag asks for one.
    view->loadSpriteTexture(true);
    EXPECT_TRUE(view->isSpriteLoaded());
    EXPECT_EQ(view->getContentSize(), pl::Size(64, 64));
}

TEST_F(KXSpriteImageViewTest, MissingPictureGivesNoViewAndALoadOfOneStaysUnloaded) {
    EXPECT_EQ(KXSpriteImageView::create("missing.png", true), nullptr);
    KXSpriteImageView* view = KXSpriteImageView::create("image64.png", true);
    // Creating with a missing file gives null, but a failed load on an existing view leaves the
    // view usable for another try.
    view->loadSpriteTexture("missing.png", false, true);
    EXPECT_FALSE(view->isSpriteLoaded());
    EXPECT_TRUE(logged("missing.png"));
    // The load without a file argument uses the stored name, so that name has to be replaced
    // first.
    view->setSpriteFileName("image64.png");
    view->loadSpriteTexture(false);
    EXPECT_TRUE(view->isSpriteLoaded());
}

TEST_F(KXSpriteImageViewTest, PressedSuffixSwapsThePicture) {
    KXSpriteImageView* view = KXSpriteImageView::create("a.png", true);
    view->setSelectedSpriteSuffix("_", "s", false);
    // The suffix goes before the extension, turning a.png into a_s.png. The sizes 6 x 6 and 4 x 4
    // tell the two pictures apart.
    view->setEffect(true);
    EXPECT_EQ(view->getSpriteFileName(), "a_s.png");
    EXPECT_EQ(view->getContentSize(), pl::Size(6, 6));
    view->setEffect(false);
    EXPECT_EQ(view->getContentSize(), pl::Size(4, 4));
}

TEST_F(KXSpriteImageViewTest, CloneKeepsFileSizeAndSlicing) {
    KXSpriteImageView* view = KXSpriteImageView::create("image64.png", true);
    view->setCapInsets(pl::Rect(4, 4, 8, 8));
    view->setScale9Enabled(true);
    view->setContentSize(pl::Size(30, 20));
    auto* copy = dynamic_cast<KXSpriteImageView*>(view->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSpriteFileName(), "image64.png");
    EXPECT_EQ(copy->getContentSize(), pl::Size(30, 20));
    EXPECT_EQ(copy->getCapInsets(), pl::Rect(4, 4, 8, 8));
    EXPECT_TRUE(copy->isScale9Enabled());
    // The copy needs an inner sprite of its own, as a node can have just one parent.
    EXPECT_NE(copy->getScale9Sprite(), view->getScale9Sprite());

    // A copy of an unloaded view starts unloaded too, but it carries the file name and can load
    // the picture by itself.
    view->unloadSpriteTexture();
    auto* lazyCopy = dynamic_cast<KXSpriteImageView*>(view->clone(false, false));
    EXPECT_FALSE(lazyCopy->isSpriteLoaded());
    lazyCopy->loadSpriteTexture(false);
    EXPECT_EQ(lazyCopy->getScale9Sprite()->getOriginalSize(), pl::Size(64, 64));
}

} // namespace
