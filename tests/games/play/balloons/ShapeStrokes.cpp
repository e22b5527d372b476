/*
 * Makes the points of a finger stroke for a template number. The number picks a symbol name from
 * the pack's description, the name picks a unit-size drawing, and that drawing is sampled,
 * reversed for the second half of the numbers, then scaled, moved and shaken a little. Drawings
 * are either corner lists or functions of t, and the corner lists are looked up first. Nothing is
 * random, so the same arguments give the same stroke.
 */
#include "tests/games/play/balloons/ShapeStrokes.h"

#include "platform/skeleton/JsonLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace ShapeStrokes {

namespace {

using FingerRecognizer::Path2D;
using FingerRecognizer::Point2D;

constexpr double PI = 3.14159265358979323846;

struct Description {
    std::vector<std::string> symbols;
    double centreX = 0, centreY = 0, size = 0;
};

// Read once, on first use, and shared from then on. When the file does not parse, the failure is
// reported that one time and the result stays empty, which leaves strokeOf without a valid
// template number. "symbols" must be an array of strings and "place" must hold centre x, centre y
// and size.
const Description& description() {
    static const Description loaded = [] {
        Description result;
        std::ifstream file(std::string(GAME_SOURCE_DIR) + "/assets/description/shapes.json");
        std::stringstream text;
        text << file.rdbuf();
        rapidjson::Document document;
        std::string error;
        if (!pl::jsonParse(document, text.str(), error) || !document.IsObject()) {
            ADD_FAILURE() << "the shapes description does not read: " << error;
            return result;
        }
        for (const auto& symbol : document["symbols"].GetArray()) {
            result.symbols.push_back(symbol.GetString());
        }
        const auto& place = document["place"].GetArray();
        result.centreX = place[0].GetDouble();
        result.centreY = place[1].GetDouble();
        result.size = place[2].GetDouble();
        return result;
    }();
    return loaded;
}

// Corners on the unit circle, the first at the top.
Path2D regular(int count) {
    Path2D corners;
    for (int i = 0; i < count; ++i) {
        // With y pointing down, minus a quarter turn is the top and growing angles run clockwise.
        // A triangle gets its corners at -90, 30 and 150 degrees.
        double angle = -PI / 2 + i * 2 * PI / count;
        corners.push_back({std::cos(angle), std::sin(angle)});
    }
    return corners;
}

Path2D star() {
    Path2D corners;
    for (int i = 0; i < 10; ++i) {
        // Even corners are the tips and odd ones the notches between them, 36 degrees apart.
        double radius = i % 2 == 0 ? 1.0 : 0.4;
        double angle = -PI / 2 + i * PI / 5;
        corners.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return corners;
}

// Works on its own copy and repeats the first corner at the end, so the last side gets drawn too.
// The list must not be empty.
Path2D closed(Path2D corners) {
    corners.push_back(corners.front());
    return corners;
}

// Shapes of unit size drawn as corner to corner lines.
const std::map<std::string, Path2D>& polylines() {
    static const std::map<std::string, Path2D> shapes = {
        {"triangle", closed(regular(3))},
        {"square", closed({{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}})},
        {"diamond", closed({{0, -1}, {0.7, 0}, {0, 1}, {-0.7, 0}})},
        {"pentagon", closed(regular(5))},
        {"hexagon", closed(regular(6))},
        {"star", closed(star())},
        {"check", {{-0.8, 0}, {-0.2, 0.7}, {0.9, -0.8}}},
        {"zigzag", {{-0.9, -0.8}, {0.9, -0.8}, {-0.9, 0.8}, {0.9, 0.8}}},
        {"lightning", {{0.3, -1}, {-0.5, 0.1}, {0.3, 0.1}, {-0.3, 1}}},
    };
    return shapes;
}

Point2D moon(double t) {
    // The first half runs down the outer arc by the left side: t = 0.25 gives (-1, 0). The second
    // half climbs back along a flatter arc, with t = 0.75 giving (-0.45, 0). Both meet at (0, 1).
    if (t < 0.5) {
        double angle = -PI / 2 - 2 * PI * t;
        return {std::cos(angle), std::sin(angle)};
    }
    double y = 1 - 4 * (t - 0.5);
    // Rounding could push 1 - y * y just below zero at the ends, where the root would not be a
    // number.
    return {-0.45 * std::sqrt(std::max(0.0, 1 - y * y)), y};
}

// Shapes of unit size drawn along a curve, t from 0 to 1.
const std::map<std::string, std::function<Point2D(double)>>& curves() {
    static const std::map<std::string, std::function<Point2D(double)>> shapes = {
        {"circle",
         [](double t) -> Point2D {
             return {std::cos(-PI / 2 + 2 * PI * t), std::sin(-PI / 2 + 2 * PI * t)};
         }},
        {"heart",
         [](double t) -> Point2D {
             // The height is negated because y points down. The stroke starts in the notch at (0,
             // -5/16) and passes the lower tip at (0, 17/16) halfway.
             double a = 2 * PI * t;
             return {std::pow(std::sin(a), 3), -(13 * std::cos(a) - 5 * std::cos(2 * a) -
                                                 2 * std::cos(3 * a) - std::cos(4 * a)) /
                                                   16.0};
         }},
        {"wave",
         [](double t) -> Point2D {
             return {-1 + 2 * t, 0.5 * std::sin(4 * PI * t)};
         }},
        {"spiral",
         [](double t) -> Point2D {
             double radius = 0.15 + 0.85 * t;
             return {radius * std::cos(5 * PI * t), radius * std::sin(5 * PI * t)};
         }},
        {"moon", moon},
    };
    return shapes;
}

// `samples` points at equal steps of length along the corner to corner lines.
Path2D alongLines(const Path2D& corners, int samples) {
    // `reach` holds the length travelled up to each corner. The check's two lines measure about
    // 0.92 and 1.86, so the middle of three samples, at 1.39, falls a quarter of the way along the
    // second line. At least two samples are needed, or the step divides by zero.
    std::vector<double> reach{0};
    for (std::size_t i = 1; i < corners.size(); ++i) {
        reach.push_back(reach.back() + std::hypot(corners[i].x - corners[i - 1].x,
                                                  corners[i].y - corners[i - 1].y));
    }
    Path2D points;
    std::size_t line = 1;
    for (int i = 0; i < samples; ++i) {
        double at = reach.back() * i / (samples - 1);
        // The distance never shrinks from one sample to the next, so the line index need not go
        // back. Stopping at the last line keeps a rounded-up final distance inside the list.
        while (line + 1 < corners.size() && reach[line] < at) {
            ++line;
        }
        double t = (at - reach[line - 1]) / (reach[line] - reach[line - 1]);
        const Point2D& a = corners[line - 1];
        const Point2D& b = corners[line];
        points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
    return points;
}

Path2D unitShape(const std::string& symbol, int samples) {
    auto lines = polylines().find(symbol);
    if (lines != polylines().end()) {
        return alongLines(lines->second, samples);
    }
    auto curve = curves().find(symbol);
    if (curve == curves().end()) {
        ADD_FAILURE() << "no drawing of the symbol " << symbol;
        return {};
    }
    Path2D points;
    // Steps are equal in t, not in length, so points may lie closer together on some parts of a
    // curve.
    for (int i = 0; i < samples; ++i) {
        points.push_back(curve->second(double(i) / (samples - 1)));
    }
    return points;
}

} // namespace

const std::vector<std::string>& symbols() {
    return description().symbols;
}

int templateCount() {
    return int(symbols().size() * 2);
}

Path2D strokeOf(int id, double centreX, double centreY, double size, int samples) {
    int count = int(symbols().size());
    if (id < 1 || id > 2 * count) {
        ADD_FAILURE() << "no template " << id;
        return {};
    }
    // With 14 symbols, template 16 is index 1, the second symbol, drawn backwards.
    Path2D unit = unitShape(symbols()[(id - 1) % count], samples);
    if (id > count) {
        std::reverse(unit.begin(), unit.end());
    }
    Path2D stroke;
    double radius = size / 2;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        // A finger's tremble of about one and a half units.
        double wobbleX = 1.5 * std::sin(0.7 * double(i));
        // Added after scaling, so the tremble is the same in view units for a small stroke and a
        // large one. The two differing rates keep x and y from swinging together.
        double wobbleY = 1.5 * std::cos(1.3 * double(i));
        stroke.push_back(
            {centreX + radius * unit[i].x + wobbleX, centreY + radius * unit[i].y + wobbleY});
    }
    return stroke;
}

Path2D strokeOf(int id, int samples) {
    const Description& place = description();
    return strokeOf(id, place.centreX, place.centreY, place.size, samples);
}

Path2D scribble(int samples) {
    // Corner to corner and back across the whole 1363 x 768 screen.
    return alongLines({{1260, 700}, {100, 100}, {1260, 650}, {150, 100}, {1200, 700}, {100, 150}},
                      samples);
}

} // namespace ShapeStrokes
