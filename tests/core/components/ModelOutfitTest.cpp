/*
 * Exercises the way from an outfit to what is drawn: changeDressUp records an item number in
 * outfit, sets the picture of each slot in slotInfos and has it written into the character's own
 * copy of a skeleton page. The tests read those maps, the skin name, screen pixels and texture
 * byte counts. Others go through the outfit file in the writable folder, saving it, damaging it,
 * or loading it after relaunch has emptied the engine and its caches. The character helper puts
 * each model into the running scene, so it can be drawn without more set-up.
 */
#include "core/components/Model.h"

#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PropertyList.h"
#include "platform/engine/Scene.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/skeleton/SkeletonData.h"
#include "tests/core/CorePackFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string PICTURES = "game/03_minigame/p001/";

class ModelOutfitTest : public CorePackFixture {
protected:
    // loadSaved decides whether the outfit file is read; with false a character starts from its
    // default outfit whatever has been saved. The x position lets several characters stand side by
    // side without covering each other.
    Model* character(const char* key, bool loadSaved, float x = 400) {
        Model* model = Model::create(nullptr, key, loadSaved);
        EXPECT_NE(model, nullptr) << key;
        if (model) {
            model->setPosition(x, 20);
            scene()->addChild(model);
        }
        return model;
    }

    // A slot without an entry gives an empty string, so a comparison with a path fails cleanly
    // where slotInfos.at would throw.
    static std::string shown(Model* model, const std::string& slot) {
        auto found = model->slotInfos.find(slot);
        return found == model->slotInfos.end() ? "" : found->second.texturePath;
    }

    static std::string skinOf(const KXSkeletonAnimation* skeleton) {
        const pl::Skin* skin = skeleton->getSkeleton().getSkin();
        return skin ? skin->getName() : "";
    }

    static std::string fileText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The game quits and starts again: nothing of the last run is left but the writable folder.
    void relaunch() {
        auto& director = pl::Director::getInstance();
        director.reset();
        // Skeleton data and textures sit in caches of their own, so these are emptied too; a hit
        // there would let the second run pass without loading anything from disk.
        KXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        pl::TextureCache::getInstance().removeAllTextures();
        // A new scene takes the place of the old one, so models and scene pointers from before the
        // call must not be used after it.
        director.runWithScene(pl::Scene::create());
        director.getRunningScene()->setContentSize(director.getWinSize());
    }

    // Bytes of the live textures that the texture cache does not hold: a character's own pages.
    static long long bytesOutsideTheCache() {
        // Both counters are made signed before the subtraction, so a difference below zero stays
        // negative instead of wrapping round to a huge number.
        return (long long)pl::Texture2D::getAliveBytes() -
               (long long)pl::TextureCache::getInstance().getTotalBytes();
    }

    static long long pageBytes(const std::string& page) {
        pl::Texture2D* texture = pl::TextureCache::getInstance().addImage(page);
        EXPECT_NE(texture, nullptr) << page;
        // Four bytes a pixel: a page of 1024 by 512 counts as 2,097,152 bytes. A page that does
        // not load counts as zero, after the failure has been reported.
        return texture ? 4LL * texture->getPixelsWide() * texture->getPixelsHigh() : 0;
    }

    pl::Scene* running() const { return pl::Director::getInstance().getRunningScene(); }

    // The screen colour at a point of the character's skeleton, posed in its setup pose.
    pl::Color4B colourAt(Model* model, const pl::Vec2& inSkeleton) {
        for (KXSkeletonAnimation* skeleton : {model->skeleton}) {
            // Stopping the animations and going back to the setup pose puts the bones in the same
            // place on each call, so two colours taken at one point differ through the clothes and
            // not through the sway of the idle animation.
            skeleton->stopAllAnimation();
            skeleton->setToSetupPose();
            skeleton->updateWorldTransform();
        }
        drawFrame();
        pl::Vec2 at = model->skeleton->convertToWorldSpace(inSkeleton);
        return screenPixel(int(at.x), int(at.y));
    }
};

// Inside the body slot's region, clear of its label.
const pl::Vec2 BODY(-30, 350);
// A point in the skeleton's own coordinates that the crown's picture covers; colourAt turns it
// into a screen position for the model at hand.
const pl::Vec2 CROWN(0, 700);

