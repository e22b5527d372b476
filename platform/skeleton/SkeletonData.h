#pragma once

#include "platform/base/Color.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/NamedList.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pl {

// How a bone takes its parent's world transform: all of it, the position only, or all but the
// rotation (and reflection), or all but the scale (with or without reflection).
enum class TransformMode {
    Normal,
    OnlyTranslation,
    NoRotationOrReflection,
    NoScale,
    NoScaleOrReflection
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

// Setup pose of a bone. Angles in degrees, lengths in skeleton units.
struct BoneData {
    int index = 0;
    std::string name;
    const BoneData* parent = nullptr;
    float length = 0;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;
    TransformMode transformMode = TransformMode::Normal;
    bool skinRequired = false;
    Color4F color{0.61f, 0.61f, 0.61f, 1};
};

struct SlotData {
    int index = 0;
    std::string name;
    const BoneData* boneData = nullptr;
    Color4F color;
    bool hasDarkColor = false;
    Color4F darkColor{0, 0, 0, 1};
    // The setup pose's attachment; empty for none.
    std::string attachmentName;
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::optional<std::string> stringValue;
    std::string audioPath;
    float volume = 1;
    float balance = 0;
};

// What every constraint has: its place in the update order (lowest first) and whether only a
// skin that lists it uses it.
struct ConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
};

struct IkConstraintData : ConstraintData {
    std::vector<const BoneData*> bones;
    const BoneData* target = nullptr;
    float mix = 1;
    int bendDirection = 1;
    bool compress = false;
    bool stretch = false;
    bool uniform = false;
    float softness = 0;
};

struct TransformConstraintData : ConstraintData {
    std::vector<const BoneData*> bones;
    const BoneData* target = nullptr;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0;
    float offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool relative = false;
    bool local = false;
};

// Where the first bone sits on the path: at a distance along it, or at a fraction of its length.
enum class PathPositionMode { Fixed, Percent };
// What parts the bones after it: each bone's length plus the spacing, the spacing as a
// distance, or the spacing as a fraction of the path's length.
enum class PathSpacingMode { Length, Fixed, Percent };
// How the bones turn: along the path's tangent at their place, towards the next bone's place,
// or towards it and stretched to reach it.
enum class PathRotateMode { Tangent, Chain, ChainScale };

// Bones placed one after the other along the path attachment the target slot shows. Position
// and spacing in skeleton units or fractions, as the modes say; rotation in degrees.
struct PathConstraintData : ConstraintData {
    std::vector<const BoneData*> bones;
    const SlotData* target = nullptr;
    PathPositionMode positionMode = PathPositionMode::Percent;
    PathSpacingMode spacingMode = PathSpacingMode::Length;
    PathRotateMode rotateMode = PathRotateMode::Tangent;
    float offsetRotation = 0;
    float position = 0, spacing = 0;
    float rotateMix = 1, translateMix = 1;
};

// Attachments by slot and attachment name. The skin owns them.
class Skin {
public:
    explicit Skin(std::string name) : name(std::move(name)) {}
    const std::string& getName() const { return name; }

    // Replaces any attachment of that slot and name.
    void setAttachment(int slotIndex, const std::string& name,
                       std::unique_ptr<Attachment> attachment);
    const Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // The name under which `attachment` is stored for that slot, or null.
    const std::string* findName(int slotIndex, const Attachment* attachment) const;
    const std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>>&
    getAttachments() const {
        return attachments;
    }

    // The skin-required bones and constraints this skin brings: active only while it is worn.
    std::vector<const BoneData*> bones;
    std::vector<std::string> constraintNames;
    bool hasConstraint(const std::string& name) const;

private:
    std::string name;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> attachments;
};

// Everything read from one skeleton file, shared read-only by every skeleton made on it.
class SkeletonData {
public:
    SkeletonData() = default;
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::string name;
    std::string hash;
    std::string version;
    float x = 0, y = 0, width = 0, height = 0;
    float fps = 30;
    std::string imagesPath;
    std::string audioPath;

    NamedList<BoneData> bones;
    NamedList<SlotData> slots;
    NamedList<Skin> skins;
    const Skin* defaultSkin = nullptr;
    NamedList<EventData> events;
    NamedList<Animation> animations;
    NamedList<IkConstraintData> ikConstraints;
    NamedList<TransformConstraintData> transformConstraints;
    NamedList<PathConstraintData> pathConstraints;

    const BoneData* findBone(const std::string& name) const;
    const SlotData* findSlot(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const EventData* findEvent(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;
    const IkConstraintData* findIkConstraint(const std::string& name) const;
    const TransformConstraintData* findTransformConstraint(const std::string& name) const;
    const PathConstraintData* findPathConstraint(const std::string& name) const;
};

} // namespace pl
