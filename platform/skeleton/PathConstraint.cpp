#include "platform/skeleton/PathConstraint.h"

#include "platform/base/Geometry.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/Slot.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

const float PI = 3.14159265358979f;
const float DEG_TO_RAD = PI / 180.f;
// Straight pieces each curve is measured by.
const int SEGMENTS = 32;

float wrapRadians(float radians) {
    return radians - 2 * PI * std::floor((radians + PI) / (2 * PI));
}

Vec2 lerp(const Vec2& from, const Vec2& to, float t) {
    return from + (to - from) * t;
}

// A cubic Bezier curve from p0 to p1 with the handles c0 and c1.
struct Curve {
    Vec2 p0, c0, c1, p1;

    Vec2 at(float t) const {
        float u = 1 - t;
        return p0 * (u * u * u) + c0 * (3 * u * u * t) + c1 * (3 * u * t * t) + p1 * (t * t * t);
    }
    // The direction the curve runs at t; where a handle sits on its point, the way to the
    // other handle, and for a curve shrunk to a point, none.
    Vec2 direction(float t) const {
        float u = 1 - t;
        Vec2 slope = (c0 - p0) * (3 * u * u) + (c1 - c0) * (6 * u * t) + (p1 - c1) * (3 * t * t);
        if (slope.length() > 1e-6f) {
            return slope;
        }
        slope = t < 0.5f ? c1 - p0 : p1 - c0;
        return slope.length() > 1e-6f ? slope : p1 - p0;
    }
};

using Place = PathConstraint::Place;

Vec2 unit(const Vec2& vector) {
    float length = vector.length();
    return length > 0 ? vector / length : Vec2(1, 0);
}

Place placeOf(const Vec2& point, const Vec2& direction) {
    return {point.x, point.y, std::atan2(direction.y, direction.x)};
}

// The curves of a path attachment's world vertices, which give each point as its in handle,
// the point and its out handle: a curve from each point to the next, and back to the first
// when the path is closed. Lengths are measured along SEGMENTS straight pieces per curve.
class PathCurves {
public:
    PathCurves(const std::vector<float>& world, bool closed) {
        size_t points = world.size() / 6;
        auto vertex = [&](size_t index) { return Vec2(world[index * 2], world[index * 2 + 1]); };
        for (size_t i = 0; i + 1 < points; ++i) {
            curves.push_back(
                {vertex(i * 3 + 1), vertex(i * 3 + 2), vertex(i * 3 + 3), vertex(i * 3 + 4)});
        }
        if (closed && points > 1) {
            size_t last = points - 1;
            curves.push_back({vertex(last * 3 + 1), vertex(last * 3 + 2), vertex(0), vertex(1)});
        }
        float total = 0;
        for (const Curve& curve : curves) {
            Vec2 previous = curve.p0;
            for (int i = 1; i <= SEGMENTS; ++i) {
                Vec2 point = curve.at(float(i) / SEGMENTS);
                total += (point - previous).length();
                segmentEnds.push_back(total);
                previous = point;
            }
            curveEnds.push_back(total);
        }
    }

    bool empty() const { return curves.empty(); }
    float length() const { return curveEnds.back(); }

    // The place `distance` along the path. A closed path goes round again; an open one goes
    // on straight past its ends. At constant speed distances are measured along the curves;
    // otherwise each curve takes an equal share of the length, whatever its own.
    Place at(float distance, bool closed, bool constantSpeed) const {
        float total = length();
        if (!std::isfinite(distance) || !std::isfinite(total)) {
            return placeOf(curves.front().p0, curves.front().direction(0));
        }
        if (closed && total > 0) {
            distance = std::fmod(distance, total);
            if (distance < 0) {
                distance += total;
            }
        } else if (distance < 0) {
            Vec2 direction = unit(curves.front().direction(0));
            return placeOf(curves.front().p0 + direction * distance, direction);
        } else if (distance > total) {
            Vec2 direction = unit(curves.back().direction(1));
            return placeOf(curves.back().p1 + direction * (distance - total), direction);
        }
        if (!constantSpeed) {
            float share = total > 0 ? distance / total * float(curves.size()) : 0;
            size_t curve = std::min(size_t(std::max(share, 0.f)), curves.size() - 1);
            float t = share - float(curve);
            return placeOf(curves[curve].at(t), curves[curve].direction(t));
        }
        return measuredPlace(distance);
    }

private:
    // Along the straight piece the distance falls on, facing the curve's direction there.
    Place measuredPlace(float distance) const {
        size_t piece = size_t(std::lower_bound(segmentEnds.begin(), segmentEnds.end(), distance) -
                              segmentEnds.begin());
        piece = std::min(piece, segmentEnds.size() - 1);
        float start = piece ? segmentEnds[piece - 1] : 0;
        float span = segmentEnds[piece] - start;
        float fraction = span > 0 ? std::clamp((distance - start) / span, 0.f, 1.f) : 0;
        const Curve& curve = curves[piece / SEGMENTS];
        float step = float(piece % SEGMENTS);
        Vec2 point = lerp(curve.at(step / SEGMENTS), curve.at((step + 1) / SEGMENTS), fraction);
        return placeOf(point, curve.direction((step + fraction) / SEGMENTS));
    }

