/*
 * Checks how a finger stroke is brought into a comparable form and matched with templates, first
 * with the asset pack's templates and then with small made-up ones. recognize normalises the
 * caller's stroke in place and compares it with the templates point by point; the nearest wins if
 * its distance is below 70. The score falls from 1 by that distance over half the diagonal of the
 * scaling square. The later tests take steps singly, among them resampling, the bounding box,
 * scaling and centring.
 */
#include "games/play/balloons/P008GeometricRecognizer.h"

#include "games/play/balloons/P008ReadParseJsonFile.h"
#include "tests/games/play/balloons/ShapeStrokes.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using FingerRecognizer::P008GeometricRecognizer;
using FingerRecognizer::P008MatchResult;
using FingerRecognizer::Path2D;
using FingerRecognizer::Point2D;

namespace {

// Half the diagonal of a square with sides of 250: 250 * sqrt(2) / 2.
constexpr double HALF_DIAGONAL = 176.7766952966369;

// A recogniser filled from the asset pack's template files, as the stroke layer fills it.
class PackRecognizer : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The files are read before loadTemplates, which fills the recogniser from them. A wrong
        // count ends the set-up, and googletest then does not run the test body.
        ASSERT_EQ(P008ReadParseJsonFile::getInstance()->readAllGraphicsFile(),
                  ShapeStrokes::templateCount());
        recognizer.loadTemplates();
    }
    P008GeometricRecognizer recognizer;
};

// Leaves the given path alone, so one normalised path can serve as the base of several templates.
Path2D shifted(const Path2D& points, double dx, double dy) {
    Path2D moved;
    for (const Point2D& p : points) {
        moved.push_back({p.x + dx, p.y + dy});
    }
    return moved;
}

// A straight line from (x0, y0) to (x1, y1) with `count` points.
Path2D line(double x0, double y0, double x1, double y1, int count) {
    // Both ends are included, so there are count - 1 gaps; count has to be at least 2, as 1 would
    // divide zero by zero.
    Path2D points;
    for (int i = 0; i < count; ++i) {
        double t = double(i) / (count - 1);
        points.push_back({x0 + t * (x1 - x0), y0 + t * (y1 - y0)});
    }
    return points;
}

} // namespace

TEST_F(PackRecognizer, EveryTemplatesOwnShapeDrawnByAFingerIsRecognised) {
    ASSERT_EQ(recognizer.getTemplates().size(), std::size_t(ShapeStrokes::templateCount()));
    for (int id = 1; id <= ShapeStrokes::templateCount(); ++id) {
        // One count lies below the 200 points of the normal form and two lie above it, so
        // resampling has to add points as well as thin them out.
        for (int samples : {40, 300, 1000}) {
            SCOPED_TRACE("template " + std::to_string(id) + ", " + std::to_string(samples) +
                         " points");
            Path2D stroke = ShapeStrokes::strokeOf(id, samples);
            P008MatchResult result = recognizer.recognize(stroke);
            EXPECT_EQ(result.id, id);
            EXPECT_EQ(result.name, P008ReadParseJsonFile::templateFileName(id));
            // 1 - 70 / 176.78 is about 0.604, the score at the matching limit.
            EXPECT_GT(result.score, 1 - 70 / HALF_DIAGONAL);
            EXPECT_LE(result.score, 1.0);
        }
    }
}

TEST_F(PackRecognizer, AScribbleMatchesNothing) {
    Path2D stroke = ShapeStrokes::scribble();
    P008MatchResult result = recognizer.recognize(stroke);
    EXPECT_EQ(result.name, "");
    // A score of 1.0 is also that of a perfect match, so a caller has to look at the name or the
    // id to tell the two apart.
    EXPECT_EQ(result.score, 1.0);
    EXPECT_EQ(result.id, 0);
    EXPECT_EQ(stroke.size(), std::size_t(P008GeometricRecognizer::POINT_COUNT))
        << "the caller's stroke is normalised even without a match";
}

// How far the template is moved, and whether the stroke is still to match it.
struct ThresholdCase {
    double offset;
    bool matches;
};

