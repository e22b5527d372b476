/*
 * Covers what the platform keeps on disk: the key-value store, the property list format it is
 * written in, and the file lookup and rename functions underneath. The store tests treat reload as
 * a relaunch, since it drops the values in memory and reads the file again. Writing goes to a
 * temporary file that is then renamed, and several tests check what remains when one of those
 * steps fails. Failures are expected to be reported through return values and captured log lines.
 */
#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PropertyList.h"
#include "platform/engine/UserDefault.h"
#include "tests/support/PlatformFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace pl;

namespace {

class Store : public PlatformFixture {
protected:
    // The store is a process-wide singleton, so tests share the object and rely on the fixture for
    // a separate start.
    UserDefault& store() { return UserDefault::getInstance(); }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeFile(const std::string& path, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the caller goes on.
        std::ofstream(path) << text;
    }
};

} // namespace

TEST_F(Store, ValuesSurviveARelaunchOnlyOnceFlushed) {
    store().setIntegerForKey("isEffectMute", 1);
    store().setBoolForKey("isFirstRunAfterInstall", false);
    store().setStringForKey("LanguageType", "zh");
    store().setFloatForKey("volume", 0.25f);
    // Values set before this point reach the file; "unflushed" exists in memory alone and is gone
    // after the reload.
    ASSERT_TRUE(store().flush());
    store().setIntegerForKey("unflushed", 9);
    store().reload();
    // The defaults passed here differ from the stored values, so a lost key cannot pass for a
    // stored one.
    EXPECT_EQ(store().getIntegerForKey("isEffectMute", 0), 1);
    EXPECT_FALSE(store().getBoolForKey("isFirstRunAfterInstall", true));
    EXPECT_EQ(store().getStringForKey("LanguageType", ""), "zh");
    EXPECT_FLOAT_EQ(store().getFloatForKey("volume", 0), 0.25f);
    EXPECT_EQ(store().getIntegerForKey("unflushed", -1), -1);
}

TEST_F(Store, MissingKeysGiveTheDefault) {
    EXPECT_EQ(store().getIntegerForKey("nothing", 7), 7);
    EXPECT_TRUE(store().getBoolForKey("nothing", true));
    EXPECT_EQ(store().getStringForKey("nothing", "d"), "d");
}

TEST_F(Store, ACrashBeforeTheRenameKeepsTheOldFile) {
    store().setIntegerForKey("stars", 12);
    ASSERT_TRUE(store().flush());
    // A write that died half way leaves only its temporary file behind.
    writeFile(store().getFilePath() + ".tmp", "<plist><dict><key>stars</key><integ");
    // Reading must use the real file and ignore the broken .tmp beside it, so stars is still 12.
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("stars", 0), 12);
}

TEST_F(Store, ADamagedFileIsSetAsideAndTheGameStartsEmpty) {
    expectLog("malformed property list");
    expectLog("UserDefault.xml.damaged-1700000000000; starting empty");
    writeFile(store().getFilePath(), "this is not a property list");
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("stars", -1), -1);
    bool setAside = false;
    // The folder is searched by prefix because the name continues with a number. Comparing the
    // content shows that the damaged bytes were kept, not replaced by an empty store.
    for (const auto& entry :
         std::filesystem::directory_iterator(FileUtils::getInstance().getWritablePath())) {
        if (entry.path().filename().string().find("UserDefault.xml.damaged-") == 0) {
            setAside = readFile(entry.path().string()) == "this is not a property list";
        }
    }
    EXPECT_TRUE(setAside) << "the damaged file is kept under another name";
    bool logged = false;
    for (const LogEntry& line : LogCapture::entries()) {
        logged = logged || line.text.find("damaged store") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(Store, ARelativeWritableFolderReadsBackItsOwnFile) {
    // Remembers the current folder when constructed and returns to it when destroyed, so a failing
    // ASSERT that leaves the test early restores it too. It must be declared before the folder is
    // changed.
    struct WorkingFolder {
        std::filesystem::path previous = std::filesystem::current_path();
        ~WorkingFolder() { std::filesystem::current_path(previous); }
    } restored;
    std::filesystem::current_path(writableFolder());
    // An asset folder that happens to hold a store under the same relative name.
    std::filesystem::create_directories("assets/save");
    // The relative name save/UserDefault.xml also resolves under the asset root. If the store were
    // read through the asset search, the first check would see 99 instead of the default -1.
    writeFile("assets/save/UserDefault.xml",
              PropertyList::serialize(Value(ValueMap{{"stars", Value(99)}})));
    FileUtils::getInstance().setAssetRoot("assets/");
    FileUtils::getInstance().setWritablePath("save");
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("stars", -1), -1) << "the asset folder's store is not ours";
    store().setIntegerForKey("stars", 3);
    ASSERT_TRUE(store().flush());
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("stars", -1), 3);
    // The test never creates this save folder itself, so the platform code has to do it before
    // writing.
    EXPECT_TRUE(std::filesystem::exists("save/UserDefault.xml"));
}

