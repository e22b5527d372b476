/*
 * Matches a finger stroke against stored symbol strokes by shape. recognize puts the stroke
 * through normalizePath, which resamples, optionally turns, scales and centres it, and then
 * measures it against the stored templates point by point, at the best angle the rotation setting
 * allows. The measure means something only when the templates are already in that same form, since
 * addTemplate stores them untouched. The list must be filled before the first stroke, and its
 * order settles ties. Nothing about a stroke is kept between calls.
 */
#include "games/play/balloons/P008GeometricRecognizer.h"

#include "games/play/balloons/P008ReadParseJsonFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace FingerRecognizer {

namespace {

constexpr double ROTATION_RANGE_DEGREES = 45.0;
constexpr double PI = 3.14159265358979323846;

double radiansOf(double degrees) {
    return degrees * PI / 180.0;
}

} // namespace

P008GeometricRecognizer::P008GeometricRecognizer()
    : halfDiagonal(0.5 * std::sqrt(2.0 * SQUARE_SIZE * SQUARE_SIZE)), angleRange(0),
      anglePrecision(2.0), goldenRatio(0.5 * (std::sqrt(5.0) - 1.0)), numPoints(POINT_COUNT),
      squareSize(SQUARE_SIZE), rotationInvariant(false) {
    setRotationInvariance(false);
}

void P008GeometricRecognizer::setRotationInvariance(bool on) {
    rotationInvariant = on;
    angleRange = on ? ROTATION_RANGE_DEGREES : 0.0;
}

// A name already present is appended again, not replaced: adding one name twice returns 1, then 2,
// and recognize compares both entries.
int P008GeometricRecognizer::addTemplate(const std::string& name, const Path2D& points, int id) {
    templates.push_back({name, points, id});
    return int(
        std::count_if(templates.begin(), templates.end(),
                      [&name](const P008GestureTemplate& other) { return other.name == name; }));
}

void P008GeometricRecognizer::loadTemplates() {
    // The templates are copied, so the matcher keeps them after the store is destroyed and does
    // not see files the store reads later. A second call appends the whole set again.
    for (const P008GestureTemplate& stored : P008ReadParseJsonFile::getInstance()->getTemplates()) {
        addTemplate(stored.name, stored.points, stored.id);
    }
}

P008MatchResult P008GeometricRecognizer::recognize(Path2D& points) const {
    // Taken before the points are overwritten. A stroke that never moves normalises to points on
    // the origin, and its distance to a template would merely be the mean radius of that
    // template's first points, which could fall under the limit by accident.
    bool standsStill = points.size() > 1 && pathLength(points) == 0;
    points = normalizePath(points);
    if (templates.empty()) {
        return {"", 0.0, 0};
    }
    if (standsStill) {
        return {"", 1.0, 0};
    }
    // Starting at the limit lets one comparison do both jobs: a distance of 69.9 is accepted,
    // exactly 70 is not.
    double bestDistance = MATCH_DISTANCE;
    const P008GestureTemplate* best = nullptr;
    for (const P008GestureTemplate& candidate : templates) {
        double distance = distanceAtBestAngle(points, candidate);
        // Strictly closer only: a tie keeps the earlier template, and NaN never wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &candidate;
        }
    }
    if (!best) {
        return {"", 1.0, 0};
    }
    return {best->name, 1.0 - bestDistance / halfDiagonal, best->id};
}

Path2D P008GeometricRecognizer::normalizePath(const Path2D& points) const {
    Path2D path = resample(points);
    if (rotationInvariant) {
        path = rotateToZero(path);
    }
    // Scaling must come before centring: the bounding box depends on where the stroke was drawn,
    // so a stroke centred first could get another scale than the templates got.
    return translateToOrigin(scaleToSquare(path));
}