TEST_F(ModelOutfitTest, MascotWithoutOutfitFileWearsHairOneAndDressOne) {
    // Loading is asked for with nothing saved, which has to end in the default outfit of two
    // entries, hair 1 and dress 1. Falling back to the default must not create the file either.
    Model* posy = character("posy", true);
    EXPECT_EQ(posy->outfit.size(), 2u);
    EXPECT_EQ(posy->getCategorySelectedIndex("posy_hair"), 1);
    EXPECT_EQ(posy->getCategorySelectedIndex("posy_dress"), 1);
    EXPECT_EQ(skinOf(posy->skeleton), "posy01");
    EXPECT_EQ(shown(posy, "body"), PICTURES + "posy/dress/body/cloth001_body.png");
    EXPECT_FALSE(std::filesystem::exists(posy->outfitFilePath()))
        << "the default outfit is not written";
}

struct DefaultCase {
    const char* key;
    const char* category;
    int index;
};

// Each guest starts with a single entry, a dress number of its own. The two characters in the
// second loop have no default at all, so both outfit and slotInfos stay empty; the page-copying
// test further down relies on the same two.
TEST_F(ModelOutfitTest, GuestsWearTheirOwnDressAndPetsTheirOwnLook) {
    const DefaultCase cases[] = {{"wren", "guest_dress", 104},
                                 {"fguest_a", "guest_dress", 101},
                                 {"fguest_b", "guest_dress", 102},
                                 {"fguest_c", "guest_dress", 103}};
    for (const DefaultCase& c : cases) {
        Model* guest = character(c.key, true);
        EXPECT_EQ(guest->outfit.size(), 1u) << c.key;
        EXPECT_EQ(guest->getCategorySelectedIndex(c.category), c.index) << c.key;
        guest->removeFromParent();
    }
    for (const char* key : {"mguest_a", "sheep"}) {
        Model* plain = character(key, true);
        EXPECT_TRUE(plain->outfit.empty()) << key;
        EXPECT_TRUE(plain->slotInfos.empty()) << key;
        plain->removeFromParent();
    }
}

TEST_F(ModelOutfitTest, ItemGoesOnItsSlotsAndShowsOnScreen) {
    Model* posy = character("posy", false);
    // Taken before the crown goes on and in the same setup pose, as the reference for the colour
    // compared at the end.
    pl::Color4B bare = colourAt(posy, CROWN);
    posy->changeDressUp("common_crown", 5, false);
    // This refers into slotInfos, which a change of hair skin rebuilds, so it may be read only
    // while the hair stays as it is.
    const SlotInfo& crown = posy->slotInfos.at("crown");
    EXPECT_EQ(crown.texturePath, PICTURES + "common/crown/crown005_crown.png");
    EXPECT_EQ(crown.dressKey, "common_crown");
    EXPECT_EQ(crown.attachmentName, "posy/crown/clothes000");
    EXPECT_TRUE(crown.useAttachmentTexture);
    EXPECT_FALSE(crown.isFallback);
    EXPECT_EQ(posy->lastChangedCategory, "common_crown");
    pl::Color4B worn = colourAt(posy, CROWN);
    EXPECT_FALSE(colorNear(worn, bare, 8)) << "the crown shows";
    screenshot("model_posy_crown_5");
}

// The two dress categories exclude each other in both directions: putting on either erases the
// other's entry from outfit, not just its pictures. The body goes from the default posy dress 1 to
// common dress 3 and then to posy dress 2.
TEST_F(ModelOutfitTest, ItemTakesOffTheCategoriesItExcludes) {
    Model* posy = character("posy", false);
    posy->changeDressUp("common_dress", 3, false);
    EXPECT_EQ(posy->outfit.count("posy_dress"), 0u);
    EXPECT_EQ(posy->getCategorySelectedIndex("common_dress"), 3);
    EXPECT_EQ(shown(posy, "body"), PICTURES + "common/dress/body/cloth003_body.png");
    // A slot of the mascot's dress that the common dress does not name shows its bare look.
    EXPECT_EQ(shown(posy, "bozi"), PICTURES + "posy/dress/bozi/clothes000.png");
    EXPECT_TRUE(posy->slotInfos.at("bozi").isFallback);

    posy->changeDressUp("posy_dress", 2, false);
    EXPECT_EQ(posy->outfit.count("common_dress"), 0u);
    EXPECT_EQ(shown(posy, "body"), PICTURES + "posy/dress/body/cloth002_body.png");
}

