/*
 * Tries the store that reads numbered JSON stroke files, first on the generated pack, then on
 * files a fixture writes and spoils. A scan runs through the numbers from 1, and the store keeps
 * what it read in one shared instance. That instance outlives a scan, so tests that scan afresh
 * call destroyInstance() first. The last test passes the store's contents on to the recogniser.
 */
#include "games/play/balloons/P008ReadParseJsonFile.h"

#include "games/play/balloons/P008WriteGenerateJsonFiles.h"
#include "platform/engine/FileUtils.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using FingerRecognizer::P008GeometricRecognizer;
using FingerRecognizer::Path2D;
using FingerRecognizer::Point2D;

namespace {

constexpr int POINTS = P008GeometricRecognizer::POINT_COUNT;

// Template files in a folder of the test's own, the only place the store reads from.
class TemplateFolder : public PlatformFixture {
protected:
    // The folder has to exist before writeFile() runs, since an ofstream creates no directories
    // and would fail without a word. root ends in a slash because names are appended to it as they
    // are.
    void SetUp() override {
        PlatformFixture::SetUp();
        root = writableFolder() + "pack/";
        std::filesystem::create_directories(root + P008ReadParseJsonFile::TEMPLATE_FOLDER);
        pl::FileUtils::getInstance().setSearchPaths({root});
    }

    void writeFile(int number, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed when the statement ends.
        // Opening truncates, which lets a test overwrite a good file with a bad one.
        std::ofstream(root + P008ReadParseJsonFile::TEMPLATE_FOLDER +
                      P008ReadParseJsonFile::templateFileName(number))
            << text;
    }

    // A well-formed template file of `count` points, point i at (i, -i / 2).
    static std::string templateText(int count = POINTS) {
        std::string text = "{";
        for (int i = 1; i <= count; ++i) {
            // Members count from 1, so p2dPath_1 holds (1, -0.500000). The spelling matters: the
            // bad-file test searches for pieces such as "pointX": 7, and replaces them by length.
            text += (i > 1 ? ",\n" : "\n") + std::string("\"p2dPath_") + std::to_string(i) +
                    "\": {\"pointX\": " + std::to_string(i) +
                    ", \"pointY\": " + std::to_string(-i / 2.0) + "}";
        }
        return text + "\n}\n";
    }

    // Both ends are included: 6 to 8 writes three files.
    void writeTemplates(int from, int to) {
        for (int number = from; number <= to; ++number) {
            writeFile(number, templateText());
        }
    }

    // Fetches the instance at each call, as a reference kept across destroyInstance() would no
    // longer be good.
    static P008ReadParseJsonFile& store() { return *P008ReadParseJsonFile::getInstance(); }

    std::string root;
};

// The generated asset pack as the asset root.
class PackTemplates : public PlatformFixture {};

} // namespace

TEST_F(PackTemplates, ThePacksTwentyEightTemplatesReadInFileOrder) {
    P008ReadParseJsonFile& store = *P008ReadParseJsonFile::getInstance();
    EXPECT_EQ(store.readAllGraphicsFile(), 28);
    ASSERT_EQ(store.getTemplates().size(), 28u);
    for (int id = 1; id <= 28; ++id) {
        const auto& read = store.getTemplates()[id - 1];
        EXPECT_EQ(read.id, id);
        EXPECT_EQ(read.name, "Graphics_" + std::to_string(id) + ".json");
        EXPECT_EQ(read.points.size(), std::size_t(POINTS));
    }
    EXPECT_TRUE(logged("pox:"));
}

// Files 6 to 8 exist but lie behind the gap at 5, so the first count is 4. The second scan needs a
// new store and a filled gap, so that the empty file 3 is what ends it at 2.
TEST_F(TemplateFolder, TheScanStopsAtTheFirstMissingOrEmptyFile) {
    writeTemplates(1, 4);
    writeTemplates(6, 8);
    EXPECT_EQ(store().readAllGraphicsFile(), 4) << "file 5 is missing";

    P008ReadParseJsonFile::destroyInstance();
    writeTemplates(5, 5);
    writeFile(3, "");
    EXPECT_EQ(store().readAllGraphicsFile(), 2) << "file 3 is empty";
    EXPECT_EQ(store().getTemplates().back().id, 2);
}

