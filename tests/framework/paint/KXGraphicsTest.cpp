/*
 * Exercises the pixel routines of KXGraphics on tiny images built in memory: alpha conversion,
 * colour matching, single-pixel access and the scanline fill. Input pictures are written as rows
 * of letters, turned into RGBA bytes, passed to the code under test and read back as letters, so a
 * failed comparison prints as two small pictures. The fill is first checked whole, through a table
 * of cases, and then through its two parts, the run painter and the seed search. Tests that look
 * for log messages must start the log capture before the call and stop it afterwards.
 */
#include "framework/paint/KXGraphics.h"

#include "platform/base/Log.h"
#include "platform/render/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// colourOf() and rowsOf() both rely on these values; a new colour needs a letter in both, or it
// would read back as '?'.
const pl::Color4B WHITE(255, 255, 255, 255);
const pl::Color4B BLACK(0, 0, 0, 255);
const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREY(128, 128, 128, 255);

// Gives an image up through release() instead of delete, so that a unique_ptr can own an image
// made with new.
struct ImageDeleter {
    void operator()(pl::Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<pl::Image, ImageDeleter>;

pl::Color4B colourOf(char c) {
    switch (c) {
    case '#':
        return BLACK;
    case 'F':
        return RED;
    case 'g':
        return GREY;
    default:
        return WHITE;
    }
}

// One string per row, row 0 (first in memory) first: '.' white, '#' black, 'F' red, 'g' grey.
ImagePtr picture(const std::vector<std::string>& rows) {
    std::vector<unsigned char> bytes;
    for (const std::string& row : rows) {
        for (char c : row) {
            const pl::Color4B colour = colourOf(c);
            bytes.insert(bytes.end(), {colour.r, colour.g, colour.b, colour.a});
        }
    }
    ImagePtr image(new pl::Image());
    // The width comes from the first row, so there must be at least one row and all rows must be
    // equally long; otherwise the byte count would not fit width times height.
    image->initWithRawData(bytes.data(), int(rows[0].size()), int(rows.size()));
    return image;
}

// The image back as rows of the same letters ('?' for any other colour).
std::vector<std::string> rowsOf(const pl::Image& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.getHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.getWidth(); ++x) {
            const pl::Color4B c = image.getPixel(x, y);
            // The comparison is exact: a colour that is off by one in a single channel already
            // gives '?', so a blended or partly written pixel cannot pass for one of the four.
            row += c == WHITE ? '.' : c == BLACK ? '#' : c == RED ? 'F' : c == GREY ? 'g' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

ImagePtr onePixel(const pl::Color4B& colour) {
    ImagePtr image(new pl::Image());
    const unsigned char bytes[4] = {colour.r, colour.g, colour.b, colour.a};
    image->initWithRawData(bytes, 1, 1);
    return image;
}

} // namespace

TEST(KXGraphicsAlpha, PremultiplyAndReverseTruncate) {
    struct Case {
        pl::Color4B in;
        bool reverse;
        pl::Color4B out;
    };
    // Forward is c * a / 255: 200 * 128 / 255 = 100.4 gives 100. Reverse is c * 255 / a and drops
    // the fraction: 50 * 255 / 128 = 99.6 gives 99, where rounding would give 100.
    const Case cases[] = {
        {{200, 100, 50, 128}, false, {100, 50, 25, 128}},
        {{100, 50, 25, 128}, true, {199, 99, 49, 128}},
        {{255, 255, 255, 255}, true, {255, 255, 255, 255}},
        {{10, 20, 30, 0}, false, {0, 0, 0, 0}},
        // Alpha 0 has no colour to recover: black, no division by zero.
        {{10, 20, 30, 0}, true, {0, 0, 0, 0}},
        // Channels above alpha (input that was not premultiplied) stop at 255.
        {{200, 64, 10, 100}, true, {255, 163, 25, 100}},
    };
    for (const Case& c : cases) {
        // Both conversions change the image in place, so each case needs a fresh one.
        ImagePtr image = onePixel(c.in);
        c.reverse ? KXGraphics::unblendAlpha(image.get()) : KXGraphics::blendAlpha(image.get());
        EXPECT_EQ(c.out, image->getPixel(0, 0)) << int(c.in.r) << " reverse " << c.reverse;
    }
}

TEST(KXGraphicsMatch, SumOfChannelDifferencesAgainstTolerance) {
    const std::vector<pl::Color4B> borders{RED, BLACK};
    // The colour is 10 + 10 + 10 = 30 away from black, within 40; the next one is 50 away. Both
    // are 265 away from red, so only black can match, and one matching entry is enough.
    EXPECT_TRUE(KXGraphics::ccc4BEqual(pl::Color4B(10, 10, 10, 255), borders, 40));
    EXPECT_FALSE(KXGraphics::ccc4BEqual(pl::Color4B(20, 20, 10, 255), borders, 40));
    // The limit is inclusive: distance 0 passes at tolerance 0, while an alpha that differs by 1
    // does not.
    EXPECT_TRUE(KXGraphics::ccc4BEqual(BLACK, borders, 0));
    EXPECT_FALSE(KXGraphics::ccc4BEqual(pl::Color4B(0, 0, 0, 254), borders, 0));
    // Alpha counts too.
    EXPECT_FALSE(KXGraphics::ccc4BEqual(pl::Color4B(0, 0, 0, 0), {BLACK}, 254));
    // With no border colours there is nothing to match, however large the tolerance.
    EXPECT_FALSE(KXGraphics::ccc4BEqual(BLACK, {}, 1000));
}

TEST(KXGraphicsPixels, ReadAndWriteInsideRefuseOutside) {
    ImagePtr image = picture({"...", "..."});
    KXGraphics::setPointColor(image.get(), 2, 1, RED);
    pl::Color4B read;
    KXGraphics::getPointColor(image.get(), 2, 1, &read);
    EXPECT_EQ(RED, read);
    EXPECT_EQ(0xff0000ffu, KXGraphics::getImagePointColor(image.get(), 2, 1));
    EXPECT_EQ(0xffffffffu, KXGraphics::getImagePointColor(image.get(), 0, 0));

    pl::LogCapture::start();
    // Taken after the valid write above, so the later comparison shows that the refused writes
    // changed nothing.
    const std::vector<std::string> before = rowsOf(*image);
    // Both sides are covered in x and y; 3 and 2 are the width and height themselves, the first
    // values past the end.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, 2}, {0, -9}}) {
        KXGraphics::setImagePointColor(image.get(), x, y, BLACK);
        // A refused read overwrites its output with transparent black. On the first round this
        // replaces the red read earlier, so a stale colour would show up here.
        KXGraphics::getImagePointColor(image.get(), x, y, &read);
        EXPECT_EQ(pl::Color4B(0, 0, 0, 0), read);
        EXPECT_EQ(0u, KXGraphics::getImagePointColor(image.get(), x, y));
    }
    EXPECT_EQ(before, rowsOf(*image));
    EXPECT_TRUE(pl::LogCapture::contains("setPointColor: pixel (3, 0) outside the 3x2 image"));
    KXGraphics::setPointColor(nullptr, 0, 0, RED);
    EXPECT_TRUE(pl::LogCapture::contains("setPointColor: no image"));
    pl::LogCapture::stop();
}

// One row of the fill table: the picture before, the arguments of fillColor() and the picture
// expected afterwards. The fill colour is red in all cases.
struct FillCase {
    const char* name;
    std::vector<std::string> before;
    pl::Vec2 seed;
    std::vector<pl::Color4B> borders;
    int tolerance;
    std::vector<std::string> after;
};

// googletest finds this by argument lookup and prints the case name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class KXGraphicsFill : public testing::TestWithParam<FillCase> {};

TEST_P(KXGraphicsFill, PaintsTheRegionAsScanned) {
    const FillCase& c = GetParam();
    ImagePtr image = picture(c.before);
    KXGraphics::fillColor(image.get(), c.seed, RED, c.borders, c.tolerance);
    EXPECT_EQ(c.after, rowsOf(*image));
}

// Neighbouring rows are searched only inside the picture's outer frame, so row 0 is painted just
// when the seed lies in it. In the opening case the run in row 3 leaves the box at column 5 and
// reaches column 6, which then fills in rows 1 to 4; column 7, row 0 and row 5 stay white. The
// case names become part of the test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Images, KXGraphicsFill,
    testing::Values(
        FillCase{"EmptyBordersLeaveTheOuterFrame",
                 {"........", "........", "........", "........", "........", "........"},
                 {3, 0},
                 {},
                 0,
                 {".FFFFFF.", ".FFFFFF.", ".FFFFFF.", ".FFFFFF.", ".FFFFFF.", "........"}},
        FillCase{"InsideABox",
                 {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"},
                 {3.7f, 2.2f},
                 {BLACK},
                 0,
                 {"........", ".#####..", ".#FFF#..", ".#FFF#..", ".#####..", "........"}},
        FillCase{"OpeningLetsTheFillOut",
                 {"........", ".#####..", ".#...#..", ".#......", ".#####..", "........"},
                 {3, 2},
                 {BLACK},
                 0,
                 {"........", ".#####F.", ".#FFF#F.", ".#FFFFF.", ".#####F.", "........"}},
        // A seed on a border paints only the run to its left, from one column left of it.
        FillCase{"SeedOnABorder",
                 {"........", "...#....", "........"},
                 {3, 1},
                 {BLACK},
                 0,
                 {"........", ".FF#....", "........"}},
        // A seed left of the image is clamped into column 0, which its own run then paints.
        FillCase{"SeedClampedIntoColumnZero",
                 {"......", "..#...", "......"},
                 {-5, 1},
                 {BLACK},
                 0,
                 {"......", "FF#...", "......"}},
        // Grey (sum 3 * 128 from white) stops the fill only under a large enough tolerance.
        FillCase{"ToleranceMakesNearColoursBorders",
                 {"......", ".ggg..", ".g.g..", ".ggg..", "......"},
                 {2, 2},
                 {BLACK},
                 384,
                 {"......", ".ggg..", ".gFg..", ".ggg..", "......"}},
        FillCase{"BelowTheToleranceGreyIsPaintedOver",
                 {"......", ".ggg..", ".g.g..", ".ggg..", "......"},
                 {2, 2},
                 {BLACK},
                 383,
                 {"......", ".FFFF.", ".FFFF.", ".FFFF.", "......"}},
        // Runs cross pixels already of the fill colour; those never seed, so the pixel beyond
        // them in the neighbouring row is reached through the run's last fillable pixel.
        FillCase{"FillColouredPixelsAreCrossedButNeverSeed",
                 {"#######", "#...#.#", "#..F..#", "#######"},
                 {1, 2},
                 {BLACK},
                 0,
                 {"#######", "#FFF#F#", "#FFFFF#", "#######"}}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(KXGraphicsFillLine, CountsWhatItPaints) {
    ImagePtr image = picture({"........", "..#.....", "........"});
    // Going right, the run includes its start and stops before the last column: 3, 4, 5 and 6 make
    // four pixels.
    EXPECT_EQ(4, KXGraphics::fillLine(image.get(), {3, 1}, RED, {BLACK}, false, 0));
    EXPECT_EQ(0, KXGraphics::fillLine(image.get(), {3, 1}, RED, {BLACK}, true, 0));
    // Going left, the run begins one column before the start and leaves column 0 alone, so only
    // column 1 is painted.
    EXPECT_EQ(1, KXGraphics::fillLine(image.get(), {2, 0}, RED, {BLACK}, true, 0));
    EXPECT_EQ(0, KXGraphics::fillLine(image.get(), {0, 2}, RED, {BLACK}, true, 0));
    EXPECT_EQ(2, KXGraphics::fillLine(image.get(), {10, 2}, RED, {BLACK}, false, 0));
    EXPECT_EQ((std::vector<std::string>{".F......", "..#FFFF.", "........"}), rowsOf(*image));
}

TEST(KXGraphicsSeeds, OneSeedPerRunAtItsLastPixel) {
    ImagePtr image = picture({"........", "..#F..#.", "........"});
    std::vector<pl::Vec2> stack;
    KXGraphics::searchNewSeed(image.get(), stack, 0, 7, 1, RED, {BLACK}, 0);
    // Columns 0-1, 4-5 and 7 can be filled, and each run gives its right end. Column 2 is a border
    // and column 3 already has the fill colour, so neither becomes a seed.
    EXPECT_EQ((std::vector<pl::Vec2>{{1, 1}, {5, 1}, {7, 1}}), stack);
    stack.clear();
    // The first and last rows give no seeds although they are white throughout, which keeps the
    // fill from spreading into them.
    KXGraphics::searchNewSeed(image.get(), stack, 0, 7, 0, RED, {BLACK}, 0);
    KXGraphics::searchNewSeed(image.get(), stack, 0, 7, 2, RED, {BLACK}, 0);
    EXPECT_TRUE(stack.empty());
}

// The table's tests are registered under the prefix Images/, so this plain test can share the
// suite name.
TEST(KXGraphicsFill, NullImageAndNaNSeedAreSafe) {
    pl::LogCapture::start();
    KXGraphics::fillColor(nullptr, {1, 1}, RED, BLACK, 0);
    EXPECT_TRUE(pl::LogCapture::contains("fillColor: no image"));
    pl::LogCapture::stop();
    ImagePtr image = picture({"....", "....", "...."});
    // The result is that of a seed at (0, 0): row 0 is painted from column 0, row 1 from column 1,
    // and the last row and column stay white. A single border colour is accepted in place of a
    // list.
    KXGraphics::fillColor(image.get(), {NAN, NAN}, RED, BLACK, 0);
    EXPECT_EQ((std::vector<std::string>{"FFF.", ".FF.", "...."}), rowsOf(*image));
}