TEST(P008GeometricRecognizer, ATemplateMatchesOnlyCloserThanSeventyUnits) {
    P008GeometricRecognizer recognizer;
    Path2D drawn = line(100, 100, 300, 220, 50);
    // The templates below are the stroke's own normal form moved along x, so each pair of points
    // lies the offset apart, and so does their mean.
    Path2D normalised = recognizer.normalizePath(drawn);
    for (ThresholdCase threshold : {ThresholdCase{0, true}, ThresholdCase{69.99, true},
                                    ThresholdCase{70.01, false}, ThresholdCase{120, false}}) {
        SCOPED_TRACE("template moved by " + std::to_string(threshold.offset));
        P008GeometricRecognizer withTemplate;
        withTemplate.addTemplate("moved", shifted(normalised, threshold.offset, 0), 9);
        // recognize rewrites its argument, so each round starts from a copy of the drawn line.
        Path2D stroke = drawn;
        P008MatchResult result = withTemplate.recognize(stroke);
        if (threshold.matches) {
            EXPECT_EQ(result.name, "moved");
            EXPECT_EQ(result.id, 9);
            // At offset 0 this is 1, at 69.99 about 0.604.
            EXPECT_NEAR(result.score, 1 - threshold.offset / HALF_DIAGONAL, 1e-9);
        } else {
            EXPECT_EQ(result.name, "");
            EXPECT_EQ(result.id, 0);
            EXPECT_EQ(result.score, 1.0);
        }
    }
}

// nextafter gives the largest double below 70, so the rounds use two neighbouring values: the
// limit itself, which must fail, and the last one that matches.
TEST(P008GeometricRecognizer, ADistanceOfExactlySeventyIsNoMatch) {
    // A single point normalises to exactly the origin and is compared on that one point.
    for (double x : {70.0, std::nextafter(70.0, 0.0)}) {
        P008GeometricRecognizer recognizer;
        // The template may be longer than the stroke; the comparison runs over the stroke's
        // points.
        Path2D templatePoints(P008GeometricRecognizer::POINT_COUNT, Point2D{x, 0});
        recognizer.addTemplate("edge", templatePoints, 4);
        Path2D stroke{{400, 300}};
        P008MatchResult result = recognizer.recognize(stroke);
        ASSERT_EQ(stroke.size(), 1u);
        EXPECT_EQ(stroke.front().x, 0);
        EXPECT_EQ(stroke.front().y, 0);
        EXPECT_EQ(result.id, x < 70 ? 4 : 0) << x;
    }
}

TEST(P008GeometricRecognizer, ATieGoesToTheEarlierTemplate) {
    P008GeometricRecognizer recognizer;
    Path2D drawn = line(0, 0, 200, 200, 30);
    Path2D normalised = recognizer.normalizePath(drawn);
    // Both templates lie 5 units from the stroke, one along x and one along y. A later template
    // has to be nearer, not just as near, to replace the first.
    recognizer.addTemplate("first", shifted(normalised, 5, 0), 1);
    recognizer.addTemplate("second", shifted(normalised, 0, 5), 2);
    P008MatchResult result = recognizer.recognize(drawn);
    EXPECT_EQ(result.name, "first");
    EXPECT_EQ(result.id, 1);
}

TEST(P008GeometricRecognizer, WithoutTemplatesTheResultIsEmptyWithScoreZero) {
    P008GeometricRecognizer recognizer;
    Path2D stroke = line(10, 10, 90, 40, 12);
    P008MatchResult result = recognizer.recognize(stroke);
    EXPECT_EQ(result.name, "");
    // Zero sets this case apart from a stroke that found no template near enough, which scores
    // 1.0.
    EXPECT_EQ(result.score, 0.0);
    EXPECT_EQ(result.id, 0);
    EXPECT_EQ(stroke.size(), std::size_t(P008GeometricRecognizer::POINT_COUNT));
}