TEST_F(ModelOutfitTest, TakingAnItemOffShowsTheDefaultAndKeepsZeroUntilAsked) {
    Model* posy = character("posy", false);
    posy->changeDressUp("common_crown", 5, false);
    posy->changeDressUp("common_crown", 0, false);
    EXPECT_EQ(shown(posy, "crown"), PICTURES + "common/crown/clothes000.png");
    EXPECT_TRUE(posy->slotInfos.at("crown").isFallback);
    ASSERT_EQ(posy->outfit.count("common_crown"), 1u);
    EXPECT_EQ(posy->outfit.at("common_crown").asInt(), 0);
    // This getter also changes the outfit: it returns 0 and erases the entry on the way. The two
    // checks on the stored zero therefore have to come before it.
    EXPECT_EQ(posy->getCategorySelectedIndex("common_crown"), 0);
    EXPECT_EQ(posy->outfit.count("common_crown"), 0u) << "asking drops an entry below 1";
}

TEST_F(ModelOutfitTest, DressIsNeverTakenOff) {
    Model* posy = character("posy", false);
    pl::ValueMap before = posy->outfit;
    // Zero and a negative number both ask for the dress to come off, and both are refused whole:
    // the map, the picture and the file stay untouched although saving is switched on.
    posy->changeDressUp("common_dress", 0, true);
    posy->changeDressUp("posy_dress", -1, true);
    EXPECT_EQ(posy->outfit, before);
    EXPECT_EQ(shown(posy, "body"), PICTURES + "posy/dress/body/cloth001_body.png");
    EXPECT_FALSE(std::filesystem::exists(posy->outfitFilePath()));
}

TEST_F(ModelOutfitTest, ItemWithoutPictureShowsTheCategoryDefault) {
    Model* posy = character("posy", false);
    // Number 99 has no picture, so the slot gets the category's clothes000 and is marked as a
    // fallback, the same look as after taking the crown off.
    posy->changeDressUp("common_crown", 99, false);
    EXPECT_EQ(shown(posy, "crown"), PICTURES + "common/crown/clothes000.png");
    EXPECT_TRUE(posy->slotInfos.at("crown").isFallback);
}

TEST_F(ModelOutfitTest, NewHairSkinPutsEveryOtherCategoryOnAgain) {
    Model* posy = character("posy", false);
    posy->changeDressUp("common_crown", 5, false);
    // The made-up slot is a tracer: no category fills it, so it lasts just as long as slotInfos is
    // not rebuilt. Hair 1 is already worn and leaves it alone. Hair 7 switches to skin posy07,
    // which empties the map and puts crown 5 and dress 1 back on, but not the tracer.
    posy->slotInfos["marker"] = SlotInfo();
    posy->changeDressUp("posy_hair", 1, false);
    EXPECT_EQ(posy->slotInfos.count("marker"), 1u) << "the same hair does not reload the skin";

    posy->changeDressUp("posy_hair", 7, false);
    EXPECT_EQ(skinOf(posy->skeleton), "posy07");
    EXPECT_EQ(posy->slotInfos.count("marker"), 0u);
    EXPECT_EQ(shown(posy, "crown"), PICTURES + "common/crown/crown005_crown.png");
    EXPECT_EQ(shown(posy, "body"), PICTURES + "posy/dress/body/cloth001_body.png");
    EXPECT_EQ(posy->getCategorySelectedIndex("posy_hair"), 7);
    EXPECT_EQ(posy->lastChangedCategory, "posy_hair");
}

// A known category is recorded in outfit even when the fox has none of its slots, so crown 2 can
// be read back. A category missing from the table is logged and leaves no entry.
TEST_F(ModelOutfitTest, PetWithoutTheSlotsIsLeftAsItWas) {
    expectLog("dressRow: no dress category no_such_category");
    Model* pet = character("fox", false);
    pet->changeDressUp("common_crown", 2, false);
    EXPECT_EQ(pet->getCategorySelectedIndex("common_crown"), 2);
    pet->changeDressUp("no_such_category", 1, false);
    EXPECT_EQ(pet->outfit.count("no_such_category"), 0u);
}

