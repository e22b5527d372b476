/*
 * Adjusts bones' world transforms after they have been posed, either to reach a target bone (IK)
 * or to take over part of its transform. Constructors turn bone data into pointers to the
 * skeleton's bones and copy the setup values into public fields, which apply then reads on each
 * run. Results go into the world matrices, mostly through Bone::updateWorldTransformWith, while
 * the local pose stays untouched. The target and the bones' parents need current world transforms
 * before apply runs, and bones below the changed ones must be computed again afterwards.
 */
#include "platform/skeleton/Constraint.h"

#include "platform/skeleton/Bone.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

const float DEG_TO_RAD = 3.14159265358979f / 180.f;
const float RAD_TO_DEG = 1 / DEG_TO_RAD;

// The same angle in degrees, within [-180, 180).
float wrapDegrees(float degrees) {
    // Counts the whole turns to remove: 350 gives floor(530 / 360) = 1 turn and so -10, while 180
    // becomes -180.
    return degrees - 360.f * std::floor((degrees + 180.f) / 360.f);
}

// -1 when the bone's world transform mirrors, else 1. No bone, as above a root, counts as not
// mirrored.
float determinantSign(const Bone* bone) {
    return bone && bone->a * bone->d - bone->b * bone->c < 0 ? -1.f : 1.f;
}

} // namespace

std::vector<Bone*> Constraint::bonesOf(const std::vector<const BoneData*>& data,
                                       const Skeleton& skeleton) {
    std::vector<Bone*> bones;
    for (const BoneData* boneData : data) {
        // The data's index is used unchecked as the position in the skeleton's bone list, so the
        // bones must already exist, in the order of their data, when a constraint is built.
        bones.push_back(skeleton.getBones()[size_t(boneData->index)].get());
    }
    return bones;
}

IkConstraint::IkConstraint(const IkConstraintData& data, Skeleton& skeleton)
    : Constraint(bonesOf(data.bones, skeleton)), data(data),
      target(skeleton.getBones()[size_t(data.target->index)].get()) {
    // The mix, bend, stretch, compress and softness fields have no initializers, so this call
    // gives them their first values.
    setToSetupPose();
}

const ConstraintData& IkConstraint::getConstraintData() const {
    return data;
}

void IkConstraint::setToSetupPose() {
    mix = data.mix;
    bendDirection = data.bendDirection;
    compress = data.compress;
    stretch = data.stretch;
    softness = data.softness;
}

void IkConstraint::apply() {
    // With no mix the world transforms are left exactly as they were, including what earlier
    // constraints did to them.
    if (mix == 0) {
        return;
    }
    // Handles a single bone, or a bone followed by its direct child. With any other list nothing
    // moves.
    if (bones.size() == 1) {
        applyOne(*bones[0], target->worldX, target->worldY);
    } else if (bones.size() == 2 && bones[1]->getParent() == bones[0]) {
        applyTwo(*bones[0], *bones[1], target->worldX, target->worldY);
    }
}

// Points the bone's x axis at the target, in the space its rotation is measured in.
void IkConstraint::applyOne(Bone& bone, float targetX, float targetY) {
    Vec2 toTarget = bone.worldToParent({targetX, targetY}) - Vec2(bone.x, bone.y);
    // updateWorldTransformWith adds shearX to the rotation, so it is taken off here. A negative
    // scaleX points the x axis backwards, which the half turn below makes up for.
    float wanted = std::atan2(toTarget.y, toTarget.x) * RAD_TO_DEG - bone.shearX;
    if (bone.scaleX < 0) {
        wanted += 180;
    }
    // Wrapping the difference makes the bone turn the short way: from 170 towards -170 is 20
    // degrees, not -340, so a mix of 0.5 ends at 180.
    float rotation = bone.rotation + wrapDegrees(wanted - bone.rotation) * mix;
    float scaleX = bone.scaleX, scaleY = bone.scaleY;
    float reach = bone.getData().length * std::fabs(bone.scaleX);
    float distance = toTarget.length();
    if ((compress && distance < reach) || (stretch && distance > reach)) {
        if (reach > 0) {
            // A reach of 100 and a target at 150 with mix 0.5 give (1.5 - 1) * 0.5 + 1 = 1.25,
            // half of the missing length.
            float factor = (distance / reach - 1) * mix + 1;
            scaleX *= factor;
            if (data.uniform) {
                scaleY *= factor;
            }
        }
    }
    bone.updateWorldTransformWith(bone.x, bone.y, rotation, scaleX, scaleY, bone.shearX,
                                  bone.shearY);
}

