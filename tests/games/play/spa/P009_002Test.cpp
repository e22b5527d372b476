/*
 * Plays the drying step from the wet foot to the star dialog and compares what the foot wears with
 * the pixels of its atlas page. The fixture's helpers build on each other: reachTowel starts the
 * scene, dryBoth rubs both parts, reachMenu lifts the finger and waits for the menu, and
 * openCategory and tapItem then choose from it. Polishes and anklets are written into a texture
 * page shared with the bath, so PageRegion reads a slot's rectangle both from the live texture and
 * from the image file.
 */
#include "games/play/spa/P009_002.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/progress/MainEvents.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "games/play/spa/P009.h"
#include "games/play/spa/SpaSteps.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/Slot.h"
#include "tests/games/play/spa/SpaRun.h"
#include "tests/support/render/ScreenInk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Where a slot's picture lies in the foot's atlas page, which both steps share.
struct PageRegion {
    // Borrowed from the atlas without a reference of its own. It stays null when the slot shows no
    // region picture, so check it before calling shown or loaded.
    pl::Texture2D* texture = nullptr;
    std::string file;
    int x = 0, y = 0, width = 0, height = 0;

    static PageRegion of(KXSkeletonAnimation* leg, const std::string& slot) {
        PageRegion found;
        const pl::Attachment* shown = leg->findSlot(slot.c_str())->getAttachment();
        EXPECT_TRUE(shown && shown->getType() == pl::AttachmentType::Region) << slot;
        // The expectation above only records the failure and runs on, so the same condition is
        // tested again to leave before the cast.
        if (!shown || shown->getType() != pl::AttachmentType::Region) {
            return found;
        }
        const auto& attachment = static_cast<const pl::RegionAttachment&>(*shown);
        const pl::AtlasRegion* region = attachment.getRegion();
        found.texture = dynamic_cast<pl::Texture2D*>(region->page->texture);
        found.file = region->page->path;
        // The region's u and v are fractions of the page: a u of 0.25 on a page 1024 pixels wide
        // gives x 256.
        found.x = int(float(found.texture->getPixelsWide()) * region->u);
        found.y = int(float(found.texture->getPixelsHigh()) * region->v);
        found.width = int(attachment.regionWidth);
        found.height = int(attachment.regionHeight);
        return found;
    }
    // As the page shows it now.
    std::vector<pl::Color4B> shown() const {
        return ScreenInk::captureTexture(texture->getName(), x, y, width, height).pixels;
    }
    // As the page's file holds it.
    std::vector<pl::Color4B> loaded() const {
        auto* image = new pl::Image();
        // Loaded with the texture's own premultiplied setting, since otherwise half-transparent
        // pixels would differ from the page without having been changed.
        EXPECT_TRUE(image->initWithImageFile(file, texture->hasPremultipliedAlpha())) << file;
        std::vector<pl::Color4B> pixels;
        // When the file could not be loaded the data length is zero and no pixel is read.
        for (int row = y; row < y + height && image->getDataLength() > 0; ++row) {
            for (int column = x; column < x + width; ++column) {
                // Rows lie one after another with four bytes a pixel: in an image 1024 wide, row 2
                // and column 3 start at byte (2048 + 3) * 4 = 8204.
                const unsigned char* p =
                    image->getData() + (std::size_t(row) * image->getWidth() + column) * 4;
                pixels.emplace_back(p[0], p[1], p[2], p[3]);
            }
        }
        // Gives back the reference that came with new; the pixels have been copied by now.
        image->release();
        return pixels;
    }
    bool isClear() const {
        std::vector<pl::Color4B> pixels = shown();
        // All four channels must be zero, so a transparent pixel with colour left in it does not
        // count as clear.
        return std::all_of(pixels.begin(), pixels.end(),
                           [](const pl::Color4B& c) { return c == pl::Color4B(0, 0, 0, 0); });
    }
};