TEST_F(ModelOutfitTest, DressingOneCharacterNeverChangesAnother) {
    Model* first = character("fguest_a", false, 300);
    Model* second = character("fguest_b", false, 700);
    // This skeleton belongs to no Model and draws from the shared pages. Its colour at BODY would
    // change if a dress were written into a shared page instead of a character's copy.
    KXSkeletonAnimation* shared =
        KXSkeletonAnimation::createWithFile("game/skeleton/p003/fguest/fguest", 1);
    ASSERT_NE(shared, nullptr);
    shared->setPosition(1100, 20);
    shared->setSkin("fguestc");
    scene()->addChild(shared);
    drawFrame();
    // Unlike colourAt this neither poses nor draws; it reads the last frame drawn, so a drawFrame
    // or a colourAt call has to come first.
    auto sharedBody = [&] {
        pl::Vec2 at = shared->convertToWorldSpace(BODY);
        return screenPixel(int(at.x), int(at.y));
    };
    pl::Color4B undressed = sharedBody();
    pl::Color4B firstDress = colourAt(first, BODY);
    pl::Color4B secondDress = colourAt(second, BODY);
    EXPECT_FALSE(colorNear(firstDress, secondDress, 8)) << "dresses 101 and 102 differ";
    EXPECT_FALSE(colorNear(firstDress, undressed, 8));
    EXPECT_TRUE(colorNear(sharedBody(), undressed, 1)) << "the shared pages stay as they were";
    screenshot("model_guests_dressed_apart");

    second->changeDressUp("guest_dress", 101, false);
    // The limit is 1 where two colours should be the same and 8 where they should differ, so small
    // rounding passes for equal but cannot pass for another dress.
    EXPECT_TRUE(colorNear(colourAt(second, BODY), firstDress, 1));
    // By now both guests wear dress 101, so a page shared between them would go unnoticed; moving
    // the second one on to dress 4 would then show on the first.
    second->changeDressUp("guest_dress", 4, false);
    EXPECT_TRUE(colorNear(colourAt(first, BODY), firstDress, 1)) << "the first keeps its dress";
    EXPECT_TRUE(colorNear(sharedBody(), undressed, 1));
}

TEST_F(ModelOutfitTest, CharacterNeverDressedDrawsTheSharedPagesAndCopiesNone) {
    // Only the rise above this baseline counts. Pages loaded through the texture cache are in both
    // counters and cancel out, whereas a private copy would remain in the difference.
    long long before = bytesOutsideTheCache();
    for (const char* key : {"mguest_a", "sheep"}) {
        Model* plain = character(key, true);
        ASSERT_NE(plain, nullptr);
        drawFrame();
        EXPECT_EQ(bytesOutsideTheCache(), before) << key;
    }
}

TEST_F(ModelOutfitTest, DressedCharacterCopiesOnlyThePageItWritesInto) {
    const std::string pages = "game/skeleton/p003/fguest/";
    // The page size is taken before the baseline, and the page it loads goes into the cache, so it
    // does not add to the bytes measured below.
    const long long dressPage = pageBytes(pages + "fguest.png");
    long long before = bytesOutsideTheCache();
    Model* guest = character("fguest_a", false);
    ASSERT_NE(guest, nullptr);
    // If the dress page were 1024 by 1024, this would be 4,194,304 bytes. Changing to dress 102
    // reuses the copy and leaves the figure as it is; a second dressed guest makes it 8,388,608.
    long long copied = bytesOutsideTheCache() - before;
    EXPECT_EQ(copied, dressPage) << "only the page the dress lies on";

    guest->changeDressUp("guest_dress", 102, false);
    EXPECT_EQ(bytesOutsideTheCache() - before, copied) << "a page is copied once";
    Model* other = character("fguest_b", false, 800);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(bytesOutsideTheCache() - before, 2 * copied) << "each dressed character its own";
}

