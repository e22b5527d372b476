#include "core/flow/GameNumber.h"
#include "core/flow/PLoader.h"
#include "framework/utils/KXUtils.h"
#include "host/program/Script.h"
#include "host/program/ScriptPlayer.h"
#include "host/runner/GameRunner.h"
#include "platform/engine/UserDefault.h"
#include "tests/game/LaunchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The whole game in one run, as a child plays it on a fresh install: the road to the main map
// (host/walks/map.walk), then every activity that has a walk of its own in host/walks (a walk
// that includes map.walk and taps its room), one after the other from its room to its star
// dialog and back to the map, then the achievements room. The saved progress is checked against
// what the activities and the map grant, then the app is started again on the same folder and
// must find it all. Screenshots of every walk go to <build>/play_through/.
namespace {

namespace fs = std::filesystem;

const fs::path WALKS = fs::path(GAME_SOURCE_DIR) / "host" / "walks";
const char* const MEDALS[] = {"hair", "crown", "dress", "photo", "star"};

pl::UserDefault& store() {
    return pl::UserDefault::getInstance();
}

std::string finishKey(int room) {
    char key[32];
    std::snprintf(key, sizeof key, "p%03i_finish_times", room);
    return key;
}

// An activity's walk: its own steps, played on the map the road left, and the room it taps.
struct ActivityWalk {
    std::string name;
    Script script;
    int room = 0;
};

// The room of the walk's first tap on a room layer ("p006"), 0 when it taps none.
int roomTapped(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& step : steps) {
        int room = 0;
        char extra = 0;
        if (step.kind == ScriptStep::Kind::Tap &&
            std::sscanf(step.from.node.c_str(), "p%3d%c", &room, &extra) == 1 && room >= 1 &&
            room <= 11) {
            return room;
        }
    }
    return 0;
}

// The walks of host/walks that start on the map, by file name.
std::vector<ActivityWalk> activityWalks() {
    std::vector<ActivityWalk> walks;
    for (const fs::directory_entry& entry : fs::directory_iterator(WALKS)) {
        ActivityWalk walk;
        walk.name = entry.path().stem().string();
        if (entry.path().extension() != ".walk" || !walk.script.load(entry.path().string())) {
            continue;
        }
        const std::vector<ScriptStep>& steps = walk.script.steps();
        bool fromMap = std::any_of(steps.begin(), steps.end(), [](const ScriptStep& step) {
            return fs::path(step.file).filename() == "map.walk";
        });
        walk.room = roomTapped(walk.script.ownSteps());
        if (fromMap && walk.room != 0) {
            walks.push_back(std::move(walk));
        }
    }
    std::sort(walks.begin(), walks.end(),
              [](const ActivityWalk& a, const ActivityWalk& b) { return a.name < b.name; });
    return walks;
}

// The saved progress, as the store holds it.
std::map<std::string, std::string> savedProgress() {
    std::vector<std::string> keys = {"total_stars",  "gift_last_days", "gift_last_date",
                                     "getted_items", "waitget_items",  "skip_times"};
    for (const char* medal : MEDALS) {
        keys.push_back(std::string("achievement_") + medal + "_finish");
        keys.push_back(std::string("achievement_") + medal + "_receive");
    }
    for (int room = 1; room <= 11; ++room) {
        keys.push_back(finishKey(room));
    }
    std::map<std::string, std::string> progress;
    for (const std::string& key : keys) {
        progress[key] = store().hasKey(key) ? store().getStringForKey(key) : "(none)";
    }
    return progress;
}

class PlayThrough : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        screens = fs::path(GAME_BINARY_DIR) / "play_through";
    }

    bool play(const std::vector<ScriptStep>& steps) {
        ScriptPlayer player(*game, screens.string());
        bool passed = player.play(steps);
        EXPECT_TRUE(passed) << player.failure();
        return passed;
    }

    bool playRoad() {
        Script road;
        EXPECT_TRUE(road.load((WALKS / "map.walk").string())) << road.error();
        return play(road.steps());
    }

    // Back on the map after an activity: the stars have flown in; a new-medal prompt, when
    // one comes, is closed so that the next room can be tapped.
    void settleOnTheMap() {
        game->wait(6);
        if (game->findNode("cancel") && game->findNode("yes")) {
            game->tap("cancel");
            game->wait(1);
        }
    }

    void playActivity(const ActivityWalk& walk) {
        SCOPED_TRACE(walk.name);
        if (!PLoader::getLoader(GameNumber(walk.room))) {
            ADD_FAILURE() << walk.name << " taps room " << walk.room << ", which has no scene";
            return;
        }
        int starsBefore = store().getIntegerForKey("total_stars");
        int finishesBefore = store().getIntegerForKey(finishKey(walk.room));
        double started = game->seconds();
        ASSERT_TRUE(play(walk.script.ownSteps()));
        ASSERT_TRUE(game->waitForScene(14, 20)) << "the walk ends on its way back to the map";
        settleOnTheMap();
        int granted = store().getIntegerForKey("total_stars") - starsBefore;
        EXPECT_GE(granted, 1) << "the star dialog grants one to three stars";
        EXPECT_LE(granted, 3);
        EXPECT_EQ(store().getIntegerForKey(finishKey(walk.room)), finishesBefore + 1);
        EXPECT_TRUE(game->heardSound("Common:004", started)) << "the stars fly into the bar";
        EXPECT_TRUE(game->screenshot((screens / (walk.name + "_stars_on_map.png")).string()));
        starsGranted += granted;
        ++activitiesPlayed;
    }

    // The achievements room from its room on the map, until every finished medal's reward is
    // handed out.
    void visitTheAchievementsRoom() {
        ASSERT_TRUE(game->tap("p012"));
        ASSERT_TRUE(game->waitForScene(12, 6));
        EXPECT_TRUE(game->waitUntil(
            "every finished medal handed out",
            [] {
                for (const char* medal : MEDALS) {
                    std::string name = std::string("achievement_") + medal;
                    if (store().getBoolForKey(name + "_finish") &&
                        !store().getBoolForKey(name + "_receive")) {
                        return false;
                    }
                }
                return true;
            },
            30));
        game->wait(6);
        EXPECT_TRUE(game->screenshot((screens / "achievements_room.png").string()));
    }

    fs::path screens;
    int starsGranted = 0;
    int activitiesPlayed = 0;
};

