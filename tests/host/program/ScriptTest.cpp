/*
 * These tests check how walk text becomes a list of steps, and how a bad walk is refused. Text
 * goes in through parse() with a name to report, or through load(), which reads a file and puts
 * the steps of included walks in place. Each step keeps its file and line for later messages. In
 * the refusals checked here the error gives the file, and the line where there is one, and the
 * tests that look at the steps afterwards find the list empty, even when good lines came before
 * the bad one.
 */
#include "host/program/Script.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Kind = ScriptStep::Kind;

// One refused line and the message expected for it, without the "w.txt:2: " in front, which the
// test adds itself.
struct BadLine {
    const char* text;
    const char* message;
};

class ScriptBadLine : public testing::TestWithParam<BadLine> {};

} // namespace

TEST(Script, EveryStepReadsWithItsValues) {
    Script script;
    ASSERT_TRUE(script.parse("# the start\n"
                             "\n"
                             "wait 3.5\n"
                             "tap play   # the big button\n"
                             "tap 100 -20.5\n"
                             "drag map/room_3 to 10 20 over 1.5\n"
                             "drag 1 2 to star\n"
                             "key back\n"
                             "key menu\n"
                             "background 31\n"
                             "seed 1000000000\n"
                             "expect scene 14\n"
                             "expect node map/room_3 within 2\n"
                             "expect log  -- APP TARGET Google --  \n"
                             "screenshot main-map_1\n",
                             "walk.txt"))
        << script.error();
    const auto& steps = script.steps();
    // Fatal, because the checks below index up to steps[12] and would read past the end of a
    // shorter list.
    ASSERT_EQ(steps.size(), 13u);
    EXPECT_EQ(steps[0].kind, Kind::Wait);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_DOUBLE_EQ(steps[0].seconds, 3.5);
    // The comment behind the name is cut off together with the spaces before it.
    EXPECT_EQ(steps[1].from.node, "play");
    // Two numbers make a point, a word makes a node name; isNode() tells which of the two a target
    // holds.
    EXPECT_FALSE(steps[2].from.isNode());
    EXPECT_FLOAT_EQ(steps[2].from.point.y, -20.5f);
    EXPECT_EQ(steps[3].kind, Kind::Drag);
    EXPECT_EQ(steps[3].from.node, "map/room_3");
    EXPECT_FLOAT_EQ(steps[3].to.point.x, 10);
    EXPECT_DOUBLE_EQ(steps[3].seconds, 1.5);
    EXPECT_EQ(steps[4].to.node, "star");
    // A drag without "over" takes the default time, just as an expectation without "within" does
    // further down.
    EXPECT_DOUBLE_EQ(steps[4].seconds, Script::DEFAULT_DRAG_SECONDS);
    EXPECT_EQ(steps[5].text, "back");
    EXPECT_EQ(steps[6].text, "menu");
    EXPECT_EQ(steps[7].kind, Kind::Background);
    EXPECT_DOUBLE_EQ(steps[7].seconds, 31);
    EXPECT_EQ(steps[8].kind, Kind::Seed);
    // The largest seed allowed; the range given in the refusal message includes its upper end.
    EXPECT_EQ(steps[8].number, 1000000000);
    EXPECT_EQ(steps[9].kind, Kind::ExpectScene);
    EXPECT_EQ(steps[9].number, 14);
    EXPECT_DOUBLE_EQ(steps[9].seconds, Script::DEFAULT_EXPECT_SECONDS);
    EXPECT_EQ(steps[10].kind, Kind::ExpectNode);
    EXPECT_DOUBLE_EQ(steps[10].seconds, 2);
    EXPECT_EQ(steps[11].kind, Kind::ExpectLog);
    // The log text runs to the end of the line: spaces around it are trimmed, those between its
    // words stay.
    EXPECT_EQ(steps[11].text, "-- APP TARGET Google --");
    EXPECT_EQ(steps[12].kind, Kind::Shot);
    EXPECT_EQ(steps[12].text, "main-map_1");
    EXPECT_EQ(steps[12].line, 15);
}

TEST_P(ScriptBadLine, IsRefusedWithItsLineNumber) {
    Script script;
    EXPECT_FALSE(script.parse("wait 1\n" + std::string(GetParam().text) + "\nwait 1\n", "w.txt"));
    EXPECT_EQ(script.error(), std::string("w.txt:2: ") + GetParam().message);
    EXPECT_TRUE(script.steps().empty());
}