// Drives the drying scene with one simulated finger, whose state lasts from one rub to the next
// until lift is called.
class SpaDrying : public SpaRun {
protected:
    // The drying step once its towel has come in and takes touches.
    bool reachTowel() {
        if (!startAt(21)) {
            return false;
        }
        KXSprite* towel = layout()->getSubSprite("towel");
        return game().waitUntil("the towel", [towel] {
            // The towel counts as arrived within 30 points of its saved place, so it need not
            // stand exactly there.
            return towel->isEnabled() &&
                   towel->getPosition().distance(towel->getSavedPosition()) < 30;
        });
    }
    // A finger down on the towel, then `steps` frames of rubbing over the part, one small move
    // a frame; the finger stays down.
    void rub(const std::string& part, int steps) {
        // Only the first rub puts the finger on the towel. Later calls carry on with the same
        // touch, which lets one stroke dry both parts.
        if (!fingerDown) {
            game().touchDown(centreOf("towel"));
            game().step();
            fingerDown = true;
        }
        pl::Vec2 middle = centreOf(part);
        for (int i = 0; i < steps; ++i) {
            // Even steps go 20 points left of the middle and odd ones 20 right, so after the first
            // move each frame covers 40 points. Staying on one point would be no rubbing.
            game().touchMove(middle + pl::Vec2(i % 2 == 0 ? -20.f : 20.f, 0));
            game().step();
        }
        last = middle;
    }
    void lift() {
        game().touchUp(last);
        game().step();
        fingerDown = false;
    }
    std::vector<std::uint8_t> dropOpacities(std::size_t from, std::size_t to) const {
        std::vector<std::uint8_t> opacities;
        // The range is half open: 0 to 18 reads the drops 0 to 17.
        for (std::size_t i = from; i < to; ++i) {
            opacities.push_back(drying()->getDrops()[i]->getOpacity());
        }
        return opacities;
    }
    bool dryBoth() {
        // 80 moves a part leave a margin over the 40 after which a part is still damp in the
        // rubbing test. A part that is done shows it by its disabled layer.
        rub("left_center", 80);
        rub("right_center", 80);
        return !layout()->getSubLayer("left_center")->isEnabled() &&
               !layout()->getSubLayer("right_center")->isEnabled();
    }
    // The foot dried, the finger lifted and the menu slid in.
    bool reachMenu() {
        if (!reachTowel() || !dryBoth()) {
            return false;
        }
        lift();
        // Long enough for the towel to leave and the menu to slide in, which the second-star test
        // follows in two waits of 2.5 and 1 seconds.
        game().wait(3.5);
        return true;
    }
    ScrollDoubleLayer* menu() const { return drying()->getNailScroll(); }
    static KXSprite* categoryIcon(ScrollDoubleLayer* menu, int index) {
        pl::Node* frame = menu->categoryColumn->getItem(index)->getContentNode();
        return dynamic_cast<KXSprite*>(frame->getChildren().front());
    }
    // Taps on the category's icon and waits for its items.
    bool openCategory(int index) {
        KXSprite* icon = categoryIcon(menu(), index);
        game().tap(worldCentreOf(icon));
        game().wait(3);
        // The icon's user string holds its category's name, so a tap that missed or opened another
        // category gives false.
        return menu()->currentCategory == icon->getUserString();
    }
    // A tap on item `number` of the open category, past the taps' throttle.
    void tapItem(int number) {
        KXSprite* icon = menu()->getItemIconFramCache(number);
        // A failed assertion here leaves only this helper; the calling test goes on to its next
        // line.
        ASSERT_NE(icon, nullptr) << "item " << number;
        game().tap(worldCentreOf(icon));
        game().wait(0.4);
    }
    static pl::Vec2 worldCentreOf(pl::Node* node) {
        const pl::Size& size = node->getContentSize();
        // The middle is taken in the node's own space and converted from there, so the scale and
        // scroll offset of its parents are included.
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    // Set by rub and cleared by lift, so that a touch goes down once and comes up once.
    bool fingerDown = false;
    // The middle of the part rubbed last, where lift raises the finger.
    pl::Vec2 last;
};

TEST_F(SpaDrying, TheWetFootComesUpWithOneStarAndTheTowelSlidesIn) {
    ASSERT_TRUE(reachTowel());
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 1);
    // Opacity 255 is a fully wet drop.
    EXPECT_TRUE(std::all_of(drying()->getDrops().begin(), drying()->getDrops().end(),
                            [](KXSprite* drop) { return drop->getOpacity() == 255; }));
    KXBase* leg = KXBase::convertToKXBase(layout()->getSubNode("leg"));
    EXPECT_EQ(layout()->getSubNode("leg")->getPosition(), leg->getSavedPosition());
    EXPECT_TRUE(game().heardSound("Common:003"));
    EXPECT_TRUE(screenshot("drying_towel"));
}