TEST(P008GeometricRecognizer, AddingATemplateCountsTheTemplatesOfThatName) {
    P008GeometricRecognizer recognizer;
    Path2D points(P008GeometricRecognizer::POINT_COUNT);
    // The result counts the new template too. Names are compared with their case, so A starts
    // again at 1, and the ids play no part.
    EXPECT_EQ(recognizer.addTemplate("a", points, 1), 1);
    EXPECT_EQ(recognizer.addTemplate("b", points, 2), 1);
    EXPECT_EQ(recognizer.addTemplate("a", points, 3), 2);
    EXPECT_EQ(recognizer.addTemplate("a", points, 4), 3);
    EXPECT_EQ(recognizer.addTemplate("A", points, 5), 1);
}

TEST(P008GeometricRecognizer, AStrokeThatNeverMovesComesBackUnchangedAndMatchesNothing) {
    P008GeometricRecognizer recognizer;
    Path2D still(5, Point2D{120, 80});
    // The path has no length to divide, so its five points come back instead of 200.
    EXPECT_EQ(recognizer.resample(still).size(), still.size());
    // A template of points at the origin, where the still stroke normalises to.
    recognizer.addTemplate("origin", Path2D(P008GeometricRecognizer::POINT_COUNT), 3);
    Path2D stroke = still;
    // Even a template at the origin must not match: unlike the single point above, a still stroke
    // of several points is turned down.
    P008MatchResult result = recognizer.recognize(stroke);
    EXPECT_EQ(result.name, "");
    EXPECT_EQ(result.score, 1.0);
    EXPECT_EQ(stroke.size(), still.size());
}

TEST(P008GeometricRecognizer, ATemplateShorterThanTheStrokeIsNeverCompared) {
    P008GeometricRecognizer recognizer;
    Path2D drawn = line(50, 60, 400, 300, 80);
    Path2D normalised = recognizer.normalizePath(drawn);
    // The first 20 points of the stroke's own normalised form: a perfect match as far as it goes.
    recognizer.addTemplate("short", Path2D(normalised.begin(), normalised.begin() + 20), 1);
    // An infinite distance can never fall below 70, so the short template cannot win however well
    // its points fit.
    EXPECT_TRUE(
        std::isinf(recognizer.pathDistance(normalised, recognizer.getTemplates()[0].points)));
    P008MatchResult result = recognizer.recognize(drawn);
    EXPECT_EQ(result.id, 0);
    EXPECT_EQ(result.score, 1.0);
}

TEST(P008GeometricRecognizer, ResamplingSpacesTwoHundredPointsEvenly) {
    P008GeometricRecognizer recognizer;
    // 200 points make 199 gaps, so a path 199 long gets a spacing of 1 and point i lies at x = i.
    Path2D resampled = recognizer.resample({{0, 0}, {199, 0}});
    ASSERT_EQ(resampled.size(), std::size_t(P008GeometricRecognizer::POINT_COUNT));
    for (std::size_t i = 0; i < resampled.size(); ++i) {
        EXPECT_NEAR(resampled[i].x, double(i), 1e-9);
        EXPECT_EQ(resampled[i].y, 0);
    }
    // Corners are cut at the same spacing: a path of 3 + 4 with 200 points.
    Path2D corner = recognizer.resample({{0, 0}, {3, 0}, {3, 4}});
    ASSERT_EQ(corner.size(), std::size_t(P008GeometricRecognizer::POINT_COUNT));
    for (std::size_t i = 1; i < corner.size(); ++i) {
        // The spacing is measured along the path: 7 / 199 is about 0.035. A gap that spans the
        // corner is shorter in a straight line, hence an upper bound and not an equality.
        double step = recognizer.getDistance(corner[i - 1], corner[i]);
        EXPECT_LE(step, 7.0 / 199 + 1e-9);
    }
    EXPECT_NEAR(corner.back().x, 3, 1e-9);
    EXPECT_NEAR(corner.back().y, 4, 1e-9);
    // One point or none leaves nothing to divide, and the path keeps its size.
    EXPECT_EQ(recognizer.resample({{5, 6}}).size(), 1u);
    EXPECT_TRUE(recognizer.resample({}).empty());
}