// Walks the path measuring from the last point placed (a new point, or the path's point when
// none was placed since): each time the length walked reaches the interval a point is placed
// there and the walk goes on from it. The output ends one short when rounding leaves the last
// interval unfinished, and then takes the path's last point; it never holds more than the
// point count, which only rounding at huge coordinates could otherwise pass.
Path2D P008GeometricRecognizer::resample(const Path2D& points) const {
    double length = pathLength(points);
    if (points.empty() || length == 0) {
        return points;
    }
    // 200 points leave 199 gaps: a path 398 long gets a point every 2.
    double interval = length / (numPoints - 1);
    double walked = 0;
    Path2D output{points.front()};
    Point2D from = points.front();
    std::size_t i = 1;
    while (i < points.size() && output.size() < std::size_t(numPoints)) {
        const Point2D& to = points[i];
        double d = getDistance(from, to);
        // The length walked stays below the interval between rounds, so d is above 0 whenever this
        // holds. With an interval of 10, 4 already walked and a segment of 12, t is 0.5 and the
        // point lies halfway along. The index stays put, so the remaining 6 of the segment is
        // measured next.
        if (walked + d >= interval) {
            double t = (interval - walked) / d;
            Point2D placed{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
            output.push_back(placed);
            from = placed;
            walked = 0;
        } else {
            walked += d;
            from = to;
            ++i;
        }
    }
    if (output.size() == std::size_t(numPoints - 1)) {
        output.push_back(points.back());
    }
    return output;
}

Path2D P008GeometricRecognizer::rotateToZero(const Path2D& points) const {
    if (points.empty()) {
        return points;
    }
    Point2D c = centroid(points);
    // The angle runs from the first point to the centroid, and turning by its negative puts the
    // first point level with the centroid, on its smaller-x side. A first point (0, 0) with
    // centroid (0, 10) gives 90 degrees and ends at (-10, 10).
    double angle = std::atan2(c.y - points.front().y, c.x - points.front().x);
    return rotateBy(points, -angle);
}

Path2D P008GeometricRecognizer::rotateBy(const Path2D& points, double radians) const {
    Point2D c = centroid(points);
    double cosine = std::cos(radians);
    double sine = std::sin(radians);
    Path2D turned;
    turned.reserve(points.size());
    for (const Point2D& p : points) {
        turned.push_back({(p.x - c.x) * cosine - (p.y - c.y) * sine + c.x,
                          (p.x - c.x) * sine + (p.y - c.y) * cosine + c.y});
    }
    return turned;
}

Path2D P008GeometricRecognizer::scaleToSquare(const Path2D& points) const {
    BoundingBox box = boundingBox(points);
    Path2D scaled;
    scaled.reserve(points.size());
    for (const Point2D& p : points) {
        // Each axis has its own factor, so proportions are lost: a box 50 wide and 100 high is
        // stretched 5 times across and 2.5 times down. A vertical line at x = 40 has width 0, and
        // dividing by it would give infinity.
        scaled.push_back({box.width == 0 ? 0.0 : p.x * (squareSize / box.width),
                          box.height == 0 ? 0.0 : p.y * (squareSize / box.height)});
    }
    return scaled;
}

Path2D P008GeometricRecognizer::translateToOrigin(const Path2D& points) const {
    Point2D c = centroid(points);
    Path2D moved;
    moved.reserve(points.size());
    for (const Point2D& p : points) {
        moved.push_back({p.x - c.x, p.y - c.y});
    }
    return moved;
}

BoundingBox P008GeometricRecognizer::boundingBox(const Path2D& points) const {
    // With x running from 100 to 150, left stays at 70, so the width is 80 and the scale 3.125,
    // not the 5 that the stroke's own width of 50 would give.
    double left = BOX_START, right = -BOX_START, top = BOX_START, bottom = -BOX_START;
    for (const Point2D& p : points) {
        if (p.x < left) {
            left = p.x;
        }
        if (p.x > right) {
            right = p.x;
        }
        if (p.y < top) {
            top = p.y;
        }
        if (p.y > bottom) {
            bottom = p.y;
        }
    }
    return {left, top, right - left, bottom - top};
}

Point2D P008GeometricRecognizer::centroid(const Path2D& points) const {
    if (points.empty()) {
        return {};
    }
    double x = 0, y = 0;
    for (const Point2D& p : points) {
        x += p.x;
        y += p.y;
    }
    return {x / double(points.size()), y / double(points.size())};
}

double P008GeometricRecognizer::getDistance(const Point2D& a, const Point2D& b) const {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double P008GeometricRecognizer::pathLength(const Path2D& points) const {
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        length += getDistance(points[i - 1], points[i]);
    }
    return length;
}

double P008GeometricRecognizer::pathDistance(const Path2D& a, const Path2D& b) const {
    // Infinity is never below the match limit, so such a pair drops out of recognize without a
    // special case. Surplus points of b are ignored.
    if (a.empty() || b.size() < a.size()) {
        return std::numeric_limits<double>::infinity();
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += getDistance(a[i], b[i]);
    }
    return sum / double(a.size());
}

double P008GeometricRecognizer::distanceAtAngle(const Path2D& points,
                                                const P008GestureTemplate& gestureTemplate,
                                                double degrees) const {
    return pathDistance(rotateBy(points, radiansOf(degrees)), gestureTemplate.points);
}

double
P008GeometricRecognizer::distanceAtBestAngle(const Path2D& points,
                                             const P008GestureTemplate& gestureTemplate) const {
    // With a range of 45 the first probes lie near -10.6 and 10.6 degrees. Each round keeps 0.618
    // of the span, so 90 degrees shrink to about 1.9 in eight rounds. With a range of 0 the loop
    // never runs.
    double a = -angleRange;
    double b = angleRange;
    double phi = goldenRatio;
    double x1 = phi * a + (1 - phi) * b;
    double f1 = distanceAtAngle(points, gestureTemplate, x1);
    double x2 = (1 - phi) * a + phi * b;
    // Without rotation both ends are angle 0 and the one measure does for both.
    double f2 = x2 == x1 ? f1 : distanceAtAngle(points, gestureTemplate, x2);
    while (std::fabs(b - a) > anglePrecision) {
        // The smaller probe shows which end to cut off. The surviving probe falls exactly where
        // the narrower span needs one of its two, so each round costs a single new measurement.
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = phi * a + (1 - phi) * b;
            f1 = distanceAtAngle(points, gestureTemplate, x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = (1 - phi) * a + phi * b;
            f2 = distanceAtAngle(points, gestureTemplate, x2);
        }
    }
    return std::min(f1, f2);
}

} // namespace FingerRecognizer