// Two bones by the law of cosines, in skeleton space: the first bone's segment to the child's
// origin and the child's own length make the two sides. The chain is solved for the softened
// distance, then stretched to the target when it stretches.
void IkConstraint::applyTwo(Bone& parent, Bone& child, float targetX, float targetY) {
    // The first side is measured between the two origins, so the child need not lie on the
    // parent's x axis.
    float segmentX = child.worldX - parent.worldX, segmentY = child.worldY - parent.worldY;
    float first = std::sqrt(segmentX * segmentX + segmentY * segmentY);
    float second = child.getData().length * child.getWorldScaleX();
    float toX = targetX - parent.worldX, toY = targetY - parent.worldY;
    float distance = std::sqrt(toX * toX + toY * toY);
    // A side without length would divide by zero in the cosine below, so only the parent is aimed.
    if (first == 0 || second == 0) {
        applyOne(parent, targetX, targetY);
        return;
    }
    const Bone* above = parent.getParent();
    // Softness is given in the units of the space the parent bone is posed in; the lengths here
    // are in skeleton space.
    float spaceScale = above ? above->getWorldScaleX() : std::fabs(parent.getSkeleton().scaleX);
    float solved = softened(distance, first + second, softness * spaceScale);
    // The bend is the turn from the first side to the second, 0 when straight. Sides 3 and 4 with
    // a distance of 5 give (25 - 9 - 16) / 24 = 0, a bend of 90 degrees. The clamp covers targets
    // nearer than the chain can fold: sides 5 and 2 at distance 1 give -1.4, taken as -1, folded
    // right back.
    float cosine = (solved * solved - first * first - second * second) / (2 * first * second);
    float bend = std::acos(std::clamp(cosine, -1.f, 1.f)) * float(bendDirection);
    // The direction to the target less the angle at which the bent chain's end lies from its first
    // side. For sides 3 and 4 bent by 90 degrees that is atan2(4, 3), about 53 degrees.
    float parentAngle =
        std::atan2(toY, toX) - std::atan2(second * std::sin(bend), first + second * std::cos(bend));
    float parentTurn = wrapDegrees((parentAngle - std::atan2(segmentY, segmentX)) * RAD_TO_DEG);
    // The turn was measured in skeleton space. Under a mirrored parent local rotation runs the
    // other way, hence the sign.
    parent.updateWorldTransformWith(parent.x, parent.y,
                                    parent.rotation +
                                        parentTurn * mix * determinantSign(parent.getParent()),
                                    parent.scaleX, parent.scaleY, parent.shearX, parent.shearY);
    // The child has to follow the turned parent first, because its remaining turn is measured from
    // where that leaves it.
    child.updateWorldTransform();
    float childTurn = wrapDegrees((parentAngle + bend) * RAD_TO_DEG - child.getWorldRotationX());
    child.updateWorldTransformWith(child.x, child.y,
                                   child.rotation + childTurn * mix * determinantSign(&parent),
                                   child.scaleX, child.scaleY, child.shearX, child.shearY);
    if (stretch && solved > 0 && distance > solved) {
        stretchChain(parent, child, (distance / solved - 1) * mix + 1);
    }
}

// Within `soft` of the full reach the chain straightens ever more slowly: the distance solved
// for nears the reach without getting there, so the elbow never snaps straight.
float IkConstraint::softened(float distance, float reach, float soft) {
    // With a reach of 100 and softness of 20, easing starts at 80; a target at 100 is solved for
    // 80 + 20 * (1 - exp(-1)), about 92.6.
    if (soft <= 0 || distance <= reach - soft) {
        return std::min(distance, reach);
    }
    float easing = soft * (1 - std::exp((reach - soft - distance) / soft));
    // Softness larger than the reach can make the sum negative, which is no usable distance.
    return std::max(0.f, reach - soft + easing);
}

// Scales the posed chain about the parent's origin, along the bones (and across them too when
// uniform).
void IkConstraint::stretchChain(Bone& parent, Bone& child, float factor) {
    float across = data.uniform ? factor : 1;
    // The child's origin moves out with the parent's lengthened segment. Both sides grow by the
    // same factor, so the bend stays and the chain's end moves straight away from the parent's
    // origin.
    child.worldX = parent.worldX + (child.worldX - parent.worldX) * factor;
    child.worldY = parent.worldY + (child.worldY - parent.worldY) * factor;
    parent.scaleWorld(factor, across);
    child.scaleWorld(factor, across);
}

TransformConstraint::TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton)
    : Constraint(bonesOf(data.bones, skeleton)), data(data),
      target(skeleton.getBones()[size_t(data.target->index)].get()) {
    setToSetupPose();
}

const ConstraintData& TransformConstraint::getConstraintData() const {
    return data;
}

void TransformConstraint::setToSetupPose() {
    rotateMix = data.rotateMix;
    translateMix = data.translateMix;
    scaleMix = data.scaleMix;
    shearMix = data.shearMix;
}

void TransformConstraint::apply() {
    for (Bone* bone : bones) {
        if (data.local) {
            applyLocal(*bone);
        } else {
            applyWorld(*bone);
        }
    }
}

