/*
 * Tests how DataManager saves, numbers, lists and moves photos, with real image files in the
 * writable folder. A save takes the last screenshot held by KXUtils and an icon texture, writes
 * alter_N.jpg and alter_N_icon.png, and adds the name to the recent list. From there a photo can
 * move into one of five album slots. The save is throttled by the clock, so the tests advance the
 * clock before they expect a save to succeed.
 */
#include "core/progress/DataManager.h"

#include "framework/utils/KXUtils.h"
#include "platform/base/Clock.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/Image.h"
#include "platform/render/Layer.h"
#include "platform/render/RenderTexture.h"
#include "tests/support/render/RenderFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Saves real files: a screenshot of a blue screen and a red icon from a render texture.
class Photos : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene()->addChild(pl::LayerColor::create(pl::Color4B(0, 0, 255, 255)));
        icon = pl::RenderTexture::create(8, 8);
        // The fixture keeps the icon across frames, so it holds its own reference until TearDown.
        icon->retain();
        // Without the render queue the clear and the icon's saving take effect at once, and most
        // tests need no drawn frame.
        icon->setUseRenderQueue(false);
        icon->clear(1, 0, 0, 1);
    }
    void TearDown() override {
        pl::releaseAndClear(icon);
        // The last screenshot is shared state of KXUtils and would otherwise be there for the next
        // test.
        KXUtils::releaseLastScreenShot();
        RenderFixture::TearDown();
    }

    bool saveAfter(int milliseconds) {
        // The clock counts microseconds; the value is widened before the multiplication so that a
        // long wait does not overflow an int.
        pl::Clock::advance(std::int64_t(milliseconds) * 1000);
        KXUtils::captureScreen(scene(), false);
        return DataManager::savePhotoToAlter(icon);
    }
    // One millisecond past the 2500 ms during which a further save is refused.
    bool saveLater() { return saveAfter(2501); }

    std::string writable(const std::string& name) const {
        return pl::FileUtils::getInstance().getWritablePath() + name;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(writable(name)); }
    pl::Color4B pixelOf(const std::string& name) const {
        pl::Image image;
        EXPECT_TRUE(image.initWithImageFile(writable(name), false)) << name;
        return image.getPixel(1, 1);
    }

    pl::RenderTexture* icon = nullptr;
};

TEST_F(Photos, SavedPhotoWritesTheScreenshotAndTheIcon) {
    ASSERT_TRUE(saveLater());
    EXPECT_EQ(DataManager::getPhotos(false), Names{"alter_1.jpg"});
    // JPEG is lossy, so the blue may be off by up to 8; the PNG icon below gets the default
    // tolerance.
    EXPECT_TRUE(colorNear(pixelOf("alter_1.jpg"), pl::Color4B(0, 0, 255, 255), 8));
    EXPECT_TRUE(colorNear(pixelOf("alter_1_icon.png"), pl::Color4B(255, 0, 0, 255)));
    // Reading the store again from disk shows that the list was written, not just held in memory.
    pl::UserDefault::getInstance().reload();
    EXPECT_EQ(DataManager::getPhotos(false), Names{"alter_1.jpg"});
}

TEST_F(Photos, PhotoIsListedOnceTheRendererHasWrittenItsIcon) {
    // With the queue on, the icon is written only when a frame is drawn. The screenshot is on disk
    // before that, but the name must not be listed while its icon is missing.
    icon->setUseRenderQueue(true);
    ASSERT_TRUE(saveLater());
    EXPECT_TRUE(exists("alter_1.jpg"));
    EXPECT_TRUE(DataManager::getPhotos(false).empty());
    drawFrame();
    EXPECT_TRUE(exists("alter_1_icon.png"));
    EXPECT_EQ(DataManager::getPhotos(false), Names{"alter_1.jpg"});
}

TEST_F(Photos, SecondPhotoWithin2500MsIsRefused) {
    ASSERT_TRUE(saveLater());
    EXPECT_FALSE(saveAfter(2500));
    // 2500 + 1 = 2501 ms after the first save. A save refused by the throttle does not restart the
    // wait, or this one would fail too.
    EXPECT_TRUE(saveAfter(1));
    EXPECT_EQ(DataManager::getPhotos(false), (Names{"alter_1.jpg", "alter_2.jpg"}));
}

TEST_F(Photos, NewPhotoTakesTheSmallestFreeNumber) {
    // With 2 and 5 taken, the free numbers are used in the order 1, 3. New names go to the end, so
    // the list is ordered by age and not by number.
    DataManager::saveVectorValue({"alter_2.jpg", "alter_5.jpg"}, "alter");
    ASSERT_TRUE(saveLater());
    ASSERT_TRUE(saveLater());
    EXPECT_EQ(DataManager::getPhotos(false),
              (Names{"alter_2.jpg", "alter_5.jpg", "alter_1.jpg", "alter_3.jpg"}));
}

