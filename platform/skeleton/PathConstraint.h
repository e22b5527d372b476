#pragma once

#include "platform/skeleton/Constraint.h"

#include <cstddef>
#include <vector>

namespace pl {

class Slot;
struct PathConstraintData;

// Places its bones one after the other along the path attachment its target slot shows, and
// turns them along the path, each by the mixes. Like the other constraints it changes only the
// bones' world transforms.
class PathConstraint : public Constraint {
public:
    PathConstraint(const PathConstraintData& data, Skeleton& skeleton);
    const PathConstraintData& getData() const { return data; }
    const ConstraintData& getConstraintData() const override;
    Slot* getTarget() const { return target; }
    const Bone& getTargetBone() const override;

    // As the data's, and keyed by the path timelines.
    float position, spacing;
    float rotateMix, translateMix;

    void setToSetupPose() override;
    void apply() override;

    struct Place {
        float x, y;
        // Of the path's direction there, in radians.
        float tangent;
    };

private:
    // Distances along the path of each bone's place, and of the place after the last bone.
    void measureDistances(float pathLength);
    void placeBone(Bone& bone, std::size_t index);

    const PathConstraintData& data;
    Slot* target;
    // Scratch of one apply: the path's world vertices, the distances and the places.
    std::vector<float> worldVertices;
    std::vector<float> distances;
    std::vector<Place> places;
};

} // namespace pl