TEST_F(SpaDrying, RubbingOnePartDriesItsDropsAloneAndLettingGoSendsTheTowelBack) {
    ASSERT_TRUE(reachTowel());
    rub("left_center", 40);
    int halfDry = drying()->getLeftWetness();
    EXPECT_LT(halfDry, 255);
    EXPECT_GT(halfDry, P009_002::DRY_WETNESS);
    // The 33 drops lie in one list, the left part's at 0 to 17 and the right part's at 18 to 32.
    // Each drop's opacity equals the wetness of its part.
    std::vector<std::uint8_t> left = dropOpacities(0, 18);
    EXPECT_TRUE(
        std::all_of(left.begin(), left.end(), [halfDry](std::uint8_t o) { return o == halfDry; }));
    EXPECT_TRUE(game().heardSound("P009:014"));
    // The finger is still down, so these 60 moves add to the 40 before and bring the wetness to 0.
    rub("left_center", 60);
    EXPECT_EQ(drying()->getLeftWetness(), 0);
    EXPECT_FALSE(layout()->getSubLayer("left_center")->isEnabled());
    EXPECT_EQ(drying()->getRightWetness(), 255);
    std::vector<std::uint8_t> right = dropOpacities(18, 33);
    EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](std::uint8_t o) { return o == 255; }));
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 1) << "one part is not the foot";
    EXPECT_TRUE(screenshot("drying_left"));
    lift();
    KXSprite* towel = layout()->getSubSprite("towel");
    // The towel refuses touches on its way back and is enabled again on arrival, hence the wait
    // below.
    EXPECT_FALSE(towel->isEnabled());
    ASSERT_TRUE(game().waitUntil("the towel back", [towel] {
        return towel->isEnabled() && towel->getPosition().distance(towel->getSavedPosition()) < 30;
    }));
    // With one part still wet the menu has to be hidden or stay at x 1363 or beyond.
    EXPECT_FALSE(menu()->isVisible() && menu()->getPositionX() < 1363);
}

TEST_F(SpaDrying, ADryFootLightsTheSecondStarAndTheMenuComesIn) {
    ASSERT_TRUE(reachTowel());
    ASSERT_TRUE(dryBoth());
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 2);
    KXSprite* towel = layout()->getSubSprite("towel");
    EXPECT_FALSE(towel->isEnabled()) << "no more rubbing";
    lift();
    game().wait(2.5);
    EXPECT_FALSE(towel->isVisible()) << "the towel left at the bottom";
    EXPECT_TRUE(game().heardSound("Common:002"));
    game().wait(1);
    EXPECT_TRUE(game().heardSound("P009:008"));
    EXPECT_TRUE(screenshot("drying_menu"));
}

TEST_F(SpaDrying, ThreePolishesAndThreeAnkletsLightTheThirdStarAndTheNextButtonEndsTheSpa) {
    ASSERT_TRUE(reachMenu());
    ASSERT_TRUE(openCategory(1)) << "the polish";
    // Taken before the tap and handed to heardSound, so that the check is tied to this choice.
    double chosen = game().seconds();
    tapItem(2);
    EXPECT_EQ(drying()->getNailCount(), 1);
    EXPECT_TRUE(game().heardSound("P007:019", chosen));
    EXPECT_TRUE(drying()->nextButton->isVisible()) << "the next button comes with the first choice";
    // Different items each time, because a second tap on the same one would take it off without
    // counting.
    tapItem(3);
    tapItem(1);
    EXPECT_EQ(drying()->getNailCount(), 3);
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 2) << "no anklet yet";
    ASSERT_TRUE(openCategory(0)) << "the anklets";
    tapItem(1);
    tapItem(2);
    EXPECT_EQ(drying()->getAnkletCount(), 2);
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 2);
    // The third star needs both counts at three: three polishes with two anklets still leave two
    // stars lit.
    tapItem(3);
    EXPECT_EQ(drying()->getAnkletCount(), 3);
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 3);
    EXPECT_TRUE(game().heardSound("P009:007", chosen));
    EXPECT_TRUE(screenshot("drying_dressed"));

    game().wait(1);
    double next = game().seconds();
    game().tap(worldCentreOf(drying()->nextButton));
    EXPECT_TRUE(game().heardSound("Common:015", next));
    // The scene stops taking input as soon as the button is tapped, well before the star dialog
    // shows.
    EXPECT_FALSE(drying()->isEnabled());
    game().wait(2.5);
    EXPECT_TRUE(drying()->isStarDialogShown());
    EventAddStar event = MainEvents::getStarEvent();
    EXPECT_EQ(event.game, GameNumber(9)) << "the stars go to the spa's room";
    EXPECT_EQ(event.stars, 3);
    EXPECT_TRUE(screenshot("drying_stars"));
    EXPECT_TRUE(waitForReturnToMap());
}