TEST_F(Photos, SixthPhotoReplacesTheOldest) {
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(saveLater());
    }
    // Leaves 1, 3, 4, 5. The next save fills the gap with number 2 and puts it last, which makes
    // the list full again.
    DataManager::removePhoto("alter_2.jpg", false);
    ASSERT_TRUE(saveLater());
    EXPECT_EQ(DataManager::getPhotos(false),
              (Names{"alter_1.jpg", "alter_3.jpg", "alter_4.jpg", "alter_5.jpg", "alter_2.jpg"}));
    // The list is full, so its front entry alter_1.jpg goes, and the number it frees is taken by
    // the new photo at the end.
    ASSERT_TRUE(saveLater());
    EXPECT_EQ(DataManager::getPhotos(false),
              (Names{"alter_3.jpg", "alter_4.jpg", "alter_5.jpg", "alter_2.jpg", "alter_1.jpg"}));
}

TEST_F(Photos, PhotoWithoutScreenshotIsNotListed) {
    expectLog("saveLastScreenShot: no last screenshot");
    expectLog("savePhotoToAlter: alter_1.jpg was not written");
    // Gets past the throttle first, so the missing screenshot is the reason for the refusal.
    pl::Clock::advance(2501 * 1000);
    KXUtils::releaseLastScreenShot();
    EXPECT_FALSE(DataManager::savePhotoToAlter(icon));
    EXPECT_TRUE(DataManager::getPhotos(false).empty());
    EXPECT_FALSE(saveAfter(0)) << "the refused save still counts for the throttle";
    EXPECT_TRUE(saveLater());
    EXPECT_FALSE(DataManager::savePhotoToAlter(nullptr));
}

TEST_F(Photos, RecentPhotoMovesIntoAnAlbumSlotWithItsIcon) {
    ASSERT_TRUE(saveLater());
    ASSERT_TRUE(saveLater());
    DataManager::setAlterAsAlbum("alter_1.jpg", 3);
    // Slots count from 1, so slot 3 is the third entry; "0" marks an empty slot.
    EXPECT_EQ(DataManager::getPhotos(true), (Names{"0", "0", "album_3.jpg", "0", "0"}));
    EXPECT_EQ(DataManager::getPhotos(false), Names{"alter_2.jpg"});
    EXPECT_TRUE(exists("album_3.jpg"));
    EXPECT_TRUE(exists("album_3_icon.png"));
    EXPECT_FALSE(exists("alter_1.jpg"));
    EXPECT_FALSE(exists("alter_1_icon.png"));

    DataManager::removePhoto("album_3.jpg", true);
    // Removing from the album puts "0" back in the slot, where removing a recent photo takes its
    // entry out of the list.
    EXPECT_EQ(DataManager::getPhotos(true), (Names{"0", "0", "0", "0", "0"}));
    EXPECT_TRUE(exists("album_3.jpg")) << "files stay";
}

TEST_F(Photos, AlbumMovesOnlyRecentPhotosIntoExistingSlots) {
    expectLog("setAlterAsAlbum: ../alter_1.jpg is no recent photo");
    expectLog("setAlterAsAlbum: alter_4.jpg is no recent photo");
    ASSERT_TRUE(saveLater());
    // The numbers just outside the slots 1 to 5.
    for (int slot : {0, 6}) {
        DataManager::setAlterAsAlbum("alter_1.jpg", slot);
    }
    // The name must equal a listed one; a path that leads to a file is not enough.
    DataManager::setAlterAsAlbum("../alter_1.jpg", 1);
    DataManager::setAlterAsAlbum("alter_4.jpg", 1);
    EXPECT_EQ(DataManager::getPhotos(true), (Names{"0", "0", "0", "0", "0"}));
    EXPECT_EQ(DataManager::getPhotos(false), Names{"alter_1.jpg"});
    EXPECT_TRUE(exists("alter_1.jpg"));

    // Three entries instead of five: neither a move nor a removal may change or repair such a
    // list.
    DataManager::saveVectorValue({"0", "0", "0"}, "album");
    DataManager::setAlterAsAlbum("alter_1.jpg", 1);
    DataManager::removePhoto("0", true);
    EXPECT_EQ(DataManager::getPhotos(true), (Names{"0", "0", "0"})) << "a damaged album stays";
    EXPECT_TRUE(exists("alter_1.jpg"));
}

TEST_F(Photos, RecentPhotoWhoseFileIsGoneStaysListed) {
    expectLog("album_2.jpg: No such file or directory");
    ASSERT_TRUE(saveLater());
    std::filesystem::remove(writable("alter_1.jpg"));
    // The file move fails, so both lists must stay as they were: no slot may name a photo that
    // never arrived.
    DataManager::setAlterAsAlbum("alter_1.jpg", 2);
    EXPECT_EQ(DataManager::getPhotos(true), (Names{"0", "0", "0", "0", "0"}));
    EXPECT_EQ(DataManager::getPhotos(false), Names{"alter_1.jpg"});
}

} // namespace
