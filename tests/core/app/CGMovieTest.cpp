#include "core/app/CGMovie.h"

#include "core/flow/Loading.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/TextureCache.h"
#include "tests/core/flow/LoadingFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int PLAY_VIDEO = 90;

// The movie as the app packages it (the Java side plays it; its bytes are not looked at here).
class CGMovieTest : public LoadingFixture {
protected:
    void SetUp() override {
        LoadingFixture::SetUp();
        std::filesystem::create_directories(writableFolder() + "movie");
        std::ofstream(writableFolder() + "movie/cg.mp4") << "movie";
        pl::FileUtils::getInstance().addSearchPath(writableFolder());
        StandInScenes::registerWhereMissing(GameNumber(1));
    }

    // The movie scene running, and what it asked the Java side to play.
    std::string playMovie() {
        pl::Director::getInstance().replaceScene(CGMovie::createScene());
        step();
        for (const pl::JavaCall& call : java.calls()) {
            if (call.code == PLAY_VIDEO) {
                return call.text;
            }
        }
        return "";
    }
    static std::string fullPath(const char* file) {
        return pl::FileUtils::getInstance().fullPathForFilename(file);
    }
};

TEST_F(CGMovieTest, FirstRunPlaysTheMovieWithoutASkipButton) {
    EXPECT_EQ(playMovie(), fullPath(CGMovie::MOVIE_FILE) + "||0,0,0,0|0,0,0,0");
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(CGMovieTest, LaterRunsShowTheSkipButtonAtTheTopRight) {
    pl::UserDefault::getInstance().setBoolForKey("isFirstRunAfterInstall", false);
    // "button/next.png" is 100 x 100: 20 in from the right and from the top.
    EXPECT_EQ(playMovie(), fullPath(CGMovie::MOVIE_FILE) + "|" + fullPath(CGMovie::SKIP_IMAGE) +
                               "|1243,20,100,100|0,0,0,0");
}

// Finished, skipped or failed: the mascot's dress-up comes next.
TEST_F(CGMovieTest, WhateverThePlayerAnswersTheDressUpComesNext) {
    for (const char* answer : {"finished", "skipped", "failed"}) {
        SCOPED_TRACE(answer);
        ASSERT_FALSE(playMovie().empty());
        java.answer(0, answer, PLAY_VIDEO);
        step(2);
        ASSERT_TRUE(runUntilLoadingRuns());
        EXPECT_EQ(runningLoading()->getNextNumber(), GameNumber(1));
        while (Loading::s_isLoading) {
            // The dress-up's preloads and picture decodes run on worker threads in real time; the
            // loading would give up on them after ten stepped seconds.
            KXLayerJsonPreload::waitForWorkers();
            pl::TextureCache::getInstance().waitForAsyncDecodes();
            step();
        }
        run(1);
        java.clearCalls();
    }
}

TEST_F(CGMovieTest, WithoutTheMovieTheDressUpComesAtOnce) {
    expectLog("playCGMovie: no movie movie/cg.mp4; going on without it");
    std::filesystem::remove(writableFolder() + "movie/cg.mp4");
    EXPECT_EQ(playMovie(), "");
    EXPECT_TRUE(Loading::s_isLoading);
    ASSERT_TRUE(runUntilLoadingRuns());
    EXPECT_EQ(runningLoading()->getNextNumber(), GameNumber(1));
}

} // namespace
