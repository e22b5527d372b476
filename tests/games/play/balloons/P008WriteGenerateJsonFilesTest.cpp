/*
 * Checks that a stroke is saved as a JSON template and comes back unchanged through the store that
 * reads such files. The writer is a shared instance that takes a file name and a path of points
 * first and writes when told to save. The tests look at the text's layout, at the exact values
 * after a round trip, and at the refusal of a point that JSON can't express.
 */
#include "games/play/balloons/P008WriteGenerateJsonFiles.h"

#include "games/play/balloons/P008ReadParseJsonFile.h"
#include "platform/engine/FileUtils.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

using FingerRecognizer::P008GeometricRecognizer;
using FingerRecognizer::Path2D;

namespace {

// Points with long decimals of both signs, as a normalised stroke has.
Path2D recordedStroke(int count) {
    Path2D points;
    for (int i = 0; i < count; ++i) {
        // Dividing by 3 and 7 gives values whose decimals don't end: point 0 is (0,
        // -17.857142...). A writer that rounds too early is caught by them.
        points.push_back({125 * std::sin(i * 0.1) / 3, -125 * std::cos(i * 0.37) / 7});
    }
    return points;
}

std::string writtenText() {
    return pl::FileUtils::getInstance().getStringFromFile(
        P008WriteGenerateJsonFiles::getInstance()->filePath());
}

} // namespace

using ShapeTemplateWriter = PlatformFixture;

TEST_F(ShapeTemplateWriter, AStrokeIsWrittenMemberByMemberWithFourSpaceIndents) {
    P008WriteGenerateJsonFiles* writer = P008WriteGenerateJsonFiles::getInstance();
    writer->setFileName("Graphics_6.json");
    writer->setP2dPath(recordedStroke(P008GeometricRecognizer::POINT_COUNT));
    ASSERT_TRUE(writer->saveUserToFile());
    EXPECT_EQ(writer->filePath(), writableFolder() + "writable/" +
                                      P008ReadParseJsonFile::TEMPLATE_FOLDER + "Graphics_6.json");

    std::string text = writtenText();
    // rfind from position 0 can match nowhere but at the very start, so this is a "starts with"
    // check.
    EXPECT_EQ(text.rfind("{\n    \"p2dPath_1\": {\n        \"pointX\": ", 0), 0u)
        << text.substr(0, 80);
    std::size_t previous = 0;
    for (int number = 1; number <= P008GeometricRecognizer::POINT_COUNT; ++number) {
        // The closing quote keeps p2dPath_1 from matching p2dPath_10.
        std::size_t member = text.find("\"p2dPath_" + std::to_string(number) + "\"");
        ASSERT_NE(member, std::string::npos) << number;
        EXPECT_GT(member, previous) << "members in point order";
        std::size_t x = text.find("\"pointX\"", member);
        std::size_t y = text.find("\"pointY\"", member);
        EXPECT_LT(x, y);
        previous = member;
    }
    EXPECT_EQ(text.find("p2dPath_201"), std::string::npos);
}

TEST_F(ShapeTemplateWriter, AWrittenStrokeReadsBackAsTheSameDoubles) {
    Path2D stroke = recordedStroke(P008GeometricRecognizer::POINT_COUNT);
    P008WriteGenerateJsonFiles* writer = P008WriteGenerateJsonFiles::getInstance();
    writer->setFileName("Graphics_1.json");
    writer->setP2dPath(stroke);
    ASSERT_TRUE(writer->saveUserToFile());

    // Points the store at the folder just written, in place of the asset root. File 2 doesn't
    // exist there, so the scan ends with a count of 1.
    pl::FileUtils::getInstance().setSearchPaths({writableFolder() + "writable/"});
    P008ReadParseJsonFile* store = P008ReadParseJsonFile::getInstance();
    ASSERT_EQ(store->readAllGraphicsFile(), 1);
    const Path2D& read = store->getTemplates().front().points;
    ASSERT_EQ(read.size(), stroke.size());
    for (std::size_t i = 0; i < stroke.size(); ++i) {
        // Compared without tolerance: a double needs up to 17 significant digits in text to come
        // back as the same value.
        EXPECT_EQ(read[i].x, stroke[i].x) << i;
        EXPECT_EQ(read[i].y, stroke[i].y) << i;
    }
}

TEST_F(ShapeTemplateWriter, APointThatIsNotAFiniteNumberWritesNothing) {
    Path2D stroke = recordedStroke(10);
    // JSON has no way to write NaN, and one such point among ten must stop the whole file.
    stroke[4].y = std::numeric_limits<double>::quiet_NaN();
    P008WriteGenerateJsonFiles* writer = P008WriteGenerateJsonFiles::getInstance();
    writer->setFileName("Graphics_7.json");
    writer->setP2dPath(stroke);
    expectLog("Graphics_7.json not written");
    EXPECT_FALSE(writer->saveUserToFile());
    // Not even an empty file may remain, because the store's scan would end at it and miss the
    // templates behind it.
    EXPECT_FALSE(std::filesystem::exists(writer->filePath()));
}