TEST_F(ModelOutfitTest, SavedOutfitIsWornAgainAfterARelaunch) {
    Model* posy = character("posy", true);
    // Only the crown changes here, yet the save writes the whole outfit, which is why the default
    // hair and dress are looked for in the text as well.
    posy->changeDressUp("common_crown", 5, true);
    std::string path = posy->outfitFilePath();
    std::string text = fileText(path);
    EXPECT_NE(text.find("<key>common_crown</key>"), std::string::npos) << text;
    EXPECT_NE(text.find("<integer>5</integer>"), std::string::npos) << text;
    EXPECT_NE(text.find("<key>posy_hair</key>"), std::string::npos) << "defaults included";
    EXPECT_NE(text.find("<key>posy_dress</key>"), std::string::npos);
    EXPECT_NE(text.find("<!DOCTYPE plist"), std::string::npos);

    relaunch();
    Model* again = Model::create(nullptr, "posy", true);
    ASSERT_NE(again, nullptr);
    again->setPosition(400, 20);
    // The model goes into running() because the scene posy stood in went away with the relaunch.
    running()->addChild(again);
    EXPECT_EQ(again->getCategorySelectedIndex("common_crown"), 5);
    EXPECT_EQ(again->getCategorySelectedIndex("posy_hair"), 1);
    EXPECT_EQ(shown(again, "crown"), PICTURES + "common/crown/crown005_crown.png");
    screenshot("model_posy_after_relaunch");

    Model* fresh = Model::create(nullptr, "posy", false);
    EXPECT_EQ(fresh->outfit.count("common_crown"), 0u) << "the file is ignored without the flag";
}

TEST_F(ModelOutfitTest, SavingReplacesTheWholeFileAndLeavesNothingElse) {
    Model* guest = character("fguest_c", true);
    guest->changeDressUp("common_mask", 3, true);
    // The mask is saved as 3 and then as 0, so a stale 3 surviving in the file would make the
    // comparison below fail. Comparing the whole map catches entries left over as well as entries
    // lost.
    guest->changeDressUp("common_mask", 0, true);
    guest->changeDressUp("guest_crown", 2, true);
    pl::Value saved = pl::PropertyList::readFile(guest->outfitFilePath());
    EXPECT_EQ(saved.asValueMap(), guest->outfit);
    // Any extra name in the folder fails, so a temporary file that a save did not clear up would
    // be noticed here.
    for (const auto& entry :
         std::filesystem::directory_iterator(pl::FileUtils::getInstance().getWritablePath())) {
        std::string name = entry.path().filename();
        EXPECT_TRUE(name == "dress_fguest_c.plist" || name == "UserDefault.xml")
            << name << " left behind";
    }
}

TEST_F(ModelOutfitTest, DamagedOutfitFileGivesTheDefaultOutfit) {
    expectLog("dress_posy.plist, default outfit instead");
    expectLog("malformed property list: Error=XML_ERROR_PARSING_TEXT ErrorID=8 (");
    expectLog("dress_posy.plist");
    // Three kinds of damage: XML cut off inside a key, a well-formed list whose root is an array
    // where a dictionary is needed, and an empty file.
    const char* damaged[] = {"<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>common",
                             "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", ""};
    for (const char* text : damaged) {
        std::string path = pl::FileUtils::getInstance().getWritablePath() + "dress_posy.plist";
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the character is made.
        std::ofstream(path) << text;
        // The log is emptied each round; otherwise the message from the first text would satisfy
        // the check for the second and third.
        pl::LogCapture::clear();
        Model* posy = character("posy", true);
        ASSERT_NE(posy, nullptr);
        EXPECT_EQ(posy->outfit.size(), 2u) << text;
        EXPECT_EQ(posy->getCategorySelectedIndex("posy_dress"), 1) << text;
        bool logged = false;
        for (const pl::LogEntry& line : pl::LogCapture::entries()) {
            logged = logged || line.text.find("damaged outfit file") != std::string::npos;
        }
        EXPECT_TRUE(logged) << text;
        posy->removeFromParent();
    }
}

TEST_F(ModelOutfitTest, UnknownCategoryInTheFileIsSkipped) {
    expectLog("dressRow: no dress category made_up");
    std::string path = pl::FileUtils::getInstance().getWritablePath() + "dress_posy.plist";
    // Just the unknown entry is dropped and the ones around it still count: hair 3 gives skin
    // posy03 and the wings stay at 4.
    pl::ValueMap outfit{
        {"posy_hair", pl::Value(3)}, {"made_up", pl::Value(2)}, {"common_wings", pl::Value(4)}};
    ASSERT_TRUE(pl::PropertyList::writeFile(pl::Value(outfit), path));
    Model* posy = character("posy", true);
    EXPECT_EQ(posy->getCategorySelectedIndex("common_wings"), 4);
    EXPECT_EQ(skinOf(posy->skeleton), "posy03");
    EXPECT_EQ(posy->outfit.count("made_up"), 0u);
}

} // namespace