TEST_F(PlayThrough, EveryActivityFromItsRoomToItsStarsThenARelaunchFindsTheProgress) {
    fs::remove_all(screens);
    fs::create_directories(screens);
    GameRunner& first = launch();
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(playRoad());
    int starsAtTheMap = store().getIntegerForKey("total_stars");
    EXPECT_EQ(store().getStringForKey("gift_last_days"), "1") << "the first day's gift";

    std::vector<ActivityWalk> walks = activityWalks();
    for (const ActivityWalk& walk : walks) {
        std::printf("play-through: %s from room %i\n", walk.name.c_str(), walk.room);
        playActivity(walk);
        ASSERT_FALSE(HasFatalFailure()) << walk.name;
    }
    EXPECT_EQ(activitiesPlayed, int(walks.size()));
    EXPECT_EQ(store().getIntegerForKey("total_stars"), starsAtTheMap + starsGranted);
    EXPECT_EQ(store().getBoolForKey("achievement_star_finish"),
              store().getIntegerForKey("total_stars") >= 40)
        << "the star medal is finished at 40 stars";
    ASSERT_NO_FATAL_FAILURE(visitTheAchievementsRoom());
    std::map<std::string, std::string> saved = savedProgress();

    GameRunner& second = launch();
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitForScene(13, 4));
    EXPECT_FALSE(KXUtils::isFirstRunAfterInstall());
    EXPECT_EQ(savedProgress(), saved) << "the relaunch reads what the first run saved";
    second.wait(2);
    ASSERT_TRUE(second.tap("play"));
    second.wait(3);
    ASSERT_TRUE(second.tap("skip"));
    second.wait(6);
    EXPECT_EQ(second.findNode("bonus_layer"), nullptr) << "one gift a day";
    EXPECT_EQ(second.findNode("yes"), nullptr) << "each medal is announced once";
    EXPECT_TRUE(second.screenshot((screens / "relaunch_main_map.png").string()));
}

// A store the game cannot read (a write cut short by a dead battery, say) must not stop the
// game: it starts as on a fresh install and keeps the damaged file aside for a person to look
// at.
TEST_F(PlayThrough, ADamagedStoreIsSetAsideAndTheGameStartsAfresh) {
    fs::path writable = folder / "writable";
    fs::create_directories(writable);
    const std::string damaged =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>total_stars</key><int";
    std::ofstream(writable / "UserDefault.xml") << damaged;

    GameRunner& runner = launch();
    ASSERT_TRUE(runner.start());
    ASSERT_TRUE(runner.waitForScene(13, 4));
    EXPECT_TRUE(KXUtils::isFirstRunAfterInstall());
    EXPECT_FALSE(store().hasKey("total_stars"));
    std::vector<fs::path> setAside;
    for (const fs::directory_entry& entry : fs::directory_iterator(writable)) {
        if (entry.path().filename().string().rfind("UserDefault.xml.damaged-", 0) == 0) {
            setAside.push_back(entry.path());
        }
    }
    ASSERT_EQ(setAside.size(), 1u);
    std::ifstream kept(setAside[0]);
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), damaged);
    // The fresh store is written again and read back by the next launch.
    runner.wait(2);
    ASSERT_TRUE(runner.tap("play"));
    EXPECT_EQ(store().getIntegerForKey("start_animation_times"), 1);
    GameRunner& again = launch();
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.waitForScene(13, 4));
    EXPECT_EQ(store().getIntegerForKey("start_animation_times"), 1);
    EXPECT_FALSE(KXUtils::isFirstRunAfterInstall());
}

} // namespace