TEST(P008GeometricRecognizer, ResamplingEndsAtThePointCountEvenAtHugeCoordinates) {
    // Steps smaller than a double's spacing there: the walk could never reach the next point.
    P008GeometricRecognizer recognizer;
    // Doubles near 1e17 are 16 apart, while a step is 1024 / 199, about 5.1. Adding it rounds back
    // to the same number, so the walk needs the point count as a stop.
    Path2D far = {{1e17, 0}, {1e17 + 1024, 0}};
    EXPECT_LE(recognizer.resample(far).size(), std::size_t(P008GeometricRecognizer::POINT_COUNT));
}

// Two opposite corners of a stroke and the box expected for them.
struct BoxCase {
    double x0, x1, y0, y1;
    double left, top, width, height;
};

TEST(P008GeometricRecognizer, TheBoundingBoxKeepsEdgesAtSeventyForStrokesAwayFromTheOrigin) {
    P008GeometricRecognizer recognizer;
    // The expected boxes follow from a minimum that starts at 70 and a maximum that starts at -70.
    // With x from 500 to 700 the left edge stays 70 and the width is 700 - 70 = 630; with x from
    // -300 to -200 the right edge stays -70 and the width is 230. The second stroke reaches past
    // both start values and gets its true box.
    for (BoxCase box :
         {BoxCase{500, 700, 300, 400, 70, 70, 630, 330},
          BoxCase{-100, 100, -90, 90, -100, -90, 200, 180},
          BoxCase{-300, -200, 10, 20, -300, 10, 230, 10}, BoxCase{0, 0, 0, 0, 0, 0, 0, 0}}) {
        FingerRecognizer::BoundingBox found =
            recognizer.boundingBox({{box.x0, box.y0}, {box.x1, box.y1}});
        EXPECT_EQ(found.left, box.left);
        EXPECT_EQ(found.top, box.top);
        EXPECT_EQ(found.width, box.width);
        EXPECT_EQ(found.height, box.height);
    }
}

TEST(P008GeometricRecognizer, ScalingIntoTheSquareKeepsTheBoxCornerAndZeroesAFlatAxis) {
    P008GeometricRecognizer recognizer;
    // A vertical line at x = 0: width 0, height 100 (from 0 to 100 with the box's -70 start).
    Path2D scaled = recognizer.scaleToSquare({{0, 0}, {0, 100}});
    // A width of 0 would make the factor 250 / 0, so the flat axis has to come out as 0 and not as
    // an invalid number. The height of 100 gives the factor 2.5, which takes 100 to 250.
    EXPECT_EQ(scaled[0].x, 0);
    EXPECT_EQ(scaled[1].x, 0);
    EXPECT_EQ(scaled[1].y, 250);
    // x from 70 (the box's start) to 570: 250 / 500.
    scaled = recognizer.scaleToSquare({{320, 0}, {570, 0}});
    // The points are multiplied by 0.5 without taking off the box's left edge: 320 becomes 160 and
    // 570 becomes 285. Centring is a step of its own, checked next.
    EXPECT_EQ(scaled[0].x, 160);
    EXPECT_EQ(scaled[1].x, 285);
    // The three points have their centre at (5, 4); once moved, the centre is the origin up to
    // rounding.
    Point2D centre = recognizer.centroid(recognizer.translateToOrigin({{1, 2}, {5, 10}, {9, 0}}));
    EXPECT_NEAR(centre.x, 0, 1e-12);
    EXPECT_NEAR(centre.y, 0, 1e-12);
}

TEST(P008GeometricRecognizer, WithRotationInvarianceATurnedStrokeStillMatches) {
    P008GeometricRecognizer recognizer;
    // Set before the template is normalised, so that the template and the turned stroke go through
    // the same steps.
    recognizer.setRotationInvariance(true);
    Path2D triangle = ShapeStrokes::strokeOf(2, 0, 0, 200);
    recognizer.addTemplate("triangle", recognizer.normalizePath(triangle), 2);
    Path2D turned = recognizer.rotateBy(triangle, 0.3);
    EXPECT_EQ(recognizer.recognize(turned).id, 2);
}
