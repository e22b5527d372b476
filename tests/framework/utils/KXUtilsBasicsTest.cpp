/*
 * Checks helpers that work without `KXUtils::start`: padding numbers onto text, swapping suffixes
 * in file names, reading the time, and working out visibility, scale and rotation along a node's
 * parents. The text helpers run through tables of arguments and expected results. Null text and
 * null nodes are valid inputs and give a neutral result.
 */
#include "framework/utils/KXUtils.h"

#include "platform/base/Clock.h"
#include "platform/engine/Node.h"
#include "tests/support/PlatformFixture.h"

#include <climits>
#include <string>
#include <vector>

namespace {

class KXUtilsBasics : public PlatformFixture {};

// `digits` is a minimum width: longer numbers stay whole, zero or negative widths add no padding,
// and a minus sign takes one place, so -7 at 3 becomes -07.
struct AddIntCase {
    const char* text;
    int number;
    int digits;
    std::string expected;
};

struct SuffixCase {
    const char* file;
    const char* separator;
    const char* suffix; // null: remove only
    std::string expected;
};

} // namespace

TEST_F(KXUtilsBasics, StringAddIntPadsToTheWidth) {
    const std::vector<AddIntCase> cases = {
        {"frame", 7, 3, "frame007"},
        {"frame", 1234, 3, "frame1234"},
        {"frame", 7, 0, "frame7"},
        {"EndTouchId", 12, 1, "EndTouchId12"},
        {"", 0, 2, "00"},
        {"n", -7, 3, "n-07"},
        {nullptr, 5, 1, "5"},
        {"x", 3, -4, "x3"},
        {"big", 1, 12, "big000000000001"},
        {"max", INT_MAX, 1, "max2147483647"},
    };
    for (const AddIntCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(KXUtils::stringAddInt(c.text, c.number, c.digits), c.expected);
        // This overload appends to the string it is given, and a std::string cannot be built from
        // null, hence the empty text.
        std::string appended = c.text ? c.text : "";
        KXUtils::stringAddInt(appended, c.number, c.digits);
        EXPECT_EQ(appended, c.expected);
    }
}

TEST_F(KXUtilsBasics, FileSuffixesAreSwappedInsideTheFileName) {
    // Only the part between the last slash and the last dot is searched: dir_a/b.png keeps its
    // folder's underscore, and a.b.png becomes a.b-x.png. A name without an extension comes back
    // unchanged, even if a folder has a dot. An existing suffix is replaced, so a_closed.png
    // becomes a_opened.png.
    const std::vector<SuffixCase> cases = {
        {"a_opened.png", "_", nullptr, "a.png"},
        {"a.png", "_", nullptr, "a.png"},
        {"dir_a/b.png", "_", nullptr, "dir_a/b.png"},
        {"btn_s.png", "_", nullptr, "btn.png"},
        {"dir/btn_s.png", "_", nullptr, "dir/btn.png"},
        {"noextension_s", "_", nullptr, "noextension_s"},
        {"a.v2_s", "_", nullptr, "a.v2_s"},
        {"", "_", nullptr, ""},
        {nullptr, "_", nullptr, ""},
        {"a_b.png", nullptr, nullptr, "a_b.png"},
        {"a_b.png", "", nullptr, "a_b.png"},
        {"btn.png", "_", "s", "btn_s.png"},
        {"a.png", "_", "opened", "a_opened.png"},
        {"a_closed.png", "_", "opened", "a_opened.png"},
        {"dir/a.png", "_", "s", "dir/a_s.png"},
        {"noextension", "_", "s", "noextension"},
        {"sounds.v2/button", "_", "s", "sounds.v2/button"},
        {"a.b.png", "-", "x", "a.b-x.png"},
    };
    for (const SuffixCase& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string result = c.suffix ? KXUtils::addFileSuffix(c.file, c.separator, c.suffix)
                                      : KXUtils::removeFileSuffix(c.file, c.separator);
        EXPECT_EQ(result, c.expected);
    }
    EXPECT_EQ(KXUtils::addFileSuffix("page.png", "_", 3), "page_3.png");
    EXPECT_EQ(KXUtils::addFileSuffix("page_2.png", "_", 10), "page_10.png");
}

TEST_F(KXUtilsBasics, MillisecondReadsTheProcessClock) {
    pl::Clock::setFixed(1'700'000'000'123'999LL);
    EXPECT_EQ(KXUtils::millisecond(), 1'700'000'000'123LL);
    // Microseconds are cut, not rounded: 123,999 reads as 123, and 1,001 more makes 125,000, which
    // reads as 125.
    pl::Clock::advance(1'001);
    EXPECT_EQ(KXUtils::millisecond(), 1'700'000'000'125LL);
}

TEST_F(KXUtilsBasics, VisibilityScaleAndRotationRunUpTheTree) {
    pl::Node* grand = pl::Node::create();
    pl::Node* parent = pl::Node::create();
    pl::Node* node = pl::Node::create();
    grand->addChild(parent);
    parent->addChild(node);
    EXPECT_TRUE(KXUtils::isVisibleInParent(node));
    EXPECT_TRUE(KXUtils::isVisibleInParent(nullptr));
    grand->setVisible(false);
    EXPECT_FALSE(KXUtils::isVisibleInParent(node));

    node->setScale(2);
    parent->setScale(0.5f);
    // Scales multiply up the tree: 2 * 0.5 * 1 is 1. With grand at (3, -1) the result keeps the
    // negative sign of the mirrored axis.
    EXPECT_EQ(KXUtils::getNodeToWorldScale(node), pl::Vec2(1, 1));
    grand->setScale(3, -1);
    EXPECT_EQ(KXUtils::getNodeToWorldScale(node), pl::Vec2(3, -1));

    node->setRotation(30);
    parent->setRotationSkewX(10);
    parent->setRotationSkewY(-20);
    grand->setRotation(5);
    // Rotations add up per axis: 30 + 10 + 5 is 45 for x, and 30 - 20 + 5 is 15 for y. The single
    // value equals the x sum.
    EXPECT_FLOAT_EQ(KXUtils::getNodeToWorldRotation(node), 45);
    EXPECT_EQ(KXUtils::getNodeToWorldRotationXY(node), pl::Vec2(45, 15));
    EXPECT_EQ(KXUtils::getNodeToWorldScale(nullptr), pl::Vec2(1, 1));
    EXPECT_EQ(KXUtils::getNodeToWorldRotationXY(nullptr), pl::Vec2(0, 0));
}