// Member p2dPath_200 must land at index 199. Sorted as text, the names would end with p2dPath_99
// and points[199].x would be 99.
TEST_F(TemplateFolder, ATemplatesPointsAreItsMembersInNumberOrder) {
    writeTemplates(1, 1);
    ASSERT_TRUE(store().readGraphicsFile(std::string(P008ReadParseJsonFile::TEMPLATE_FOLDER) +
                                         "Graphics_1.json"));
    const Path2D& points = store().getCurrentPoints();
    ASSERT_EQ(points.size(), std::size_t(POINTS));
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(points[0].y, -0.5);
    EXPECT_EQ(points[199].x, 200);
    EXPECT_EQ(points[199].y, -100);
}

// One spoiled file: a name for the failure trace, the file's whole text, and a piece of the log
// line it must cause.
struct BadFile {
    const char* what;
    std::string text;
    const char* logPart;
};

TEST_F(TemplateFolder, AFileThatHoldsNoStrokeIsLeftOutAndTheScanGoesOn) {
    std::string gap = templateText();
    // Renaming member 3 makes the count stop after 2 points, although members 4 to 200 are still
    // there.
    gap.replace(gap.find("\"p2dPath_3\""), 11, "\"p2dPath_x\"");
    std::string textX = templateText();
    textX.replace(textX.find("\"pointX\": 7,"), 12, "\"pointX\": \"7\",");
    std::string noY = templateText();
    noY.replace(noY.find("\"pointY\""), 8, "\"pointZ\"");
    std::string huge = templateText();
    // 1e999 is valid JSON but lies beyond the largest double, about 1.8e308.
    huge.replace(huge.find("\"pointX\": 9,"), 12, "\"pointX\": 1e999,");
    // The brackets balance, so the text is valid JSON and its depth is what gets tried.
    std::string deep = "{\"p2dPath_1\": " + std::string(300, '[') + std::string(300, ']') + "}";
    for (const BadFile& bad : {
             BadFile{"half a file", templateText().substr(0, 900), "left out"},
             BadFile{"an array", "[" + templateText() + "]", "not an object"},
             BadFile{"a point with a text", textX, "p2dPath_7 is not two numbers"},
             BadFile{"a point without y", noY, "p2dPath_1 is not two numbers"},
             BadFile{"members 1, 2 and 4 on", gap, "2 points instead of 200"},
             BadFile{"199 points", templateText(199), "199 points instead of 200"},
             BadFile{"201 points", templateText(201), "201 points instead of 200"},
             BadFile{"a number beyond a double", huge, "left out"},
             BadFile{"nesting 300 deep", deep, "left out"},
         }) {
        SCOPED_TRACE(bad.what);
        P008ReadParseJsonFile::destroyInstance();
        // Good files stand on both sides of the bad one. Reading 1 and 3 shows that a bad file is
        // skipped, where an empty or missing one would end the scan.
        writeTemplates(1, 3);
        writeFile(2, bad.text);
        expectLog(bad.logPart);
        EXPECT_EQ(store().readAllGraphicsFile(), 2);
        ASSERT_EQ(store().getTemplates().size(), 2u);
        EXPECT_EQ(store().getTemplates()[0].id, 1);
        EXPECT_EQ(store().getTemplates()[1].id, 3) << "the file's number stays its id";
        // Read by itself, the bad file must also leave no points behind, or an earlier file's
        // stroke could pass for its own.
        EXPECT_FALSE(store().readGraphicsFile(std::string(P008ReadParseJsonFile::TEMPLATE_FOLDER) +
                                              "Graphics_2.json"));
        EXPECT_TRUE(store().getCurrentPoints().empty());
    }
}

TEST_F(TemplateFolder, TemplatesAlreadyReadStayUntilTheStoreIsDestroyed) {
    writeTemplates(1, 2);
    EXPECT_EQ(store().readAllGraphicsFile(), 2);
    // A second scan returns its own count, 2, but appends to the list, which then holds 2 + 2 = 4.
    EXPECT_EQ(store().readAllGraphicsFile(), 2);
    EXPECT_EQ(store().getTemplates().size(), 4u);
    P008ReadParseJsonFile::destroyInstance();
    EXPECT_TRUE(store().getTemplates().empty());
}

TEST_F(TemplateFolder, TheRecogniserTakesTheStoresTemplatesInOrder) {
    writeTemplates(1, 3);
    // The recogniser is handed no templates, so the store must be filled before loadTemplates().
    store().readAllGraphicsFile();
    P008GeometricRecognizer recognizer;
    recognizer.loadTemplates();
    ASSERT_EQ(recognizer.getTemplates().size(), 3u);
    EXPECT_EQ(recognizer.getTemplates()[2].name, "Graphics_3.json");
    EXPECT_EQ(recognizer.getTemplates()[2].id, 3);
}