// The rows pair cases that are easy to mix up. "wait soon" is no number at all, while "wait 1e9"
// is a number but over the limit. "nan" is refused although the standard C number readers accept
// it. The limit belongs to the step: 300 s for a wait or an expectation, 86400 s for a background.
// Names for screenshots and includes may hold dots only inside, which rules out "../" and hidden
// files.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptBadLine,
    testing::Values(
        BadLine{"jump 3", "unknown step \"jump\"; the steps are wait, tap, drag, key, background, "
                          "seed, expect, screenshot, include"},
        BadLine{"wait", "wait takes a number of seconds"},
        BadLine{"wait soon", "\"soon\" is not a number of seconds"},
        BadLine{"wait -1", "\"-1\" is not a number of seconds"},
        BadLine{"wait nan", "\"nan\" is not a number of seconds"},
        BadLine{"wait 1e9", "\"1e9\" seconds is longer than the 300 s a step may last"},
        BadLine{"tap", "tap takes a node name or a point \"X Y\""},
        BadLine{"tap 12", "a point needs two numbers, x and y"},
        BadLine{"tap 1 2 3", "expected a node name or a point \"X Y\""},
        BadLine{"drag a b", "drag takes \"FROM to TO\", each a node name or a point \"X Y\""},
        BadLine{"drag a to", "drag takes \"FROM to TO\", each a node name or a point \"X Y\""},
        BadLine{"drag a to b over", "expected the end of the line or \"over SECONDS\""},
        BadLine{"key home", "key takes \"back\" or \"menu\""},
        BadLine{"background 1e6", "\"1e6\" seconds is longer than the 86400 s a step may last"},
        BadLine{"seed", "seed takes a whole number from 0 to 1000000000"},
        BadLine{"seed -1", "seed takes a whole number from 0 to 1000000000"},
        BadLine{"seed 2.5", "seed takes a whole number from 0 to 1000000000"},
        BadLine{"seed 1e10", "seed takes a whole number from 0 to 1000000000"},
        BadLine{"expect scene", "expect takes \"scene N\", \"node PATH\" or \"log TEXT\""},
        BadLine{"expect scene 1.5", "\"1.5\" is not a scene number"},
        BadLine{"expect scene 14 within", "expected the end of the line or \"within SECONDS\""},
        BadLine{"expect node play within 400",
                "\"400\" seconds is longer than the 300 s a step may last"},
        BadLine{"expect colour red", "expect takes \"scene N\", \"node PATH\" or \"log TEXT\""},
        BadLine{"screenshot ../../etc/x",
                "screenshot takes one name of letters, digits, \"-\", \"_\" and inner dots"},
        BadLine{"screenshot .hidden",
                "screenshot takes one name of letters, digits, \"-\", \"_\" and inner dots"},
        BadLine{"screenshot two names",
                "screenshot takes one name of letters, digits, \"-\", \"_\" and inner dots"},
        BadLine{"include ../start.walk",
                "include takes one walk name of letters, digits, \"-\", \"_\" and inner dots"}));

TEST(Script, AMissingFileIsNamed) {
    Script script;
    EXPECT_FALSE(script.load("/nonexistent/walk.txt"));
    // There is no line to blame when the file itself cannot be read, so the message has the path
    // alone.
    EXPECT_EQ(script.error(), "/nonexistent/walk.txt: the script cannot be read");
}

namespace {

namespace fs = std::filesystem;

// Walks written into a fresh folder, removed at the end.
class IncludedWalks : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the name, so the folder is emptied before use.
        folder = fs::temp_directory_path() / ("included-walks-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a test loads it.
        std::ofstream(folder / name) << text;
        // The full path is returned because it is what load() takes and what steps and errors are
        // expected to name.
        return (folder / name).string();
    }

    fs::path folder;
};

} // namespace

TEST_F(IncludedWalks, AnIncludedWalksStepsComeInPlaceAndKeepTheirFile) {
    // The include names road.walk without a folder, and it is found beside the walk that includes
    // it. The include line itself makes no step: one wait, two steps from road.walk and one tap
    // give four.
    std::string road = write("road.walk", "expect scene 13\n\ntap play\n");
    std::string room = write("room.walk", "wait 1\ninclude road.walk\ntap p006\n");
    Script script;
    ASSERT_TRUE(script.load(room)) << script.error();
    const auto& steps = script.steps();
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, Kind::Wait);
    EXPECT_EQ(steps[1].kind, Kind::ExpectScene);
    EXPECT_EQ(steps[1].file, road);
    EXPECT_EQ(steps[2].from.node, "play");
    EXPECT_EQ(steps[2].line, 3);
    EXPECT_EQ(steps[3].from.node, "p006");
    EXPECT_EQ(steps[3].file, room);
    // ownSteps() leaves out what came from includes, so the two steps written in room.walk remain,
    // in their order.
    std::vector<ScriptStep> own = script.ownSteps();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].kind, Kind::Wait);
    EXPECT_EQ(own[1].from.node, "p006");
}

TEST_F(IncludedWalks, AFaultInAnIncludedWalkIsNamedWithItsFileAndLine) {
    std::string road = write("road.walk", "wait 1\njump\n");
    std::string room = write("room.walk", "include road.walk\n");
    Script script;
    EXPECT_FALSE(script.load(room));
    EXPECT_EQ(script.error(), road + ":2: unknown step \"jump\"; the steps are wait, tap, drag, "
                                     "key, background, seed, expect, screenshot, include");
    EXPECT_TRUE(script.steps().empty());
}

TEST_F(IncludedWalks, WalksIncludingEachOtherAreRefused) {
    // The two walks would include each other for ever; the limit on nesting ends it. Just that
    // part of the message is compared, which leaves open the file and line it names.
    std::string first = write("a.walk", "include b.walk\n");
    write("b.walk", "wait 1\ninclude a.walk\n");
    Script script;
    EXPECT_FALSE(script.load(first));
    EXPECT_NE(script.error().find("includes nest deeper than 8 walks"), std::string::npos)
        << script.error();
}

TEST_F(IncludedWalks, AMissingIncludedWalkIsNamed) {
    std::string room = write("room.walk", "include nowhere.walk\n");
    Script script;
    EXPECT_FALSE(script.load(room));
    // The path is that of the walk that could not be read, not of the one asking for it.
    EXPECT_EQ(script.error(), (folder / "nowhere.walk").string() + ": the script cannot be read");
}