TEST_F(SpaDrying, AChildComingBackFindsABareFoot) {
    ASSERT_TRUE(reachMenu());
    ASSERT_TRUE(openCategory(1)) << "the polish";
    tapItem(2);
    ASSERT_TRUE(openCategory(0)) << "the anklets";
    tapItem(1);
    std::vector<PageRegion> regions;
    // One toenail of each foot and both anklets stand for the whole foot. One polish and one
    // anklet must have changed all four.
    for (const std::string& slot : {SpaSteps::leftToenail(1), SpaSteps::rightToenail(5),
                                    std::string("jsl"), std::string("jsr")}) {
        regions.push_back(PageRegion::of(drying()->getLeg(), slot));
        ASSERT_NE(regions.back().texture, nullptr) << slot;
        EXPECT_TRUE(regions.back().shown() != regions.back().loaded()) << slot << " is dressed";
    }
    // Held here, the page stays in the texture cache across the visits (the loading scene
    // frees only textures nothing holds), so the next visit draws these same pixels.
    pl::Texture2D* page = regions.front().texture;
    page->retain();

    game().tap(worldCentreOf(drying()->homeButton));
    ASSERT_TRUE(game().waitForScene(14, 15));
    // Read after the scene has gone, so this shows that leaving put the pixels back.
    for (const PageRegion& region : regions) {
        EXPECT_TRUE(region.shown() == region.loaded()) << "the page is back as loaded";
    }

    // The way back goes through the map of the running game. startAt would create a new runner and
    // with it a fresh start.
    ASSERT_TRUE(enterFromMap());
    ASSERT_TRUE(skipToPlates());
    KXSkeletonAnimation* leg = bath()->getLeg();
    // The same texture object proves that the bath draws the page the drying step had painted; a
    // reloaded page would make the checks below pass for nothing.
    EXPECT_EQ(PageRegion::of(leg, "jsl").texture, page);
    // Released only after the comparison, as the address of a freed texture could be given to a
    // new one.
    page->release();
    for (const std::string& slot : {std::string("jsl"), std::string("jsr")}) {
        EXPECT_TRUE(PageRegion::of(leg, slot).isClear()) << slot << " wears no anklet";
    }
    for (int toe = 1; toe <= SpaSteps::TOE_COUNT; ++toe) {
        EXPECT_TRUE(PageRegion::of(leg, SpaSteps::leftToenail(toe)).isClear()) << toe;
        EXPECT_TRUE(PageRegion::of(leg, SpaSteps::rightToenail(toe)).isClear()) << toe;
    }
    EXPECT_TRUE(screenshot("bath_again"));
}

TEST_F(SpaDrying, TapsThatDeselectPutTheBarePicturesBackAndDoNotCount) {
    ASSERT_TRUE(reachMenu());
    ASSERT_TRUE(openCategory(1)) << "the polish";
    // The first tap puts the polish on and counts 1, the second takes it off and leaves the count
    // at 1.
    tapItem(2);
    tapItem(2);
    EXPECT_EQ(drying()->getNailCount(), 1)
        << "a deselecting tap clears the nails and does not count";
    // On, off and on again: the count goes to 2, stays there and ends at 3.
    tapItem(2);
    tapItem(2);
    tapItem(2);
    EXPECT_EQ(drying()->getNailCount(), 3) << "the same polish chosen again counts again";
    ASSERT_TRUE(openCategory(0)) << "the anklets";
    tapItem(1);
    tapItem(1);
    EXPECT_EQ(drying()->getAnkletCount(), 1);
    // Three polishes and a single anklet are not enough for the third star.
    EXPECT_EQ(drying()->getStarProgressBar()->getLitCount(), 2);
    EXPECT_TRUE(screenshot("drying_bare"));
}

} // namespace
