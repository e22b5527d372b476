/*
 * Checks the static helpers of KXUtils against fixed expectations: launch flags, tap throttling,
 * random numbers, dates, text parsing, file names, folders, file copies and scene changes. Cases
 * that work on text or names alone are plain tests. Those that lean on the store, the clock, the
 * writable folder, the Java side or the director run on KXUtilsFixture. There a test first sets
 * the outside state (an answer, a fixed time, a file), then calls the helper and reads back both
 * its result and what it left behind.
 */
#include "framework/utils/KXUtils.h"

#include "platform/base/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "tests/framework/utils/KXUtilsJavaSides.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Binary mode keeps zero bytes and line ends as they are. A file that cannot be opened reads as an
// empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the data is in the file before the next call looks at it.
void writeFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// A relaunch of the app: the store read again from its file, the framework's state fresh.
void relaunch() {
    pl::UserDefault::getInstance().reload();
    KXUtils::resetServicesForTests();
}

// The flags move in two stages: the first start ends the install run, and the start of the second
// launch ends the first run after install. Asking for a flag does not move it.
TEST_F(KXUtilsFixture, FirstRunFlagsMoveOnOncePerLaunch) {
    EXPECT_TRUE(KXUtils::isInstallRun());
    EXPECT_TRUE(KXUtils::isFirstRunAfterInstall());
    KXUtils::start("org.example.game");
    EXPECT_FALSE(KXUtils::isInstallRun());
    EXPECT_TRUE(KXUtils::isFirstRunAfterInstall());
    // A second start within one launch must count for nothing. Had it moved the flags on,
    // isFirstRunAfterInstall would already be false after the relaunch below.
    KXUtils::start("org.example.game");
    relaunch();
    EXPECT_FALSE(KXUtils::isInstallRun());
    EXPECT_TRUE(KXUtils::isFirstRunAfterInstall());
    // This is the first start of the second launch, so it is the one that clears the remaining
    // flag; the relaunch alone left it true.
    KXUtils::start();
    EXPECT_FALSE(KXUtils::isFirstRunAfterInstall());
    relaunch();
    KXUtils::start();
    EXPECT_FALSE(KXUtils::isInstallRun());
    EXPECT_FALSE(KXUtils::isFirstRunAfterInstall());
}

// The Java side's answer has to be in place before the version is set, because the setter's
// outcome depends on it: 2 answered with "N" leaves the new rule off, 3 answered with "Y" turns it
// on.
TEST_F(KXUtilsFixture, NativeVersionIsKeptOnlyWhenTaken) {
    inProcessJava().setAnswer(136, "N");
    KXUtils::setOrvaneNativeAndroidVersion(2);
    EXPECT_FALSE(KXUtils::isUseNewAndroidAdRule());
    inProcessJava().setAnswer(136, "Y");
    KXUtils::setOrvaneNativeAndroidVersion(3);
    EXPECT_TRUE(KXUtils::isUseNewAndroidAdRule());
}

// The wait must be exceeded, not just reached: after the tap at 0 the one at 500 is refused and
// the one at 501 accepted. The refused tap at 300 leaves the reference at 0, or 501 would be only
// 201 ms later and refused too. Key "b" has its own time, so it passes at 300.
TEST_F(KXUtilsFixture, ClickThrottlePerKey) {
    struct Tap {
        const char* key;
        std::int64_t atMs;
        bool accepted;
    };
    // 500 ms between accepted taps of one key; refused taps do not prolong the wait, and a
    // clock set back does not lock the key.
    const std::vector<Tap> taps = {
        {"a", 0, true},      {"a", 300, false},  {"b", 300, true},  {"a", 500, false},
        {"a", 501, true},    {"a", 1001, false}, {"a", 1002, true}, {"a", -5000, true},
        {"a", -4800, false}, {"a", -4499, true},
    };
    const std::int64_t start = pl::Clock::nowMicroseconds();
    for (const Tap& tap : taps) {
        // Times are offsets from one start read before the loop, which lets a case jump backwards.
        // The clock counts microseconds, hence the factor 1000.
        pl::Clock::setFixed(start + tap.atMs * 1000);
        EXPECT_EQ(KXUtils::canClick(tap.key, 500), tap.accepted) << tap.key << " " << tap.atMs;
    }
}

