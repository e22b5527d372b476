#pragma once

#include <string>
#include <vector>

// The matcher of the symbols a child draws with one finger in the pet-balloon game: a stroke is
// resampled to POINT_COUNT points at equal spacing, scaled into a SQUARE_SIZE square and moved
// so that its centroid is at the origin; its mean point-to-point distance to each template is
// measured, and the closest template under MATCH_DISTANCE wins. Coordinates are the touch
// layer's view coordinates (origin top left, y down). Engine thread only.
namespace FingerRecognizer {

struct Point2D {
    double x = 0;
    double y = 0;
};

using Path2D = std::vector<Point2D>;

// One symbol: `points` is a stroke normalised by this same matcher. `name` is the template's
// file name and `id` its number.
struct P008GestureTemplate {
    std::string name;
    Path2D points;
    int id = 0;
};

struct P008MatchResult {
    std::string name;
    double score = 0;
    int id = 0;
};

struct BoundingBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

class P008GeometricRecognizer {
public:
    static constexpr int POINT_COUNT = 200;
    static constexpr int SQUARE_SIZE = 250;
    // A template at this mean distance or farther does not match.
    static constexpr double MATCH_DISTANCE = 70.0;
    // The box that `boundingBox` starts from reaches this far each side of the origin.
    static constexpr double BOX_START = 70.0;

    P008GeometricRecognizer();

    // With the flag the stroke is turned so that its first point lies at angle 0 from its
    // centroid, and the comparison searches the best turn within +-45 degrees; without it
    // (as the game plays) neither happens.
    void setRotationInvariance(bool on);
    // Appends the template as it is (not normalised); returns how many templates now bear that
    // exact name, the new one included.
    int addTemplate(const std::string& name, const Path2D& points, int id);
    // Adds every template of the template store, in its order.
    void loadTemplates();
    const std::vector<P008GestureTemplate>& getTemplates() const { return templates; }

    // Replaces `points` by its normalised form and returns the closest template under
    // MATCH_DISTANCE, with score 1 - distance / half diagonal. Without templates: name "",
    // score 0, id 0; with no template close enough: name "", score 1, id 0. A template with
    // fewer points than the normalised stroke is never compared, and a stroke of several points
    // that never moves matches nothing.
    P008MatchResult recognize(Path2D& points) const;

    Path2D normalizePath(const Path2D& points) const;
    // POINT_COUNT points at equal spacing along the path (see the source for the counting). A
    // path of length 0, a single point among them, comes back unchanged.
    Path2D resample(const Path2D& points) const;
    Path2D rotateToZero(const Path2D& points) const;
    // Every point turned by `radians` about the centroid.
    Path2D rotateBy(const Path2D& points, double radians) const;
    // Scaled by SQUARE_SIZE over the bounding box's width and height, without moving the box's
    // corner; a zero width (height) puts every x (y) at 0.
    Path2D scaleToSquare(const Path2D& points) const;
    Path2D translateToOrigin(const Path2D& points) const;
    // Left is the smallest x but never above BOX_START, right the largest x but never below
    // -BOX_START, and the same for top and bottom: a stroke drawn wholly right of BOX_START
    // keeps its left edge at BOX_START, so where a stroke is drawn changes its scale. The
    // templates were normalised by this same rule, so strokes must be too.
    BoundingBox boundingBox(const Path2D& points) const;
    // (0, 0) for no points.
    Point2D centroid(const Path2D& points) const;
    double getDistance(const Point2D& a, const Point2D& b) const;
    double pathLength(const Path2D& points) const;
    // The mean distance between the points of `a` and those of `b` at the same index, over the
    // count of `a`; infinite when `a` is empty or `b` is shorter than `a`.
    double pathDistance(const Path2D& a, const Path2D& b) const;
    // `pathDistance` of the points turned by `degrees` and the template's.
    double distanceAtAngle(const Path2D& points, const P008GestureTemplate& gestureTemplate,
                           double degrees) const;
    // Golden-section search of `distanceAtAngle` over +-angle range, to the angle precision.
    double distanceAtBestAngle(const Path2D& points,
                               const P008GestureTemplate& gestureTemplate) const;

private:
    // Half the diagonal of the square: the distance that gives score 0.
    double halfDiagonal;
    // Degrees each side of 0 that the angle search spans: 0 without rotation invariance.
    double angleRange;
    // The width of the search interval, in degrees, at which the search stops.
    double anglePrecision;
    double goldenRatio;
    int numPoints;
    int squareSize;
    bool rotationInvariant;
    std::vector<P008GestureTemplate> templates;
};

} // namespace FingerRecognizer