// Absolute: each property moves towards the target's plus the offset. Relative: the target's
// value plus the offset is added, scaled by the mix.
void TransformConstraint::applyWorld(Bone& bone) {
    float reflect = determinantSign(target);
    if (rotateMix != 0) {
        float targetAngle = std::atan2(target->c, target->a) * RAD_TO_DEG;
        float turn = data.relative ? targetAngle + data.offsetRotation * reflect
                                   : targetAngle + data.offsetRotation * reflect -
                                         std::atan2(bone.c, bone.a) * RAD_TO_DEG;
        // The wrapped turn takes the short way round. In absolute mode a target at 90 with offset
        // 10 and a bone at 40 give 60, so mix 0.5 turns the bone by 30.
        bone.rotateWorld(wrapDegrees(turn) * rotateMix * DEG_TO_RAD);
    }
    if (translateMix != 0) {
        Vec2 point = target->localToWorld({data.offsetX, data.offsetY});
        if (data.relative) {
            bone.worldX += (point.x - target->worldX) * translateMix;
            bone.worldY += (point.y - target->worldY) * translateMix;
        } else {
            bone.worldX += (point.x - bone.worldX) * translateMix;
            bone.worldY += (point.y - bone.worldY) * translateMix;
        }
    }
    if (scaleMix != 0) {
        float scaleX = bone.getWorldScaleX(), scaleY = bone.getWorldScaleY();
        float wantedX = target->getWorldScaleX() + data.offsetScaleX;
        float wantedY = target->getWorldScaleY() + data.offsetScaleY;
        // A factor for the present axis, not a new length: scale 2 towards 4 at mix 0.5 gives 3 /
        // 2 = 1.5. An axis of zero length has no direction to stretch and would divide by zero, so
        // it keeps factor 1.
        float factorX = data.relative ? 1 + (wantedX - 1) * scaleMix
                        : scaleX > 0  ? (scaleX + (wantedX - scaleX) * scaleMix) / scaleX
                                      : 1;
        float factorY = data.relative ? 1 + (wantedY - 1) * scaleMix
                        : scaleY > 0  ? (scaleY + (wantedY - scaleY) * scaleMix) / scaleY
                                      : 1;
        bone.a *= factorX;
        bone.c *= factorX;
        bone.b *= factorY;
        bone.d *= factorY;
    }
    if (shearMix != 0) {
        // Skew is the angle from the x axis to the y axis, 90 degrees without shear, which is why
        // relative mode subtracts 90. Only the y axis is turned below, at its old length, so
        // rotation and scale survive.
        float targetSkew = std::atan2(target->d, target->b) - std::atan2(target->c, target->a);
        float boneAngleX = std::atan2(bone.c, bone.a);
        float boneSkew = std::atan2(bone.d, bone.b) - boneAngleX;
        float wanted = targetSkew * RAD_TO_DEG + data.offsetShearY;
        float change =
            data.relative ? wrapDegrees(wanted - 90) : wrapDegrees(wanted - boneSkew * RAD_TO_DEG);
        float skew = boneSkew + change * shearMix * DEG_TO_RAD;
        float length = bone.getWorldScaleY();
        bone.b = std::cos(boneAngleX + skew) * length;
        bone.d = std::sin(boneAngleX + skew) * length;
    }
}

void TransformConstraint::applyLocal(Bone& bone) {
    // Works on copies and reads the target's local pose, so what other constraints did to the
    // target's world transform has no effect here.
    float rotation = bone.rotation, x = bone.x, y = bone.y;
    float scaleX = bone.scaleX, scaleY = bone.scaleY, shearY = bone.shearY;
    if (data.relative) {
        rotation += (target->rotation + data.offsetRotation) * rotateMix;
        x += (target->x + data.offsetX) * translateMix;
        y += (target->y + data.offsetY) * translateMix;
        // Scale 1 is neutral, so only the part beyond 1 is mixed: a target at 1.5 without offset
        // and mix 0.5 multiplies by 1.25.
        scaleX *= 1 + (target->scaleX - 1 + data.offsetScaleX) * scaleMix;
        scaleY *= 1 + (target->scaleY - 1 + data.offsetScaleY) * scaleMix;
        shearY += (target->shearY + data.offsetShearY) * shearMix;
    } else {
        rotation += wrapDegrees(target->rotation + data.offsetRotation - rotation) * rotateMix;
        x += (target->x + data.offsetX - x) * translateMix;
        y += (target->y + data.offsetY - y) * translateMix;
        scaleX += (target->scaleX + data.offsetScaleX - scaleX) * scaleMix;
        scaleY += (target->scaleY + data.offsetScaleY - scaleY) * scaleMix;
        shearY += (target->shearY + data.offsetShearY - shearY) * shearMix;
    }
    bone.updateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone.shearX, shearY);
}

} // namespace pl