// The bound is exclusive, so 1 leaves 0 as the sole result, and a bound of 0 also answers 0.
// Randomizing again must lead to the same seed here, since the second series has to equal the
// first.
TEST_F(KXUtilsFixture, RandomNumbersFollowTheSeed) {
    EXPECT_EQ(KXUtils::randomInt(0), 0);
    KXUtils::randomize();
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(KXUtils::randomInt(1), 0);
        int value = KXUtils::randomInt(7);
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 7);
        first.push_back(value);
    }
    KXUtils::randomize();
    std::vector<int> again;
    for (int i = 0; i < 20; ++i) {
        // Repeats the call made in the first loop, so that both series draw in the same order even
        // if a bound of 1 uses up a number.
        KXUtils::randomInt(1);
        again.push_back(KXUtils::randomInt(7));
    }
    EXPECT_EQ(first, again);
}

// The zone is forced to UTC so that the expected text does not depend on the machine:
// 1,700,000,000 seconds after the epoch is 14 November 2023, 22:13:20.
TEST_F(KXUtilsFixture, DatesInLocalTime) {
    const char* zone = std::getenv("TZ");
    // Copied at once, because the text getenv points to may change when setenv runs. Afterwards
    // the pointer serves just to tell a variable that was set from one that was not.
    std::string saved = zone ? zone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    pl::Clock::setFixed(1'700'000'000'000'000LL);
    EXPECT_EQ(KXUtils::getSystemYMDHMS(), "20231114221320");
    EXPECT_EQ(KXUtils::getSystemYMD(), "20231114");
    // An empty TZ and an unset one mean different things to the C library, so an unset variable is
    // removed again rather than set to "". The checks above do not abort the test, so a failure
    // still gets here.
    if (zone) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// The separators are a set of characters, and a run of them makes one cut: with ", " the text "a,
// b" gives two pieces. A leading separator yields an empty first piece, a trailing one adds
// nothing, and empty text gives one empty piece.
TEST(KXUtilsStrings, SplitAtRunsOfSeparators) {
    const std::vector<std::tuple<const char*, const char*, Texts>> cases = {
        {"a,,b", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a"}},
        {"", ",", {""}},
        {"a;b,c", ";,", {"a", "b", "c"}},
        {"abc", ",", {"abc"}},
        {"a, b", ", ", {"a", "b"}},
    };
    for (const auto& [text, separators, pieces] : cases) {
        // The list starts with an entry to show that split appends and does not clear.
        Texts out = {"kept"};
        KXUtils::split(text, separators, out);
        Texts expected = {"kept"};
        expected.insert(expected.end(), pieces.begin(), pieces.end());
        EXPECT_EQ(out, expected) << text;
    }
}

// Unlike split, an empty field counts here and reads as 0, also at the end: "1," gives 1 and 0.
// Digits are read up to the first other character, so "7x" is 7 and "x" is 0. Empty text gives no
// numbers.
TEST(KXUtilsStrings, IntegerListsReadEveryField) {
    const std::vector<std::pair<const char*, std::vector<int>>> cases = {
        {"0,1,2,10", {0, 1, 2, 10}}, {"", {}},   {"1,,2", {1, 0, 2}}, {",5", {0, 5}},
        {"7x,-8", {7, -8}},          {"9", {9}}, {"1,", {1, 0}},      {"x", {0}},
    };
    for (const auto& [text, numbers] : cases) {
        std::vector<int> out;
        KXUtils::parseIntString(text, out);
        EXPECT_EQ(out, numbers) << text;
    }
}

// The comma decides: without one, as in "{1}", both values are left alone. With one, an empty or
// unreadable side becomes 0, so "{1," gives 1 and 0. Round brackets are dropped like braces.
TEST(KXUtilsStrings, PairsDropTheirBraces) {
    struct Case {
        const char* text;
        float x;
        float y;
    };
    // Unchanged values start at 99.
    const std::vector<Case> cases = {
        {"{12.5,-3}", 12.5f, -3},
        {"{0, 635}", 0, 635},
        {"{1}", 99, 99},
        {",5}", 0, 5},
        {"{1,", 1, 0},
        {",", 0, 0},
        {"", 99, 99},
        {"(4,x)", 4, 0},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a value left by the previous text cannot pass for a
        // result.
        float x = 99;
        float y = 99;
        KXUtils::parsePositionCString(c.text, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.text;
        EXPECT_FLOAT_EQ(y, c.y) << c.text;
        KXUtils::parsePositionString(c.text, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.text;
    }
}

// Numbers are cut to a byte, so 256 becomes 0. Fewer than three fields give black as a whole, not
// a partly filled colour, and a fourth field is ignored.
TEST(KXUtilsStrings, ColoursFromBarredBytes) {
    const std::vector<std::pair<const char*, pl::Color3B>> cases = {
        {"255|128|0", {255, 128, 0}}, {"256|1|2", {0, 1, 2}}, {"1|2", {0, 0, 0}},
        {"a|b|c", {0, 0, 0}},         {"||", {0, 0, 0}},      {"10|20|30|40", {10, 20, 30}},
    };
    for (const auto& [text, colour] : cases) {
        EXPECT_EQ(KXUtils::parseColorString(text), colour) << text;
    }
}

TEST(KXUtilsStrings, ComparisonsAndReplacements) {
    EXPECT_TRUE(KXUtils::endWith("name.png", ".png"));
    // A text shorter than the suffix must answer false before any comparison from its end.
    EXPECT_FALSE(KXUtils::endWith("png", ".png"));
    EXPECT_TRUE(KXUtils::endWith(std::string("x"), ""));
    EXPECT_TRUE(KXUtils::startWith("name.png", "name"));
    EXPECT_TRUE(KXUtils::startWith(std::string("name"), ""));
    EXPECT_FALSE(KXUtils::startWith("na", "name"));
    EXPECT_TRUE(KXUtils::equals(std::string("a"), "a"));
    EXPECT_FALSE(KXUtils::equals("a", "ab"));

    std::string text = "a-b-c";
    // This form changes the string in place, at the first match alone, and tells whether there was
    // one. The form used further down returns the changed text instead.
    EXPECT_TRUE(KXUtils::replace(text, "-", "+"));
    EXPECT_EQ(text, "a+b-c");
    EXPECT_FALSE(KXUtils::replace(text, "x", "y"));
    EXPECT_EQ(KXUtils::replace("a-b", "-", ""), "ab");
    EXPECT_EQ(KXUtils::replaceAll("a--b--c", "--", "-"), "a-b-c");
    // Replacing goes on until no match is left: "aaaa" ends as "a", where a single pass would stop
    // at "aa".
    EXPECT_EQ(KXUtils::replaceAll("aaaa", "aa", "a"), "a");
    // A replacement that holds the searched text would never end: nothing is replaced.
    EXPECT_EQ(KXUtils::replaceAll("a.b", ".", ".."), "a.b");
    EXPECT_EQ(KXUtils::replaceAll("ab", "", "x"), "ab");
}

// The digit count is a minimum width: 7 at width 3 becomes 007, while 1234 keeps its four digits.
// A null extension means ".png".
TEST(KXUtilsFileNames, NumberedNamesAndParts) {
    EXPECT_EQ(KXUtils::createFileName("frame", 7, 3, nullptr), "frame007.png");
    EXPECT_EQ(KXUtils::createFileName("frame", 1234, 3, nullptr), "frame1234.png");
    EXPECT_EQ(KXUtils::createFileName("f", 5, 1, ".jpg"), "f5.jpg");
    EXPECT_EQ(KXUtils::createFileNameSuffix("s_", 1, 12, 2), "s_01-12.png");
    // The number is read after the last slash; a name without a slash answers -1, and one that is
    // not a number answers 0. A dot in the folder, as in "dir.v2/15", does not end the search.
    EXPECT_EQ(KXUtils::getFileNameNo("dir/12.png"), 12);
    EXPECT_EQ(KXUtils::getFileNameNo("12.png"), -1);
    EXPECT_EQ(KXUtils::getFileNameNo("dir/x.png"), 0);
    EXPECT_EQ(KXUtils::getFileNameNo("dir.v2/15"), 15);
    EXPECT_EQ(KXUtils::getFilePath("a/b/c.png"), "a/b/");
    EXPECT_EQ(KXUtils::getFilePath("c.png"), "");
    EXPECT_EQ(KXUtils::getFileName("a/b/c.png"), "c.png");
    EXPECT_EQ(KXUtils::getFileName("c.png"), "c.png");
}

// The arguments are count, first number and width: three names from 9 at width 2 are 09, 10 and
// 11. The long prefix would overrun a small fixed buffer.
TEST(KXUtilsFileNames, ListsHoldNamesOfAnyLength) {
    std::string prefix(150, 'p');
    Texts names = KXUtils::createFileList(prefix.c_str(), 3, 9, 2);
    EXPECT_EQ(names, (Texts{prefix + "09.png", prefix + "10.png", prefix + "11.png"}));
    KXUtils::deleteFileList(names, 3);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(KXUtils::createFileList("a", 0, 1, 1).empty());
}

// The result ends in one slash whether or not the argument had it, so a file name can be appended
// directly. Both levels of "album/2024" are created on the way.
TEST_F(KXUtilsFixture, WritableSubfoldersAreMadeStepByStep) {
    std::string writable = pl::FileUtils::getInstance().getWritablePath();
    EXPECT_EQ(KXUtils::getWritableFolderPath(nullptr), writable);
    EXPECT_EQ(KXUtils::getWritableFolderPath(""), writable);
    EXPECT_EQ(KXUtils::getWritableFolderPath("album/2024"), writable + "album/2024/");
    EXPECT_TRUE(std::filesystem::is_directory(writable + "album/2024"));
    EXPECT_EQ(KXUtils::getCachesFolderPath("cache/"), writable + "cache/");
    EXPECT_TRUE(std::filesystem::is_directory(writable + "cache"));
}

// A refused subfolder falls back to the writable folder itself. "a/../../b" is refused because it
// climbs above its start after one step down, while "a..b" is an ordinary name: two dots inside a
// name are no step up.
TEST_F(KXUtilsFixture, WritableSubfolderThatClimbsOutIsRefused) {
    std::string writable = pl::FileUtils::getInstance().getWritablePath();
    EXPECT_EQ(KXUtils::getWritableFolderPath("../escape"), writable);
    EXPECT_EQ(KXUtils::getWritableFolderPath("a/../../b"), writable);
    EXPECT_FALSE(std::filesystem::exists(writable + "../escape"));
    EXPECT_TRUE(pl::LogCapture::contains("getWritableFolderPath: refused the subfolder ../escape"));
    EXPECT_EQ(KXUtils::getWritableFolderPath("a..b"), writable + "a..b/");
}

TEST_F(KXUtilsFixture, CopyFileKeepsTheTargetWhenTheSourceIsMissing) {
    std::string folder = KXUtils::getWritableFolderPath("copy");
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end: three control bytes and five letters make 8.
    writeFile(folder + "source.bin", std::string("\0\1\2bytes", 8));
    writeFile(folder + "target.bin", "precious");
    EXPECT_FALSE(
        KXUtils::copyFile((folder + "missing.bin").c_str(), (folder + "target.bin").c_str()));
    EXPECT_EQ(readFile(folder + "target.bin"), "precious");
    // A folder as the source: on some systems it can be opened for reading and fails only at the
    // read, so the target must not be emptied on the strength of a successful open.
    EXPECT_FALSE(KXUtils::copyFile(folder.c_str(), (folder + "target.bin").c_str()));
    EXPECT_EQ(readFile(folder + "target.bin"), "precious");
    EXPECT_TRUE(
        KXUtils::copyFile((folder + "source.bin").c_str(), (folder + "target.bin").c_str()));
    EXPECT_EQ(readFile(folder + "target.bin"), std::string("\0\1\2bytes", 8));
    EXPECT_FALSE(KXUtils::copyFile(nullptr, (folder + "target.bin").c_str()));
}

// The result follows C's remove: 0 means deleted, and anything else means failure, as on the
// second try when the file is gone.
TEST_F(KXUtilsFixture, DeleteFileAnswersAsRemoveDoes) {
    std::string file = KXUtils::getWritableFolderPath(nullptr) + "gone.txt";
    writeFile(file, "x");
    EXPECT_TRUE(KXUtils::fileExists(file.c_str()));
    EXPECT_EQ(KXUtils::deleteFile(file.c_str()), 0);
    EXPECT_FALSE(KXUtils::fileExists(file.c_str()));
    EXPECT_NE(KXUtils::deleteFile(file.c_str()), 0);
    EXPECT_FALSE(KXUtils::fileExists(nullptr));
}

// The answer is a list of names closed by bars. The empty name and "tail", which has neither a
// closing bar nor the extension, are left out; names with a path in them are refused and logged.
// Order 0 keeps the given order and appends behind what the list held.
TEST_F(KXUtilsFixture, FolderListingFromTheJavaSideRefusesEscapingNames) {
    inProcessJava().setAnswer(28, "b.png|a.png|../x.png|sub/y.png||c.png|tail");
    Texts out = {"z/old.png"};
    KXUtils::getFolderFiles("pen", out, ".png", 0);
    EXPECT_EQ(out, (Texts{"z/old.png", "pen/b.png", "pen/a.png", "pen/c.png"}));
    EXPECT_TRUE(pl::LogCapture::contains("getFolderFiles: refused the name ../x.png in pen"));
    EXPECT_TRUE(pl::LogCapture::contains("getFolderFiles: refused the name sub/y.png in pen"));
}

// Sorting takes in the entry that was there before, since "z/old.png" ends up last although it was
// first. Orders 1 and 2 both give this ascending list.
TEST_F(KXUtilsFixture, FolderListingOrdersTheWholeList) {
    inProcessJava().setAnswer(28, "b.png|a.png|");
    Texts sorted = {"z/old.png"};
    KXUtils::getFolderFiles("pen", sorted, ".png", 1);
    EXPECT_EQ(sorted, (Texts{"pen/a.png", "pen/b.png", "z/old.png"}));
    Texts reversed = {"z/old.png"};
    KXUtils::getFolderFiles("pen", reversed, ".png", 2);
    EXPECT_EQ(reversed, (Texts{"pen/a.png", "pen/b.png", "z/old.png"}));
    inProcessJava().setAnswer(28, "");
    Texts none;
    KXUtils::getFolderFiles("pen", none, ".png", 1);
    EXPECT_TRUE(none.empty());
}

// The scene is looked up after a step, when the director has had a frame to make the change. A
// null scene leaves the running one in place.
TEST_F(KXUtilsFixture, ShowSceneReplacesTheRunningScene) {
    pl::Scene* next = pl::Scene::create();
    KXUtils::showScene(next, 0);
    step(1);
    EXPECT_EQ(pl::Director::getInstance().getRunningScene(), next);
    KXUtils::showScene(nullptr);
    step(1);
    EXPECT_EQ(pl::Director::getInstance().getRunningScene(), next);
}

} // namespace
