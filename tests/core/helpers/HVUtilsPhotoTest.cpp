/*
 * Checks how HVUtils chooses the path of the temporary photo and passes a rendered picture on to
 * the album. The Java side is the in-process one: a test sets its answer for the temporary folder,
 * calls the helper, then reads the recorded calls. The written file is loaded back from disk, so
 * the test covers the pixels as well as the requests.
 */
#include "core/helpers/HVUtils.h"
#include "framework/utils/KXJavaActions.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Image.h"
#include "platform/render/RenderTexture.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/helpers/HVUtilsFixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const int ADD_TO_ALBUM_ACTION = 17;
const int ALBUM_DONE_ACTION = 34;

class Photo : public HVUtilsFixture {
protected:
    void SetUp() override {
        HVUtilsFixture::SetUp();
        // Kept apart from the writable path, so a photo put in the wrong folder can be told from a
        // right one.
        temporary = writableFolder() + "device-temp/";
        fs::create_directories(temporary);
    }

    // A render texture of 4 x 2 pixels, opaque red.
    static pl::RenderTexture* redPicture() {
        pl::RenderTexture* render = pl::RenderTexture::create(4, 2);
        // The clear then takes effect at once; these tests draw no frame that would run a queue.
        render->setUseRenderQueue(false);
        render->clear(1, 0, 0, 1);
        return render;
    }

    // Keeps the order of the calls and drops others, such as the question for the temporary
    // folder.
    std::vector<pl::JavaCall> albumCalls() {
        std::vector<pl::JavaCall> found;
        for (const pl::JavaCall& call : java().calls()) {
            if (call.code == ADD_TO_ALBUM_ACTION || call.code == ALBUM_DONE_ACTION) {
                found.push_back(call);
            }
        }
        return found;
    }

    std::string temporary;
};

TEST_F(Photo, TheTemporaryPhotoLivesInTheFolderTheJavaSideNames) {
    java().setAnswer(KXJavaAction::TEMPORARY_FOLDER, temporary);
    EXPECT_EQ(HVUtils::getTempPhotoPath(), temporary + "temp_photo.png");
    // The folder is asked for on every call, so the new answer counts at once. A missing slash at
    // its end is added.
    java().setAnswer(KXJavaAction::TEMPORARY_FOLDER, writableFolder() + "no-slash");
    EXPECT_EQ(HVUtils::getTempPhotoPath(), writableFolder() + "no-slash/temp_photo.png");
}

TEST_F(Photo, WithoutAFolderNamedTheTemporaryPhotoGoesToTheWritableFolder) {
    expectLog("no temporary folder named");
    EXPECT_EQ(HVUtils::getTempPhotoPath(),
              pl::FileUtils::getInstance().getWritablePath() + "temp_photo.png");
}

TEST_F(Photo, TheAlbumPhotoIsWrittenAsTheTemporaryPhotoAndHandedToTheAlbum) {
    java().setAnswer(KXJavaAction::TEMPORARY_FOLDER, temporary);
    ASSERT_TRUE(HVUtils::saveRenderPhotoToAlbum(redPicture()));
    std::string path = temporary + "temp_photo.png";
    auto* written = new pl::Image();
    ASSERT_TRUE(written->initWithImageFile(path, false));
    EXPECT_EQ(written->getWidth(), 4);
    EXPECT_EQ(written->getHeight(), 2);
    // The last pixel of the 4 x 2 picture.
    EXPECT_EQ(written->getPixel(3, 1), pl::Color4B(255, 0, 0, 255));
    written->release();
    EXPECT_FALSE(fs::exists(pl::FileUtils::getInstance().getWritablePath() + "temp_photo.png"));
    // The path has to reach the album before the closing call.
    EXPECT_EQ(albumCalls(), (std::vector<pl::JavaCall>{voidCall(ADD_TO_ALBUM_ACTION, path),
                                                       voidCall(ALBUM_DONE_ACTION, "")}));
}

TEST_F(Photo, APhotoThatCannotBeWrittenAsksNothingOfTheAlbum) {
    // Nobody creates this folder, so the write fails and the helper must stop before it calls the
    // album.
    java().setAnswer(KXJavaAction::TEMPORARY_FOLDER, writableFolder() + "missing/folder/");
    expectLog("cannot write");
    EXPECT_FALSE(HVUtils::saveRenderPhotoToAlbum(redPicture()));
    EXPECT_FALSE(HVUtils::saveRenderPhotoToAlbum(nullptr));
    EXPECT_TRUE(albumCalls().empty());
}

} // namespace