TEST_F(Store, AReplacementThatCannotHappenLeavesNoTemporaryFile) {
    std::string folder = FileUtils::getInstance().getWritablePath();
    EXPECT_TRUE(FileUtils::writeFileAtomically(folder + "saved.txt", "new"));
    EXPECT_EQ(readFile(folder + "saved.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder + "saved.txt.tmp"));
    // A folder in the way of the file: the rename fails and the temporary file goes.
    std::filesystem::create_directories(folder + "taken/inside");
    // The temporary file can be written, but a folder cannot be replaced by a file. The failed
    // rename must return false and remove taken.tmp.
    EXPECT_FALSE(FileUtils::writeFileAtomically(folder + "taken", "lost"));
    EXPECT_TRUE(LogCapture::contains("cannot rename " + folder + "taken.tmp to " + folder +
                                     "taken: Is a directory"));
    EXPECT_FALSE(std::filesystem::exists(folder + "taken.tmp"));
}

TEST(PropertyListFormat, RoundTripsEveryKind) {
    // 1.5 and 2.25 have exact binary forms, so the comparison after the text round trip can be
    // exact.
    ValueMap inner{{"x", Value(1.5)}, {"name", Value("posy")}};
    ValueMap root{{"int", Value(-3)},
                  {"real", Value(2.25)},
                  {"yes", Value(true)},
                  {"no", Value(false)},
                  {"text", Value("a < b & c")},
                  {"list", Value(ValueVector{Value(1), Value("two"), Value(inner)})},
                  {"dict", Value(inner)}};
    Value parsed = PropertyList::parse(PropertyList::serialize(Value(root)));
    EXPECT_EQ(parsed, Value(root));
}

TEST(PropertyListFormat, MalformedTextGivesNullAndALogLine) {
    // There is no fixture here, so the test starts and stops the log capture itself.
    LogCapture::start();
    EXPECT_TRUE(PropertyList::parse("<plist><dict><key>a</key>").isNull());
    EXPECT_TRUE(PropertyList::parse("<notaplist/>").isNull());
    // One line for each failed parse: the first text ends inside an open dict, the second has the
    // wrong root element.
    EXPECT_EQ(LogCapture::entries().size(), 2u);
    LogCapture::stop();
}

TEST(PropertyListFormat, ParsesPointsSizesAndRectangles) {
    EXPECT_EQ(PropertyList::pointFromString("{12, -3.5}"), Vec2(12, -3.5f));
    // The space after the comma is optional.
    EXPECT_EQ(PropertyList::pointFromString("{12,-3.5}"), Vec2(12, -3.5f));
    // A missing component gives the zero point as a whole; the 12 is not kept.
    EXPECT_EQ(PropertyList::pointFromString("{12}"), Vec2::ZERO);
    EXPECT_EQ(PropertyList::pointFromString(""), Vec2::ZERO);
    EXPECT_EQ(PropertyList::sizeFromString("{40,20}"), Size(40, 20));
    EXPECT_EQ(PropertyList::rectFromString("{{1, 2}, {3, 4}}"), Rect(1, 2, 3, 4));
}

class Files : public PlatformFixture {};

TEST_F(Files, SearchPathsAreTriedInOrder) {
    std::string root = writableFolder() + "root/";
    std::filesystem::create_directories(root + "zh-cn/game");
    std::filesystem::create_directories(root + "game");
    std::ofstream(root + "zh-cn/game/a.txt") << "chinese";
    std::ofstream(root + "game/a.txt") << "default";
    std::ofstream(root + "game/b.txt") << "only default";
    auto& files = FileUtils::getInstance();
    files.setAssetRoot(root);
    // Each entry is placed between the asset root and the requested name. a.txt exists in both
    // folders and the first entry wins, while b.txt is found through the second.
    files.setSearchPaths({"zh-cn/", ""});
    EXPECT_EQ(files.getStringFromFile("game/a.txt"), "chinese");
    EXPECT_EQ(files.getStringFromFile("game/b.txt"), "only default");
    EXPECT_EQ(files.fullPathForFilename("game/c.txt"), "");
    EXPECT_FALSE(files.isFileExist("game/c.txt"));
    // A path that already contains the root is found as it stands, without a search path in front.
    EXPECT_TRUE(files.isFileExist(root + "game/b.txt"));
}

TEST_F(Files, RenameMovesAFileAndReplacesOneOfTheNewName) {
    std::string folder = FileUtils::getInstance().getWritablePath();
    std::ofstream(folder + "alter_1_icon.png") << "recent";
    std::ofstream(folder + "album_2_icon.png") << "older album";
    // This overload takes the folder once and applies it to both names; an existing target is
    // overwritten.
    ASSERT_TRUE(FileUtils::renameFile(folder, "alter_1_icon.png", "album_2_icon.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "alter_1_icon.png"));
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(folder + "album_2_icon.png"), "recent");
}

TEST_F(Files, AFailedRenameSaysSoAndChangesNothing) {
    // This text fits two of the cases below, the missing source and the missing target folder,
    // because both messages end with a target called kept.jpg.
    expectLog("kept.jpg: No such file or directory");
    expectLog("busy: Is a directory");
    std::string folder = FileUtils::getInstance().getWritablePath();
    std::ofstream(folder + "kept.jpg") << "kept";
    // The target folder has content, so the rename can neither replace it nor merge into it.
    std::filesystem::create_directories(folder + "busy/inside");
    std::ofstream(folder + "busy/inside/file") << "x";
    struct Case {
        const char* from;
        const char* to;
    };
    for (Case c : {Case{"missing.jpg", "kept.jpg"}, Case{"kept.jpg", "busy"},
                   Case{"kept.jpg", "no_folder/kept.jpg"}}) {
        // Clearing before each case is what lets the count below demand exactly one line per
        // failure.
        LogCapture::clear();
        EXPECT_FALSE(FileUtils::renameFile(folder + c.from, folder + c.to)) << c.from << c.to;
        std::vector<LogEntry> lines = LogCapture::entries();
        ASSERT_EQ(lines.size(), 1u) << c.from << c.to;
        EXPECT_EQ(lines[0].priority, LOG_ERROR);
        // Searching backwards from position 0 can match at the very start only, so this is a
        // prefix test.
        EXPECT_EQ(lines[0].text.rfind("cannot rename " + folder + c.from, 0), 0u) << lines[0].text;
        // kept.jpg is the target in the first case and the source in the other two, so its content
        // must be intact after each of them.
        EXPECT_EQ(FileUtils::getInstance().getStringFromFile(folder + "kept.jpg"), "kept");
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "busy/inside/file"));
}