    std::vector<Curve> curves;
    // Lengths from the path's start to the end of each curve and of each straight piece.
    std::vector<float> curveEnds;
    std::vector<float> segmentEnds;
};

} // namespace

PathConstraint::PathConstraint(const PathConstraintData& data, Skeleton& skeleton)
    : Constraint(bonesOf(data.bones, skeleton)), data(data),
      target(skeleton.getSlots()[size_t(data.target->index)].get()) {
    setToSetupPose();
}

const ConstraintData& PathConstraint::getConstraintData() const {
    return data;
}

const Bone& PathConstraint::getTargetBone() const {
    return target->getBone();
}

void PathConstraint::setToSetupPose() {
    position = data.position;
    spacing = data.spacing;
    rotateMix = data.rotateMix;
    translateMix = data.translateMix;
}

void PathConstraint::apply() {
    const Attachment* shown = target->getAttachment();
    if (!shown || shown->getType() != AttachmentType::Path || bones.empty() ||
        (rotateMix == 0 && translateMix == 0)) {
        return;
    }
    const auto& path = static_cast<const PathAttachment&>(*shown);
    path.computeWorldVertices(*target, worldVertices);
    PathCurves curves(worldVertices, path.closed);
    if (curves.empty()) {
        return;
    }
    measureDistances(curves.length());
    places.clear();
    for (float distance : distances) {
        places.push_back(curves.at(distance, path.closed, path.constantSpeed));
    }
    for (size_t i = 0; i < bones.size(); ++i) {
        placeBone(*bones[i], i);
    }
}

void PathConstraint::measureDistances(float pathLength) {
    distances.assign(bones.size() + 1, 0.f);
    distances[0] =
        data.positionMode == PathPositionMode::Percent ? position * pathLength : position;
    for (size_t i = 0; i < bones.size(); ++i) {
        float space = spacing;
        if (data.spacingMode == PathSpacingMode::Length) {
            space = (bones[i]->getData().length + spacing) * bones[i]->getWorldScaleX();
        } else if (data.spacingMode == PathSpacingMode::Percent) {
            space = spacing * pathLength;
        }
        distances[i + 1] = distances[i] + space;
    }
}

void PathConstraint::placeBone(Bone& bone, size_t index) {
    const Place& place = places[index];
    bone.worldX += (place.x - bone.worldX) * translateMix;
    bone.worldY += (place.y - bone.worldY) * translateMix;
    if (rotateMix == 0) {
        return;
    }
    float angle = place.tangent;
    if (data.rotateMode != PathRotateMode::Tangent) {
        const Place& next = places[index + 1];
        float dx = next.x - bone.worldX, dy = next.y - bone.worldY;
        float reach = std::hypot(dx, dy);
        if (reach > 1e-6f) {
            angle = std::atan2(dy, dx);
        }
        float length = bone.getData().length * bone.getWorldScaleX();
        if (data.rotateMode == PathRotateMode::ChainScale && length > 0) {
            bone.scaleWorld((reach / length - 1) * rotateMix + 1, 1);
        }
    }
    float reflect = bone.a * bone.d - bone.b * bone.c < 0 ? -1.f : 1.f;
    angle += data.offsetRotation * DEG_TO_RAD * reflect;
    bone.rotateWorld(wrapRadians(angle - std::atan2(bone.c, bone.a)) * rotateMix);
}

} // namespace pl
