/*
 * Turns the JSON text of a 2D skeleton into a SkeletonData: bones, slots, constraints, skins with
 * their attachments, events and animations, in the layouts of several 3.x format versions. A file
 * is loaded as text, parsed, then read section by section in dependency order, because later
 * sections look up names in earlier ones and store pointers or indices to what they find. Trouble
 * in bones, slots or constraints ends the read with an error text and a null result; trouble
 * further on is mostly logged and costs just the item concerned. The reader's own fields carry
 * state between steps: the scale put on lengths, the bone count that weighted vertices are checked
 * against, and the linked meshes waiting for their parents. Those meshes are placed after the
 * skins are read and before the animations, whose deform keys look attachments up in the skins.
 */
#include "platform/skeleton/SkeletonJson.h"

#include "platform/base/Log.h"
#include "platform/base/NumberConversion.h"
#include "platform/engine/FileUtils.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/JsonLookup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <strings.h>
#include <tuple>

namespace pl {

namespace {

const char* const TAG = "pl.skeleton";

using Value = rapidjson::Value;

std::string memberName(const Value::ConstMemberIterator& it) {
    return std::string(it->name.GetString(), it->name.GetStringLength());
}

// The caller makes sure that two characters exist at `at`. strtol stops at the first character
// that is no hex digit, so `end` falls short of the terminator and the result is -1; "9C" gives
// 156, "0G" gives -1.
int hexByte(const std::string& text, size_t at) {
    char digits[3] = {text[at], text[at + 1], '\0'};
    char* end = nullptr;
    long value = std::strtol(digits, &end, 16);
    return *end == '\0' ? int(value) : -1;
}

// "RRGGBBAA" or "RRGGBB" (alpha 1); false leaves `color` as it was.
bool parseColor(const std::string& text, Color4F& color) {
    // With an even length of six or eight, the loop below can take characters in pairs without
    // running past the end.
    if (text.size() != 8 && text.size() != 6) {
        return false;
    }
    // All four start at 1, so a six-digit colour, which fills just the first three, comes out
    // opaque: "FF8000" gives 1, 0.502, 0 and alpha 1.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int byte = hexByte(text, i * 2);
        if (byte < 0) {
            return false;
        }
        channels[i] = float(byte) / 255.f;
    }
    // Assigned after the last pair has parsed; a bad digit anywhere before this leaves the
    // caller's colour whole rather than half replaced.
    color = Color4F(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// An absent member gives the fallback silently, and a malformed colour gives it with a warning, so
// one bad colour does not stop the read.
Color4F readColor(const Value& map, const char* key, const Color4F& fallback) {
    Color4F color = fallback;
    if (jsonHasString(map, key) && !parseColor(jsonString(map, key), color)) {
        logPrint(LOG_WARN, TAG, "skeleton json: bad colour \"%s\"", jsonString(map, key).c_str());
    }
    return color;
}

// Each value is multiplied by `factor`, which callers use to bring lengths to the skeleton's
// scale. An empty array counts as success. On an item that is not a number the result is false and
// `out` keeps the items before it, so a caller that needs the whole list has to look at the
// result.
bool readFloats(const Value* array, std::vector<float>& out, float factor = 1) {
    out.clear();
    if (!array || !array->IsArray()) {
        return false;
    }
    for (const Value& item : array->GetArray()) {
        if (!item.IsNumber()) {
            return false;
        }
        out.push_back(float(item.GetDouble()) * factor);
    }
    return true;
}

// Two notations are understood: a "transform" member naming the mode, which wins when present, and
// otherwise a pair of inherit flags. An unknown name is logged and read as Normal; the flags are
// not consulted then.
TransformMode readTransformMode(const Value& map) {
    if (jsonHasString(map, "transform")) {
        static const std::pair<const char*, TransformMode> names[] = {
            {"normal", TransformMode::Normal},
            {"onlyTranslation", TransformMode::OnlyTranslation},
            {"noRotationOrReflection", TransformMode::NoRotationOrReflection},
            {"noScale", TransformMode::NoScale},
            {"noScaleOrReflection", TransformMode::NoScaleOrReflection}};
        std::string text = jsonString(map, "transform");
        for (const auto& entry : names) {
            if (text == entry.first) {
                return entry.second;
            }
        }
        logPrint(LOG_WARN, TAG, "skeleton json: unknown transform \"%s\"", text.c_str());
        return TransformMode::Normal;
    }
    // The flags default to true, so a bone with neither a mode nor flags is Normal. Both false
    // leaves the position alone to inherit; just inheritRotation false gives
    // NoRotationOrReflection, just inheritScale false gives NoScale.
    bool rotation = jsonBool(map, "inheritRotation", true);
    bool scale = jsonBool(map, "inheritScale", true);
    if (!rotation && !scale) {
        return TransformMode::OnlyTranslation;
    }
    return !rotation ? TransformMode::NoRotationOrReflection
           : !scale  ? TransformMode::NoScale
                     : TransformMode::Normal;
}

// Names are compared with exact letter case, and an unknown one becomes Normal without a warning.
BlendMode readBlendMode(const Value& map) {
    std::string text = jsonString(map, "blend", "normal");
    if (text == "additive") {
        return BlendMode::Additive;
    }
    if (text == "multiply") {
        return BlendMode::Multiply;
    }
    return text == "screen" ? BlendMode::Screen : BlendMode::Normal;
}

// The mode a member names, ignoring letter case; the fallback when absent or unknown.
template <typename Mode, size_t N>
Mode readMode(const Value& map, const char* key, const std::pair<const char*, Mode> (&names)[N],
              Mode fallback) {
    // Absence is normal and gives no warning; a name that is present but not in the table does.
    if (!jsonHasString(map, key)) {
        return fallback;
    }
    std::string text = jsonString(map, key);
    for (const auto& entry : names) {
        if (strcasecmp(text.c_str(), entry.first) == 0) {
            return entry.second;
        }
    }
    logPrint(LOG_WARN, TAG, "skeleton json: unknown %s \"%s\"", key, text.c_str());
    return fallback;
}

// These tables are passed to readMode by reference to array, which is how it learns their length.
// A mode added to one of the enums needs a row here before a file can name it.
const std::pair<const char*, PathPositionMode> POSITION_MODES[] = {
    {"fixed", PathPositionMode::Fixed}, {"percent", PathPositionMode::Percent}};
const std::pair<const char*, PathSpacingMode> SPACING_MODES[] = {
    {"length", PathSpacingMode::Length},
    {"fixed", PathSpacingMode::Fixed},
    {"percent", PathSpacingMode::Percent}};
const std::pair<const char*, PathRotateMode> ROTATE_MODES[] = {
    {"tangent", PathRotateMode::Tangent},
    {"chain", PathRotateMode::Chain},
    {"chainScale", PathRotateMode::ChainScale}};

// The table's entry of that name, or null.
template <typename T, size_t N>
const std::pair<const char*, T>* findKind(const std::pair<const char*, T> (&table)[N],
                                          const std::string& name) {
    // Compared with exact letter case, unlike readMode. The result points into the table itself,
    // so the table has to outlive it; the callers pass static ones.
    for (const auto& entry : table) {
        if (name == entry.first) {
            return &entry;
        }
    }
    return nullptr;
}

// The name does double duty in readPathTimelines: it selects the timeline type, and for position
// and spacing it is also the member each key holds its value in. Renaming an entry would change
// both.
const std::pair<const char*, TimelineType> PATH_KINDS[] = {
    {"position", TimelineType::PathConstraintPosition},
    {"spacing", TimelineType::PathConstraintSpacing},
    {"mix", TimelineType::PathConstraintMix}};

// Adds the timeline unless its keys are out of time order, and keeps the longest key time.
void addTimeline(std::unique_ptr<AnimationTimeline> timeline,
                 std::vector<std::unique_ptr<AnimationTimeline>>& out, const char* what) {
    // The deform and draw order readers return null after logging a bad key, so there is nothing
    // to add and nothing more to report.
    if (!timeline) {
        return;
    }
    const std::vector<float>& times = timeline->getTimes();
    // An empty timeline is dropped along with an unsorted one, so what goes into an animation has
    // at least one key. Equal neighbouring times count as sorted: 0, 1, 1, 2 passes, 0, 2, 1 does
    // not.
    if (times.empty() || !std::is_sorted(times.begin(), times.end())) {
        logPrint(LOG_WARN, TAG, "skeleton json: %s timeline without keys in time order skipped",
                 what);
        return;
    }
    out.push_back(std::move(timeline));
}

// Whether a "major.minor..." version text names a version before major.minor; false when it
// names none.
bool versionBefore(const std::string& version, int major, int minor) {
    int fileMajor = 0, fileMinor = 0;
    // Both numbers have to be there: "3.4.02" gives 3 and 4, while an empty text or a lone "3"
    // matches fewer and counts as not older.
    if (std::sscanf(version.c_str(), "%d.%d", &fileMajor, &fileMinor) != 2) {
        return false;
    }
    // The parts are compared as numbers, not text, so 3.10 is not before 3.5.
    return fileMajor < major || (fileMajor == major && fileMinor < minor);
}

} // namespace

// An empty file and one that can't be read end the same way, since both come back as empty text.
// Later failures are reported by readSkeletonData, whose null is passed on.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string text = FileUtils::getInstance().getStringFromFile(path);
    if (text.empty()) {
        fail("cannot read skeleton file " + path);
        return nullptr;
    }
    std::unique_ptr<SkeletonData> data = readSkeletonData(text);
    if (data) {
        // The skeleton takes its name from the file, as the JSON reader sets none:
        // "hero/knight.json" gives "knight". With no dot, rfind returns npos and substr keeps the
        // whole file name.
        size_t slash = path.rfind('/');
        std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        data->name = file.substr(0, file.rfind('.'));
    }
    return data;
}

// Works from text alone, so `name` stays empty unless readSkeletonDataFile fills it. The parsed
// document lives just for this call; strings worth keeping are copied into the SkeletonData.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const std::string& text) {
    // One reader can read several skeletons in turn, so the previous error and any waiting meshes
    // go first; those meshes would point at skins of other data.
    error.clear();
    linkedMeshes.clear();
    rapidjson::Document document;
    std::string parseError;
    if (!jsonParse(document, text, parseError)) {
        fail("invalid JSON: " + parseError);
        return nullptr;
    }
    if (!document.IsObject()) {
        fail("the skeleton file is not a JSON object");
        return nullptr;
    }
    // Owned here until the read succeeds, so a failure part of the way frees the half-filled data
    // and the caller gets null, not an incomplete skeleton.
    auto data = std::make_unique<SkeletonData>();
    if (!readSkeleton(document, *data)) {
        return nullptr;
    }
    return data;
}

// The order of the steps matters: slots look up bones, constraints look up bones and slots, skins
// look up slots, and animations look up all of these and the events. Bones, slots and constraints
// can fail the whole read; from the skins on, problems are logged or passed over and the result is
// still true.
bool SkeletonJson::readSkeleton(const Value& root, SkeletonData& data) {
    if (const Value* skeleton = jsonObject(root, "skeleton")) {
        data.hash = jsonString(*skeleton, "hash");
        data.version = jsonString(*skeleton, "spine");
        data.x = jsonFloat(*skeleton, "x");
        data.y = jsonFloat(*skeleton, "y");
        data.width = jsonFloat(*skeleton, "width");
        data.height = jsonFloat(*skeleton, "height");
        data.fps = jsonFloat(*skeleton, "fps", 30);
        data.imagesPath = jsonString(*skeleton, "images");
        data.audioPath = jsonString(*skeleton, "audio");
        // A version outside 3.x is a warning, not an error: "4.0.1" is still read with the 3.x
        // rules. A file without a version passes silently.
        if (!data.version.empty() && data.version.compare(0, 2, "3.") != 0) {
            logPrint(LOG_WARN, TAG, "skeleton json: version %s is not 3.x; read as 3.8",
                     data.version.c_str());
        }
    }
    if (!readBones(root, data)) {
        return false;
    }
    // Kept in a field because readVertices, which has to check bone indices, is not given the
    // SkeletonData. It must be set before the skins are read.
    boneCount = data.bones.size();
    if (!readSlots(root, data) || !readIkConstraints(root, data) ||
        !readTransformConstraints(root, data) || !readPathConstraints(root, data)) {
        return false;
    }
    // Has to follow the three constraint readers, because it replaces the order values they
    // stored. A file that gives no version is taken as new enough and keeps its own.
    if (versionBefore(data.version, 3, 5)) {
        orderAsOlderEditors(data);
    }
    // A linked mesh may name a parent in a skin further down the file, so linking waits until the
    // last skin is read. It must still come before the animations: a deform timeline on a linked
    // mesh finds it through its skin, where it is put just by this second step.
    readSkins(root, data);
    resolveLinkedMeshes(data);
    readEvents(root, data);
    readAnimations(root, data);
    return true;
}

// Files before 3.5 give no order: their editor solved the IK constraints first, those whose
// chain starts higher in the hierarchy before the others, then the transform constraints, then
// the path constraints.
void SkeletonJson::orderAsOlderEditors(SkeletonData& data) {
    // A parent comes before its children, so one pass gives every bone's depth.
    std::vector<int> depths;
    // A root has depth 0, its child 1, a grandchild 2. The parent's entry is already there because
    // readBones accepts as parent just a bone read earlier, whose index is therefore lower.
    for (const auto& bone : data.bones) {
        depths.push_back(bone->parent ? depths[size_t(bone->parent->index)] + 1 : 0);
    }
    // The first bone stands for the whole chain. A constraint without bones, which
    // readConstraintBones allows, sorts as if at the root.
    auto chainDepth = [&depths](const IkConstraintData* ik) {
        return ik->bones.empty() ? 0 : depths[size_t(ik->bones.front()->index)];
    };
    std::vector<IkConstraintData*> iks;
    for (const auto& ik : data.ikConstraints) {
        iks.push_back(ik.get());
    }
    // The sort is stable so that constraints of equal depth keep their file order. Depths 2, 0, 2
    // in file order get the orders 1, 0 and 2. Plain pointers are sorted, which leaves
    // data.ikConstraints, and so the indices timelines use, as they were.
    std::stable_sort(iks.begin(), iks.end(),
                     [&](const IkConstraintData* a, const IkConstraintData* b) {
                         return chainDepth(a) < chainDepth(b);
                     });
    // One counter runs through all three kinds, so no two constraints share an order: two IK, one
    // transform and one path constraint get 0 and 1, then 2, then 3.
    int order = 0;
    for (IkConstraintData* ik : iks) {
        ik->order = order++;
    }
    for (const auto& transform : data.transformConstraints) {
        transform->order = order++;
    }
    for (const auto& path : data.pathConstraints) {
        path->order = order++;
    }
}

// A skeleton needs at least one bone, and a nameless bone or an unknown parent fails the read,
// because slots, constraints and timelines all refer to bones by name or index.
bool SkeletonJson::readBones(const Value& root, SkeletonData& data) {
    const Value* bones = jsonArray(root, "bones");
    if (!bones || bones->Empty()) {
        return fail("the skeleton has no bones");
    }
    for (const Value& map : bones->GetArray()) {
        auto bone = std::make_unique<BoneData>();
        // The index is the bone's place in the list, taken before it is appended. Weighted
        // vertices and bone timelines refer to bones by this number.
        bone->index = int(data.bones.size());
        bone->name = jsonString(map, "name");
        if (bone->name.empty()) {
            return fail("a bone has no name");
        }
        if (jsonHasString(map, "parent")) {
            // The lookup sees just the bones appended so far. So a parent has to stand before its
            // children in the file, a bone can't be its own parent, and the hierarchy can't
            // contain a loop; orderAsOlderEditors builds on this.
            bone->parent = data.findBone(jsonString(map, "parent"));
            if (!bone->parent) {
                return fail("bone " + bone->name +
                            ": parent not found: " + jsonString(map, "parent"));
            }
        }
        // Length and position are distances and take the scale; angles and scale factors do not.
        // At a scale of 0.5, a length of 100 becomes 50 while a rotation of 90 stays 90.
        bone->length = jsonFloat(map, "length") * scale;
        bone->x = jsonFloat(map, "x") * scale;
        bone->y = jsonFloat(map, "y") * scale;
        bone->rotation = jsonFloat(map, "rotation");
        bone->scaleX = jsonFloat(map, "scaleX", 1);
        bone->scaleY = jsonFloat(map, "scaleY", 1);
        bone->shearX = jsonFloat(map, "shearX");
        bone->shearY = jsonFloat(map, "shearY");
        bone->transformMode = readTransformMode(map);
        bone->skinRequired = jsonBool(map, "skin");
        // The bone's own default is passed as the fallback, so it survives when the file gives no
        // colour or a bad one.
        bone->color = readColor(map, "color", bone->color);
        data.bones.push_back(std::move(bone));
    }
    return true;
}

// A skeleton without slots is valid. The order in the file gives each slot its index, which skins,
// timelines and the draw order use.
bool SkeletonJson::readSlots(const Value& root, SkeletonData& data) {
    const Value* slots = jsonArray(root, "slots");
    if (!slots) {
        return true;
    }
    for (const Value& map : slots->GetArray()) {
        auto slot = std::make_unique<SlotData>();
        slot->index = int(data.slots.size());
        slot->name = jsonString(map, "name");
        slot->boneData = data.findBone(jsonString(map, "bone"));
        // Both faults share one message: a slot with an empty name, and one whose bone is not
        // among those read.
        if (slot->name.empty() || !slot->boneData) {
            return fail("slot " + slot->name + ": bone not found: " + jsonString(map, "bone"));
        }
        slot->color = readColor(map, "color", slot->color);
        // The flag follows the presence of the member, since black is also a colour a file may ask
        // for and so could not mark its absence.
        if (jsonHasString(map, "dark")) {
            slot->hasDarkColor = true;
            slot->darkColor = readColor(map, "dark", slot->darkColor);
        }
        // Kept as a name and not looked up, because the skins that hold the attachments are read
        // later.
        slot->attachmentName = jsonString(map, "attachment");
        slot->blendMode = readBlendMode(map);
        data.slots.push_back(std::move(slot));
    }
    return true;
}

// Appends the bones in file order, which matters to the constraint: the first one is the start of
// the chain. A missing list leaves `bones` empty and is no error, but a single unknown entry fails
// the whole skeleton.
bool SkeletonJson::readConstraintBones(const Value& map, const SkeletonData& data,
                                       const std::string& name,
                                       std::vector<const BoneData*>& bones) {
    if (const Value* names = jsonArray(map, "bones")) {
        for (const Value& boneName : names->GetArray()) {
            // The type is tested first because RapidJSON's GetString requires a string; any other
            // value is treated as a bone that is not found.
            const BoneData* bone =
                boneName.IsString() ? data.findBone(boneName.GetString()) : nullptr;
            if (!bone) {
                return fail("constraint " + name + ": a bone is not found");
            }
            bones.push_back(bone);
        }
    }
    return true;
}

// Shared by the IK and transform constraints, whose targets are bones. A path constraint aims at a
// slot and does its own lookup.
bool SkeletonJson::readConstraintTarget(const Value& map, const SkeletonData& data,
                                        const std::string& name, const BoneData*& target) {
    target = data.findBone(jsonString(map, "target"));
    if (!target) {
        return fail("constraint " + name + ": target not found: " + jsonString(map, "target"));
    }
    return true;
}

// Here `order` is taken from the file as it stands; for versions before 3.5 orderAsOlderEditors
// overwrites it later. One bad bone or target name ends the read of the whole skeleton.
bool SkeletonJson::readIkConstraints(const Value& root, SkeletonData& data) {
    const Value* constraints = jsonArray(root, "ik");
    if (!constraints) {
        return true;
    }
    for (const Value& map : constraints->GetArray()) {
        auto ik = std::make_unique<IkConstraintData>();
        ik->name = jsonString(map, "name");
        ik->order = jsonInt(map, "order");
        if (!readConstraintBones(map, data, ik->name, ik->bones) ||
            !readConstraintTarget(map, data, ik->name, ik->target)) {
            return false;
        }
        ik->mix = jsonFloat(map, "mix", 1);
        // Softness is a distance and takes the scale; the mix is a fraction and does not.
        ik->softness = jsonFloat(map, "softness") * scale;
        // Stored as a sign rather than a flag: 1 for positive, -1 for the other way. The IK
        // timeline's frames use the same coding, so the two have to change together.
        ik->bendDirection = jsonBool(map, "bendPositive", true) ? 1 : -1;
        ik->compress = jsonBool(map, "compress");
        ik->stretch = jsonBool(map, "stretch");
        ik->uniform = jsonBool(map, "uniform");
        ik->skinRequired = jsonBool(map, "skin");
        data.ikConstraints.push_back(std::move(ik));
    }
    return true;
}

// Follows the same course as the IK reader. The lookups come first, so a constraint with an
// unknown bone or target is given up before its numbers are read.
bool SkeletonJson::readTransformConstraints(const Value& root, SkeletonData& data) {
    const Value* constraints = jsonArray(root, "transform");
    if (!constraints) {
        return true;
    }
    for (const Value& map : constraints->GetArray()) {
        auto transform = std::make_unique<TransformConstraintData>();
        transform->name = jsonString(map, "name");
        transform->order = jsonInt(map, "order");
        if (!readConstraintBones(map, data, transform->name, transform->bones) ||
            !readConstraintTarget(map, data, transform->name, transform->target)) {
            return false;
        }
        transform->offsetRotation = jsonFloat(map, "rotation");
        // Of the offsets, x and y alone are distances and scaled; rotation and shear are angles,
        // and the scale offsets are plain numbers.
        transform->offsetX = jsonFloat(map, "x") * scale;
        transform->offsetY = jsonFloat(map, "y") * scale;
        transform->offsetScaleX = jsonFloat(map, "scaleX");
        transform->offsetScaleY = jsonFloat(map, "scaleY");
        transform->offsetShearY = jsonFloat(map, "shearY");
        transform->rotateMix = jsonFloat(map, "rotateMix", 1);
        transform->translateMix = jsonFloat(map, "translateMix", 1);
        transform->scaleMix = jsonFloat(map, "scaleMix", 1);
        transform->shearMix = jsonFloat(map, "shearMix", 1);
        transform->local = jsonBool(map, "local");
        transform->relative = jsonBool(map, "relative");
        transform->skinRequired = jsonBool(map, "skin");
        data.transformConstraints.push_back(std::move(transform));
    }
    return true;
}

// Differs from the other two constraint readers in its target, a slot, and in numbers whose unit
// depends on the modes.
bool SkeletonJson::readPathConstraints(const Value& root, SkeletonData& data) {
    const Value* constraints = jsonArray(root, "path");
    if (!constraints) {
        return true;
    }
    for (const Value& map : constraints->GetArray()) {
        auto path = std::make_unique<PathConstraintData>();
        path->name = jsonString(map, "name");
        path->order = jsonInt(map, "order");
        path->skinRequired = jsonBool(map, "skin");
        if (!readConstraintBones(map, data, path->name, path->bones)) {
            return false;
        }
        // The slot is enough here: which path attachment it shows can change while the skeleton is
        // in use, and the skins are not read yet.
        path->target = data.findSlot(jsonString(map, "target"));
        if (!path->target) {
            return fail("path constraint " + path->name +
                        ": target slot not found: " + jsonString(map, "target"));
        }
        // The modes must be set before position and spacing are read, because positionUnit and
        // spacingUnit look at them to choose the factor.
        path->positionMode =
            readMode(map, "positionMode", POSITION_MODES, PathPositionMode::Percent);
        path->spacingMode = readMode(map, "spacingMode", SPACING_MODES, PathSpacingMode::Length);
        path->rotateMode = readMode(map, "rotateMode", ROTATE_MODES, PathRotateMode::Tangent);
        path->offsetRotation = jsonFloat(map, "rotation");
        // At a scale of 0.5, a Fixed position of 100 becomes 50, while a Percent position of 0.25
        // stays 0.25.
        path->position = jsonFloat(map, "position") * positionUnit(*path);
        path->spacing = jsonFloat(map, "spacing") * spacingUnit(*path);
        path->rotateMix = jsonFloat(map, "rotateMix", 1);
        path->translateMix = jsonFloat(map, "translateMix", 1);
        data.pathConstraints.push_back(std::move(path));
    }
    return true;
}

// The factor for a position: the scale when it is a distance, 1 when it is a fraction of the path.
// Timeline keys go through the same function, so setup and animated values agree in unit.
float SkeletonJson::positionUnit(const PathConstraintData& path) const {
    return path.positionMode == PathPositionMode::Fixed ? scale : 1;
}

// Length and Fixed both give the spacing as a distance, so just Percent goes unscaled. This is why
// the test names Percent, where positionUnit names Fixed.
float SkeletonJson::spacingUnit(const PathConstraintData& path) const {
    return path.spacingMode == PathSpacingMode::Percent ? 1 : scale;
}

// Before 3.8 "skins" is an object of skin name to slots; from 3.8 an array of skins that each
// name themselves and list their slots under "attachments".
void SkeletonJson::readSkins(const Value& root, SkeletonData& data) {
    const Value* skins = jsonMember(root, "skins");
    if (!skins) {
        return;
    }
    // The skin joins the list before its contents are read. The list holds it by unique_ptr, so
    // this reference, defaultSkin and the skin pointers stored with waiting linked meshes stay
    // valid as more skins are added.
    auto addSkin = [&](const std::string& name) -> Skin& {
        data.skins.push_back(std::make_unique<Skin>(name));
        if (name == "default") {
            data.defaultSkin = data.skins.back().get();
        }
        return *data.skins.back();
    };
    // In the object layout the member name is the skin's name and its value goes straight to
    // readSkin; there are no bone or constraint lists to read.
    if (skins->IsObject()) {
        for (auto it = skins->MemberBegin(); it != skins->MemberEnd(); ++it) {
            readSkin(it->value, addSkin(memberName(it)), data);
        }
        return;
    }
    if (!skins->IsArray()) {
        logPrint(LOG_WARN, TAG, "skeleton json: skins are neither an object nor an array");
        return;
    }
    for (const Value& map : skins->GetArray()) {
        Skin& skin = addSkin(jsonString(map, "name"));
        if (const Value* bones = jsonArray(map, "bones")) {
            for (const Value& name : bones->GetArray()) {
                // A name that matches no bone is passed over silently, where an unknown bone in a
                // constraint would fail the read.
                if (const BoneData* bone =
                        name.IsString() ? data.findBone(name.GetString()) : nullptr) {
                    skin.bones.push_back(bone);
                }
            }
        }
        // The three lists are merged into one list of names, so the kind of a constraint is not
        // kept. The names are not checked against the constraints that were read.
        for (const char* kind : {"ik", "transform", "path"}) {
            if (const Value* names = jsonArray(map, kind)) {
                for (const Value& name : names->GetArray()) {
                    if (name.IsString()) {
                        skin.constraintNames.emplace_back(name.GetString());
                    }
                }
            }
        }
        if (const Value* attachments = jsonObject(map, "attachments")) {
            readSkin(*attachments, skin, data);
        }
    }
}

// Walks two levels, slot name and then attachment key. Both skin layouts end here, so from this
// point on the attachments are read alike.
void SkeletonJson::readSkin(const Value& attachmentsBySlot, Skin& skin, const SkeletonData& data) {
    if (!attachmentsBySlot.IsObject()) {
        return;
    }
    for (auto slotIt = attachmentsBySlot.MemberBegin(); slotIt != attachmentsBySlot.MemberEnd();
         ++slotIt) {
        const SlotData* slot = data.findSlot(memberName(slotIt));
        // Without a known slot there is no index to store under, so that slot's attachments are
        // all passed over, with one warning for the lot.
        if (!slot || !slotIt->value.IsObject()) {
            logPrint(LOG_WARN, TAG, "skeleton json: skin %s: slot %s not found, skipped",
                     skin.getName().c_str(), memberName(slotIt).c_str());
            continue;
        }
        for (auto it = slotIt->value.MemberBegin(); it != slotIt->value.MemberEnd(); ++it) {
            // The attachment is stored under this key, and deform timelines and linked meshes look
            // it up by the same key. Its own "name" member may differ and does not affect lookups.
            std::string key = memberName(it);
            if (!it->value.IsObject()) {
                continue;
            }
            // Null has two meanings here: an attachment that was rejected or that the loader
            // declined, and a linked mesh that readMesh set aside for resolveLinkedMeshes to store
            // later.
            if (auto attachment = readAttachment(it->value, skin, slot->index, key, data)) {
                skin.setAttachment(slot->index, key, std::move(attachment));
            }
        }
    }
}

// Chooses the reader by type. Regions, meshes and points return from their own branch; bounding
// boxes, paths and clipping areas fill in their own fields and then share the vertex reading at
// the end.
std::unique_ptr<Attachment> SkeletonJson::readAttachment(const Value& map, Skin& skin,
                                                         int slotIndex, const std::string& key,
                                                         const SkeletonData& data) {
    // Each value falls back on the one before it: with the key "head", a "name" of "parts/head"
    // and no "path", the path is "parts/head"; with neither member, name and path are both "head".
    std::string name = jsonString(map, "name", key);
    std::string path = jsonString(map, "path", name);
    std::string type = jsonString(map, "type", "region");
    if (type == "region") {
        return readRegion(map, skin, name, path);
    }
    // The older type names lead to the same reader. Whether a mesh is weighted is not taken from
    // its type but worked out from its numbers in readVertices.
    if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
        return readMesh(map, skin, slotIndex, key, name, path, false);
    }
    if (type == "linkedmesh" || type == "weightedlinkedmesh") {
        return readMesh(map, skin, slotIndex, key, name, path, true);
    }
    std::unique_ptr<VertexAttachment> vertexAttachment;
    if (type == "boundingbox") {
        // The loader may return null to leave an attachment out. The null is carried into
        // vertexAttachment and ends the read after the branches, which is why each branch tests
        // before it fills anything in.
        auto box = loader.newBoundingBoxAttachment(&skin, name);
        if (box) {
            box->color = readColor(map, "color", box->color);
        }
        vertexAttachment = std::move(box);
    } else if (type == "path") {
        auto pathAttachment = loader.newPathAttachment(&skin, name);
        if (pathAttachment) {
            pathAttachment->closed = jsonBool(map, "closed");
            pathAttachment->constantSpeed = jsonBool(map, "constantSpeed", true);
            // Distances along the path, so they are scaled like the vertices they belong to.
            readFloats(jsonArray(map, "lengths"), pathAttachment->lengths, scale);
            pathAttachment->color = readColor(map, "color", pathAttachment->color);
        }
        vertexAttachment = std::move(pathAttachment);
    } else if (type == "clipping") {
        auto clipping = loader.newClippingAttachment(&skin, name);
        if (clipping) {
            // Null when no slot has that name. The lookup is possible because the slots are
            // complete before any skin is read.
            clipping->endSlot = data.findSlot(jsonString(map, "end"));
            clipping->color = readColor(map, "color", clipping->color);
        }
        vertexAttachment = std::move(clipping);
    } else if (type == "point") {
        auto point = loader.newPointAttachment(&skin, name);
        if (point) {
            point->x = jsonFloat(map, "x") * scale;
            point->y = jsonFloat(map, "y") * scale;
            point->rotation = jsonFloat(map, "rotation");
            point->color = readColor(map, "color", point->color);
        }
        // A point has a position and an angle but no vertex list, so it must leave before the
        // shared part below.
        return point;
    } else {
        logPrint(LOG_WARN, TAG, "skeleton json: attachment %s of unknown type \"%s\" skipped",
                 key.c_str(), type.c_str());
        return nullptr;
    }
    if (!vertexAttachment) {
        return nullptr;
    }
    const Value* vertices = jsonArray(map, "vertices");
    // The fallback of half the list length holds for plain x, y pairs: 8 numbers make 4 vertices.
    // A weighted list is longer, so it needs its vertexCount in the file for readVertices to tell
    // the two apart.
    int vertexCount = jsonInt(map, "vertexCount", vertices ? int(vertices->Size() / 2) : 0);
    if (!readVertices(map, *vertexAttachment, vertexCount)) {
        return nullptr;
    }
    // Comes last, so the loader is handed an attachment with its fields and vertices already in
    // place.
    loader.configureAttachment(*vertexAttachment);
    return vertexAttachment;
}

// The loader makes the object and may decline with null; position and size are then filled in from
// the file, with distances scaled.
std::unique_ptr<Attachment> SkeletonJson::readRegion(const Value& map, const Skin& skin,
                                                     const std::string& name,
                                                     const std::string& path) {
    auto region = loader.newRegionAttachment(&skin, name, path);
    if (!region) {
        return nullptr;
    }
    region->path = path;
    region->x = jsonFloat(map, "x") * scale;
    region->y = jsonFloat(map, "y") * scale;
    region->scaleX = jsonFloat(map, "scaleX", 1);
    region->scaleY = jsonFloat(map, "scaleY", 1);
    region->rotation = jsonFloat(map, "rotation");
    // A missing width or height counts as 32 before scaling, so at a scale of 0.5 it becomes 16.
    region->width = jsonFloat(map, "width", 32) * scale;
    region->height = jsonFloat(map, "height", 32) * scale;
    region->color = readColor(map, "color", region->color);
    // When the loader attached no region, there are no region sizes to go by, so the attachment's
    // own size stands in, as if the image filled it exactly. This has to follow the reading of
    // width and height and precede configureAttachment.
    if (!region->getRegion()) {
        region->regionWidth = region->regionOriginalWidth = region->width;
        region->regionHeight = region->regionOriginalHeight = region->height;
    }
    loader.configureAttachment(*region);
    return region;
}

// Reads both kinds of mesh. A plain one is checked in full and returned; a linked one has no
// geometry of its own in the file and is queued for its parent.
std::unique_ptr<Attachment> SkeletonJson::readMesh(const Value& map, Skin& skin, int slotIndex,
                                                   const std::string& key, const std::string& name,
                                                   const std::string& path, bool linked) {
    auto mesh = loader.newMeshAttachment(
        &skin, name, path, linked ? AttachmentType::LinkedMesh : AttachmentType::Mesh);
    if (!mesh) {
        return nullptr;
    }
    mesh->path = path;
    mesh->color = readColor(map, "color", mesh->color);
    mesh->width = jsonFloat(map, "width") * scale;
    mesh->height = jsonFloat(map, "height") * scale;
    if (linked) {
        // "deform" wins, then the older "ffd", then true. The inner call works out the fallback
        // for the outer one.
        mesh->inheritDeform = jsonBool(map, "deform", jsonBool(map, "ffd", true));
        // Ownership moves to the queue together with what is needed to finish later: the skin,
        // slot and key to store it under, and the names that lead to the parent. The null returned
        // next keeps readSkin from storing an unfinished mesh.
        linkedMeshes.push_back({std::move(mesh), &skin, slotIndex, key, jsonString(map, "skin"),
                                jsonString(map, "parent")});
        return nullptr;
    }
    std::vector<float> triangles;
    // The uvs come first because their number gives the vertex count: two per vertex, so 8 values
    // mean 4 vertices. readVertices then has to find exactly that many, or texture coordinates and
    // positions would not match up.
    if (!readFloats(jsonArray(map, "uvs"), mesh->regionUVs) ||
        !readFloats(jsonArray(map, "triangles"), triangles) ||
        !readVertices(map, *mesh, int(mesh->regionUVs.size() / 2))) {
        logPrint(LOG_WARN, TAG,
                 "skeleton json: mesh %s has bad uvs, triangles or vertices, skipped", key.c_str());
        return nullptr;
    }
    // Triangles index the vertices with GL's 16-bit indices.
    int vertexCount = int(mesh->regionUVs.size() / 2);
    // The highest index allowed is the last vertex, or 65535 if the mesh has more than that: 4
    // vertices give 3, 70000 give 65535. This makes the cast to unsigned short below free of loss.
    int lastVertex = std::min(vertexCount - 1, int(std::numeric_limits<unsigned short>::max()));
    for (float index : triangles) {
        std::optional<int> vertex = intWithin(index, 0, lastVertex);
        if (!vertex) {
            logPrint(LOG_WARN, TAG, "skeleton json: mesh %s has a bad triangle index, skipped",
                     key.c_str());
            return nullptr;
        }
        mesh->triangles.push_back(static_cast<unsigned short>(*vertex));
    }
    int hull = jsonInt(map, "hull");
    std::vector<float> edges;
    // The result is ignored because edges are optional; without them the list is empty and passes
    // the checks below.
    readFloats(jsonArray(map, "edges"), edges);
    for (float edge : edges) {
        // Edge entries may run over the x and y numbers, not just the vertices, so 4 vertices
        // allow 0 to 7. A bad entry is stored as -1, which can't be a valid one, and the search
        // below then finds it.
        mesh->edges.push_back(intWithin(edge, 0, vertexCount * 2 - 1).value_or(-1));
    }
    if (hull < 0 || hull > vertexCount ||
        std::find(mesh->edges.begin(), mesh->edges.end(), -1) != mesh->edges.end()) {
        logPrint(LOG_WARN, TAG, "skeleton json: mesh %s has a bad hull or edge, skipped",
                 key.c_str());
        return nullptr;
    }
    // The file counts hull vertices, the mesh counts their coordinates: a hull of 4 is stored as
    // 8. The check above keeps it within the mesh.
    mesh->hullLength = hull * 2;
    loader.configureAttachment(*mesh);
    return mesh;
}

// Unweighted lists hold x, y per vertex; weighted ones hold, per vertex, a bone count and then
// bone index, x, y, weight for each of those bones.
bool SkeletonJson::readVertices(const Value& map, VertexAttachment& attachment, int vertexCount) {
    std::vector<float> values;
    // In either layout a vertex takes at least one number, so a count above the length of the list
    // can't be right and is turned away before it is used.
    if (!readFloats(jsonArray(map, "vertices"), values) || vertexCount < 0 ||
        size_t(vertexCount) > values.size()) {
        logPrint(LOG_WARN, TAG, "skeleton json: attachment %s has no vertex list, skipped",
                 attachment.getName().c_str());
        return false;
    }
    // The length of the computed result, an x and a y per vertex, and so the same for weighted and
    // unweighted attachments.
    attachment.worldVerticesLength = vertexCount * 2;
    // The length alone tells the layouts apart. Four vertices take 8 numbers unweighted but 20
    // when each has one bone, since a vertex then needs a count and four numbers. In the plain
    // case `bones` stays empty.
    if (values.size() == size_t(vertexCount) * 2) {
        for (float& value : values) {
            value *= scale;
        }
        attachment.vertices = std::move(values);
        return true;
    }
    int read = 0;
    bool valid = true;
    for (size_t i = 0; valid && i < values.size(); ++read) {
        // The limit is the number of whole groups of four left after the count itself: at the
        // start of a 20-number list, 19 / 4 gives 4. It keeps the inner loop from reading past the
        // end, whatever count the file claims.
        std::optional<int> count = intWithin(values[i], 0, int((values.size() - i - 1) / 4));
        ++i;
        valid = count.has_value();
        if (valid) {
            attachment.bones.push_back(*count);
        }
        // A vertex written as 1, 5, 10, 20, 1 at a scale of 0.5 adds 1 and 5 to `bones` and 5, 10,
        // 1 to `vertices`. So `vertices` holds three numbers per bone of a vertex, which
        // readDeformTimeline relies on.
        for (int n = 0; valid && n < *count; ++n, i += 4) {
            std::optional<int> bone = intWithin(values[i], 0, int(boneCount) - 1);
            valid = bone.has_value();
            // A bad index is replaced by 0 just to finish this step; `valid` then ends both loops
            // and the attachment is rejected.
            attachment.bones.push_back(bone.value_or(0));
            attachment.vertices.push_back(values[i + 1] * scale);
            attachment.vertices.push_back(values[i + 2] * scale);
            attachment.vertices.push_back(values[i + 3]);
        }
    }
    // The list has to be used up by exactly the expected number of vertices. On failure the
    // attachment is left partly filled, so callers must drop it, as they do.
    if (!valid || read != vertexCount) {
        logPrint(LOG_WARN, TAG,
                 "skeleton json: attachment %s has a bad weighted vertex list, skipped",
                 attachment.getName().c_str());
        return false;
    }
    return true;
}

// Linked meshes may name parents that are linked meshes themselves. Each is resolved once its
// parent is in place; placing it resolves the ones waiting for it, so a chain of any length
// takes one pass.
void SkeletonJson::resolveLinkedMeshes(SkeletonData& data) {
    using Place = std::tuple<const Skin*, int, std::string>;
    // A mesh that names no parent skin looks in the default one. The result is null when there is
    // no such skin.
    auto parentSkinOf = [&](const PendingLinkedMesh& pending) {
        return pending.parentSkin.empty() ? data.defaultSkin : data.findSkin(pending.parentSkin);
    };
    // Null if the skin is missing, if nothing is stored at that place, or if what is there is not
    // a mesh. The parent is looked for in the linked mesh's own slot.
    auto parentOf = [&](const PendingLinkedMesh& pending) -> const MeshAttachment* {
        const Skin* skin = parentSkinOf(pending);
        return skin ? dynamic_cast<const MeshAttachment*>(
                          skin->getAttachment(pending.slotIndex, pending.parent))
                    : nullptr;
    };
    // Keyed by the place where the missing parent would appear: skin, slot and name. Several
    // meshes can wait for the same place.
    std::map<Place, std::vector<size_t>> waiting;
    std::vector<size_t> ready;
    for (size_t i = 0; i < linkedMeshes.size(); ++i) {
        // Plain meshes were stored while the skins were read, so a mesh linked to one of them can
        // go ahead at once; one linked to a queued mesh has to wait.
        if (parentOf(linkedMeshes[i])) {
            ready.push_back(i);
        } else {
            const PendingLinkedMesh& pending = linkedMeshes[i];
            waiting[{parentSkinOf(pending), pending.slotIndex, pending.parent}].push_back(i);
        }
    }
    while (!ready.empty()) {
        // The reference stays good during the step, because linkedMeshes does not grow here; just
        // `ready`, a list of indices, does.
        PendingLinkedMesh& pending = linkedMeshes[ready.back()];
        ready.pop_back();
        // The parent must be set before the loader configures the mesh, and both must happen
        // before the next line gives the mesh away to its skin.
        pending.mesh->setParentMesh(parentOf(pending));
        loader.configureAttachment(*pending.mesh);
        // The skin now owns the mesh, and the emptied pointer marks this entry as done for the
        // closing loop.
        pending.owner->setAttachment(pending.slotIndex, pending.key, std::move(pending.mesh));
        // With C linked to B and B to the plain mesh A, B starts in `ready` and C waits. Placing B
        // at this spot finds C and moves it over. The waiting entry is erased, so no mesh is
        // handled twice.
        auto children = waiting.find({pending.owner, pending.slotIndex, pending.key});
        if (children != waiting.end()) {
            ready.insert(ready.end(), children->second.begin(), children->second.end());
            waiting.erase(children);
        }
    }
    // What still holds its mesh was not reached: its parent is missing or no mesh, or the links
    // run in a circle, so that none of them became ready. These meshes are freed by the clear
    // below.
    for (const auto& pending : linkedMeshes) {
        if (pending.mesh) {
            logPrint(LOG_WARN, TAG,
                     "skeleton json: linked mesh %s: parent mesh %s not found, skipped",
                     pending.key.c_str(), pending.parent.c_str());
        }
    }
    linkedMeshes.clear();
}

// The values read here are defaults: readEventTimeline uses them for whatever a key in an
// animation leaves out.
void SkeletonJson::readEvents(const Value& root, SkeletonData& data) {
    const Value* events = jsonObject(root, "events");
    if (!events) {
        return;
    }
    for (auto it = events->MemberBegin(); it != events->MemberEnd(); ++it) {
        auto event = std::make_unique<EventData>();
        event->name = memberName(it);
        event->intValue = jsonInt(it->value, "int");
        event->floatValue = jsonFloat(it->value, "float");
        // Left unset when the event gives no string, so that having none can be told from having
        // one.
        if (jsonHasString(it->value, "string")) {
            event->stringValue = jsonString(it->value, "string");
        }
        event->audioPath = jsonString(it->value, "audio");
        event->volume = jsonFloat(it->value, "volume", 1);
        event->balance = jsonFloat(it->value, "balance");
        data.events.push_back(std::move(event));
    }
}

void SkeletonJson::readAnimations(const Value& root, SkeletonData& data) {
    const Value* animations = jsonObject(root, "animations");
    if (!animations) {
        return;
    }
    // A member that is not an object is passed over. An animation that loses timelines to errors
    // is still added with the ones that remain.
    for (auto it = animations->MemberBegin(); it != animations->MemberEnd(); ++it) {
        if (it->value.IsObject()) {
            data.animations.push_back(readAnimation(memberName(it), it->value, data));
        }
    }
}

// Gathers the timelines of all kinds into one list, in the order of the calls below, and hands
// that list to the Animation. Each reader leaves out what it can't use, so the list may end up
// empty.
std::unique_ptr<Animation> SkeletonJson::readAnimation(const std::string& name, const Value& map,
                                                       const SkeletonData& data) {
    std::vector<std::unique_ptr<AnimationTimeline>> timelines;
    readSlotTimelines(map, data, timelines);
    readBoneTimelines(map, data, timelines);
    readConstraintTimelines(map, data, timelines);
    readDeformTimelines(map, data, timelines);
    if (const Value* keys = jsonArray(map, "drawOrder")) {
        addTimeline(readDrawOrderTimeline(*keys, data), timelines, "draw order");
    }
    if (const Value* keys = jsonArray(map, "events")) {
        addTimeline(readEventTimeline(*keys, data), timelines, "event");
    }
    readPathTimelines(map, data, timelines);
    // The animation lasts as long as its longest timeline: timelines of 0.5, 2 and 1.2 seconds
    // give 2. With no timelines it stays 0.
    float duration = 0;
    for (const auto& timeline : timelines) {
        duration = std::max(duration, timeline->getDuration());
    }
    return std::make_unique<Animation>(name, std::move(timelines), duration);
}

// 3.1 to 3.7 write "curve" as "stepped" or [cx1, cy1, cx2, cy2]; 3.8 writes "curve" as cx1 with
// the other three in "c2", "c3" and "c4".
void SkeletonJson::readCurve(const Value& key, CurveTimeline& timeline, int frame) {
    // Without the member the frame keeps the curve the timeline gave it at the start.
    const Value* curve = jsonMember(key, "curve");
    if (!curve) {
        return;
    }
    std::vector<float> points;
    if (curve->IsString() && std::string(curve->GetString()) == "stepped") {
        timeline.setStepped(frame);
    } else if (curve->IsNumber()) {
        // The last two values default to 1, so a key with "curve" 0.25, "c2" 0.1 and "c3" 0.75
        // gives 0.25, 0.1, 0.75, 1.
        timeline.setBezier(frame, float(curve->GetDouble()), jsonFloat(key, "c2"),
                           jsonFloat(key, "c3", 1), jsonFloat(key, "c4", 1));
    } else if (readFloats(curve, points) && points.size() == 4) {
        // An array of any length but four is ignored, and the frame keeps its initial curve.
        timeline.setBezier(frame, points[0], points[1], points[2], points[3]);
    }
}

void SkeletonJson::readSlotTimelines(const Value& map, const SkeletonData& data,
                                     std::vector<std::unique_ptr<AnimationTimeline>>& out) {
    const Value* slots = jsonObject(map, "slots");
    // Without a "slots" object the iterator is just a default-made one, and the `slots &&` in the
    // condition ends the loop before it is compared. The loops of the other timeline readers work
    // the same way.
    for (auto slotIt = slots ? slots->MemberBegin() : Value::ConstMemberIterator();
         slots && slotIt != slots->MemberEnd(); ++slotIt) {
        const SlotData* slot = data.findSlot(memberName(slotIt));
        if (!slot || !slotIt->value.IsObject()) {
            logPrint(LOG_WARN, TAG, "skeleton json: timelines of missing slot %s skipped",
                     memberName(slotIt).c_str());
            continue;
        }
        for (auto it = slotIt->value.MemberBegin(); it != slotIt->value.MemberEnd(); ++it) {
            std::string kind = memberName(it);
            if (!it->value.IsArray()) {
                continue;
            }
            auto keys = it->value.GetArray();
            int count = int(keys.Size());
            if (kind == "attachment") {
                auto timeline = std::make_unique<AttachmentTimeline>(count, slot->index);
                for (int i = 0; i < count; ++i) {
                    const Value& key = keys[rapidjson::SizeType(i)];
                    // Stays unset when the key has no string as its name, for instance null, so
                    // such a key is kept as a frame of its own and not dropped.
                    std::optional<std::string> name;
                    if (jsonHasString(key, "name")) {
                        name = jsonString(key, "name");
                    }
                    timeline->setFrame(i, jsonFloat(key, "time"), name);
                }
                addTimeline(std::move(timeline), out, "attachment");
            } else if (kind == "color" || kind == "twoColor" || kind == "twocolor") {
                // Two spellings of the two-colour kind are accepted. It differs from the plain
                // kind in the timeline type and in the light colour's member, "light" in place of
                // "color".
                bool two = kind != "color";
                auto timeline = std::make_unique<SlotColorTimeline>(
                    two ? TimelineType::TwoColor : TimelineType::Color, count, slot->index);
                for (int i = 0; i < count; ++i) {
                    const Value& key = keys[rapidjson::SizeType(i)];
                    Color4F light = readColor(key, two ? "light" : "color", Color4F());
                    Color4F dark = readColor(key, "dark", Color4F(0, 0, 0, 1));
                    // Both kinds store seven numbers, so the frame layout is one and the same; for
                    // a plain colour timeline the type tells that the dark part has no say. The
                    // dark colour's alpha is left out.
                    timeline->setFrame(
                        i, jsonFloat(key, "time"),
                        {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b});
                    readCurve(key, *timeline, i);
                }
                addTimeline(std::move(timeline), out, "slot colour");
            } else {
                logPrint(LOG_INFO, TAG, "skeleton json: slot timeline \"%s\" skipped",
                         kind.c_str());
            }
        }
    }
}

// Bones are found by name, but the timeline stores the bone's index. All four kinds share one
// class and differ in type, number of values, unit and fallback.
void SkeletonJson::readBoneTimelines(const Value& map, const SkeletonData& data,
                                     std::vector<std::unique_ptr<AnimationTimeline>>& out) {
    static const std::pair<const char*, TimelineType> kinds[] = {
        {"rotate", TimelineType::Rotate},
        {"translate", TimelineType::Translate},
        {"scale", TimelineType::Scale},
        {"shear", TimelineType::Shear}};
    const Value* bones = jsonObject(map, "bones");
    for (auto boneIt = bones ? bones->MemberBegin() : Value::ConstMemberIterator();
         bones && boneIt != bones->MemberEnd(); ++boneIt) {
        const BoneData* bone = data.findBone(memberName(boneIt));
        if (!bone || !boneIt->value.IsObject()) {
            logPrint(LOG_WARN, TAG, "skeleton json: timelines of missing bone %s skipped",
                     memberName(boneIt).c_str());
            continue;
        }
        for (auto it = boneIt->value.MemberBegin(); it != boneIt->value.MemberEnd(); ++it) {
            std::string kindName = memberName(it);
            const auto* kind = findKind(kinds, kindName);
            if (!kind || !it->value.IsArray()) {
                logPrint(LOG_INFO, TAG, "skeleton json: bone timeline \"%s\" skipped",
                         kindName.c_str());
                continue;
            }
            auto keys = it->value.GetArray();
            int count = int(keys.Size());
            auto timeline = std::make_unique<BoneTimeline>(kind->second, count, bone->index);
            // Translation is the one kind measured in distances, so it alone takes the scale.
            float unit = kind->second == TimelineType::Translate ? scale : 1;
            // A missing x or y has to mean no change: 1 for a factor, 0 for a shift or an angle. A
            // scale key with just an x of 2 gives 2 and 1, not 2 and 0, which would flatten the
            // bone.
            float fallback = kind->second == TimelineType::Scale ? 1 : 0;
            for (int i = 0; i < count; ++i) {
                const Value& key = keys[rapidjson::SizeType(i)];
                std::vector<float> values;
                // A rotation frame holds one value and the other kinds two, so the list is built
                // to fit the timeline type.
                if (kind->second == TimelineType::Rotate) {
                    values = {jsonFloat(key, "angle")};
                } else {
                    values = {jsonFloat(key, "x", fallback) * unit,
                              jsonFloat(key, "y", fallback) * unit};
                }
                timeline->setFrame(i, jsonFloat(key, "time"), values);
                readCurve(key, *timeline, i);
            }
            addTimeline(std::move(timeline), out, kindName.c_str());
        }
    }
}

void SkeletonJson::readConstraintTimelines(const Value& map, const SkeletonData& data,
                                           std::vector<std::unique_ptr<AnimationTimeline>>& out) {
    const Value* iks = jsonObject(map, "ik");
    for (auto it = iks ? iks->MemberBegin() : Value::ConstMemberIterator();
         iks && it != iks->MemberEnd(); ++it) {
        // The timeline refers to the constraint by its place in this list, not by its order.
        // indexOf gives a negative number for an unknown name.
        int index = data.ikConstraints.indexOf(memberName(it));
        if (index < 0 || !it->value.IsArray()) {
            logPrint(LOG_WARN, TAG, "skeleton json: timeline of missing IK %s skipped",
                     memberName(it).c_str());
            continue;
        }
        auto keys = it->value.GetArray();
        auto timeline = std::make_unique<IkConstraintTimeline>(int(keys.Size()), index);
        for (rapidjson::SizeType i = 0; i < keys.Size(); ++i) {
            const Value& key = keys[i];
            // A frame is a list of floats, so the flags are written as numbers: the bend as 1 or
            // -1, the others as 1 or 0. The sequence mix, softness, bend, compress, stretch is
            // fixed by position and has to match what the timeline expects.
            timeline->setFrame(int(i), jsonFloat(key, "time"),
                               {jsonFloat(key, "mix", 1), jsonFloat(key, "softness") * scale,
                                jsonBool(key, "bendPositive", true) ? 1.f : -1.f,
                                jsonBool(key, "compress") ? 1.f : 0.f,
                                jsonBool(key, "stretch") ? 1.f : 0.f});
            readCurve(key, *timeline, int(i));
        }
        addTimeline(std::move(timeline), out, "IK");
    }
    const Value* transforms = jsonObject(map, "transform");
    for (auto it = transforms ? transforms->MemberBegin() : Value::ConstMemberIterator();
         transforms && it != transforms->MemberEnd(); ++it) {
        int index = data.transformConstraints.indexOf(memberName(it));
        if (index < 0 || !it->value.IsArray()) {
            logPrint(LOG_WARN, TAG, "skeleton json: timeline of missing transform %s skipped",
                     memberName(it).c_str());
            continue;
        }
        auto keys = it->value.GetArray();
        auto timeline = std::make_unique<TransformConstraintTimeline>(int(keys.Size()), index);
        for (rapidjson::SizeType i = 0; i < keys.Size(); ++i) {
            const Value& key = keys[i];
            // A mix left out counts as 1, the same as in the setup data, so a bare key means full
            // effect.
            timeline->setFrame(int(i), jsonFloat(key, "time"),
                               {jsonFloat(key, "rotateMix", 1), jsonFloat(key, "translateMix", 1),
                                jsonFloat(key, "scaleMix", 1), jsonFloat(key, "shearMix", 1)});
            readCurve(key, *timeline, int(i));
        }
        addTimeline(std::move(timeline), out, "transform");
    }
}

// Per path constraint: "position", "spacing" and "mix" keys.
void SkeletonJson::readPathTimelines(const Value& map, const SkeletonData& data,
                                     std::vector<std::unique_ptr<AnimationTimeline>>& out) {
    const Value* paths = jsonObject(map, "paths");
    for (auto pathIt = paths ? paths->MemberBegin() : Value::ConstMemberIterator();
         paths && pathIt != paths->MemberEnd(); ++pathIt) {
        int index = data.pathConstraints.indexOf(memberName(pathIt));
        // The constraint itself is needed besides its index, because its modes decide whether the
        // keys are distances or fractions.
        const PathConstraintData* path =
            index < 0 ? nullptr : data.pathConstraints[size_t(index)].get();
        if (index < 0 || !pathIt->value.IsObject()) {
            logPrint(LOG_WARN, TAG, "skeleton json: timelines of missing path %s skipped",
                     memberName(pathIt).c_str());
            continue;
        }
        for (auto it = pathIt->value.MemberBegin(); it != pathIt->value.MemberEnd(); ++it) {
            std::string kindName = memberName(it);
            const auto* kind = findKind(PATH_KINDS, kindName);
            if (!kind || !it->value.IsArray()) {
                logPrint(LOG_INFO, TAG, "skeleton json: path timeline \"%s\" skipped",
                         kindName.c_str());
                continue;
            }
            TimelineType type = kind->second;
            auto keys = it->value.GetArray();
            auto timeline = std::make_unique<PathConstraintTimeline>(type, int(keys.Size()), index);
            // Position and spacing keys take the same factor as the constraint's setup values; if
            // they did not, an animation would jump in size at any scale but 1. Mix keys are
            // fractions and stay as they are.
            float unit = type == TimelineType::PathConstraintPosition  ? positionUnit(*path)
                         : type == TimelineType::PathConstraintSpacing ? spacingUnit(*path)
                                                                       : 1;
            for (rapidjson::SizeType i = 0; i < keys.Size(); ++i) {
                const Value& key = keys[i];
                // A mix frame has two values. The other kinds have one, read from the member named
                // like the timeline: a "spacing" timeline has its numbers under "spacing".
                std::vector<float> values =
                    type == TimelineType::PathConstraintMix
                        ? std::vector<float>{jsonFloat(key, "rotateMix", 1),
                                             jsonFloat(key, "translateMix", 1)}
                        : std::vector<float>{jsonFloat(key, kind->first) * unit};
                timeline->setFrame(int(i), jsonFloat(key, "time"), values);
                readCurve(key, *timeline, int(i));
            }
            addTimeline(std::move(timeline), out, "path");
        }
    }
}

// "deform" (from 3.5; "ffd" before): skin, then slot, then attachment, then keys.
void SkeletonJson::readDeformTimelines(const Value& map, const SkeletonData& data,
                                       std::vector<std::unique_ptr<AnimationTimeline>>& out) {
    // The newer name is tried first; "ffd" is looked at just when "deform" is absent.
    const Value* deforms = jsonObject(map, "deform");
    if (!deforms) {
        deforms = jsonObject(map, "ffd");
    }
    for (auto skinIt = deforms ? deforms->MemberBegin() : Value::ConstMemberIterator();
         deforms && skinIt != deforms->MemberEnd(); ++skinIt) {
        // An unknown skin or slot is not reported here. The loops go on with null, so the warning
        // below comes once for each attachment that loses its deform.
        const Skin* skin = data.findSkin(memberName(skinIt));
        for (auto slotIt = skinIt->value.IsObject() ? skinIt->value.MemberBegin()
                                                    : Value::ConstMemberIterator();
             skinIt->value.IsObject() && slotIt != skinIt->value.MemberEnd(); ++slotIt) {
            const SlotData* slot = data.findSlot(memberName(slotIt));
            for (auto it = slotIt->value.IsObject() ? slotIt->value.MemberBegin()
                                                    : Value::ConstMemberIterator();
                 slotIt->value.IsObject() && it != slotIt->value.MemberEnd(); ++it) {
                // The cast lets through just attachments that have vertices; a region of that name
                // counts as missing. Linked meshes are found too, as they were placed in their
                // skins before the animations are read.
                auto attachment = skin && slot
                                      ? dynamic_cast<const VertexAttachment*>(
                                            skin->getAttachment(slot->index, memberName(it)))
                                      : nullptr;
                if (!attachment || !it->value.IsArray()) {
                    logPrint(LOG_WARN, TAG,
                             "skeleton json: deform of missing attachment %s skipped",
                             memberName(it).c_str());
                    continue;
                }
                addTimeline(readDeformTimeline(it->value, slot->index, *attachment), out, "deform");
            }
        }
    }
}

// Makes one full vertex list per key out of the partial list in the file, and returns null if a
// key does not fit the attachment. It depends on the vertex layout that readVertices produced.
std::unique_ptr<AnimationTimeline>
SkeletonJson::readDeformTimeline(const Value& keys, int slotIndex,
                                 const VertexAttachment& attachment) {
    bool weighted = attachment.isWeighted();
    // Weighted vertices are stored as x, y, weight, and a deform moves just x and y, so two of
    // every three numbers count: 12 stored floats allow 8 offsets.
    size_t count = weighted ? attachment.vertices.size() / 3 * 2 : attachment.vertices.size();
    auto timeline = std::make_unique<DeformTimeline>(int(keys.Size()), slotIndex, &attachment);
    for (rapidjson::SizeType i = 0; i < keys.Size(); ++i) {
        const Value& key = keys[i];
        // The two cases store different things. For an unweighted attachment a frame holds
        // finished positions, the setup vertices plus the offsets; for a weighted one it holds the
        // offsets alone, starting from zero.
        std::vector<float> vertices =
            weighted ? std::vector<float>(count, 0.f) : attachment.vertices;
        std::vector<float> offsets;
        // A key without a "vertices" list changes nothing and so stands for the undeformed shape.
        if (readFloats(jsonArray(key, "vertices"), offsets, scale)) {
            int start = jsonInt(key, "offset");
            // The run of offsets has to lie inside the list: with a count of 8, a start of 6
            // allows two values but not three. One bad key gives up the whole timeline, and
            // addTimeline passes over the null.
            if (start < 0 || size_t(start) + offsets.size() > count) {
                logPrint(LOG_WARN, TAG, "skeleton json: deform of %s out of range, skipped",
                         attachment.getName().c_str());
                return nullptr;
            }
            for (size_t v = 0; v < offsets.size(); ++v) {
                // The file leaves out the unchanged numbers at both ends and gives the start of
                // the rest. With a start of 4, the values 1 and 2 are added to entries 4 and 5.
                vertices[size_t(start) + v] += offsets[v];
            }
        }
        timeline->setFrame(int(i), jsonFloat(key, "time"), std::move(vertices));
        readCurve(key, *timeline, int(i));
    }
    return timeline;
}

// Each key lists the slots that moved, by how many places; the others keep their order in the
// places left.
std::unique_ptr<AnimationTimeline> SkeletonJson::readDrawOrderTimeline(const Value& keys,
                                                                       const SkeletonData& data) {
    int slotCount = int(data.slots.size());
    auto timeline = std::make_unique<DrawOrderTimeline>(int(keys.Size()));
    for (rapidjson::SizeType i = 0; i < keys.Size(); ++i) {
        const Value& key = keys[i];
        const Value* offsets = jsonArray(key, "offsets");
        // A key without the list moved no slot, so the frame is stored without an order of its
        // own.
        if (!offsets) {
            timeline->setFrame(int(i), jsonFloat(key, "time"), std::nullopt);
            continue;
        }
        // Indexed by place in the draw order and holding slot indices; -1 marks a place not yet
        // taken.
        std::vector<int> order(size_t(slotCount), -1);
        std::vector<int> unchanged;
        int original = 0;
        for (const Value& entry : offsets->GetArray()) {
            const SlotData* slot = data.findSlot(jsonString(entry, "slot"));
            // Added in 64 bits, so a huge offset in the file can't overflow before the range
            // check.
            long long place = slot ? (long long)slot->index + jsonInt(entry, "offset") : -1;
            // Entries must come in rising slot order, since `original` just moves forward; a slot
            // listed twice fails the same test. The new place has to exist and be free. Any breach
            // gives up the whole timeline.
            if (!slot || slot->index < original || place < 0 || place >= slotCount ||
                order[size_t(place)] != -1) {
                logPrint(LOG_WARN, TAG, "skeleton json: bad draw order key skipped");
                return nullptr;
            }
            // Slots skipped between two entries did not move; they are noted in their usual order.
            // The moved slot itself is then written to its place, and `original` steps past it.
            while (original < slot->index) {
                unchanged.push_back(original++);
            }
            order[size_t(place)] = original++;
        }
        while (original < slotCount) {
            unchanged.push_back(original++);
        }
        size_t next = 0;
        // With four slots and slot 0 moved by 2, the list starts as -1, -1, 0, -1 and `unchanged`
        // is 1, 2, 3, which gives 1, 2, 0, 3. Each moved slot takes one place, so the free places
        // and the unchanged slots are equal in number.
        for (int& place : order) {
            if (place == -1) {
                place = unchanged[next++];
            }
        }
        timeline->setFrame(int(i), jsonFloat(key, "time"), std::move(order));
    }
    return timeline;
}

std::unique_ptr<AnimationTimeline> SkeletonJson::readEventTimeline(const Value& keys,
                                                                   const SkeletonData& data) {
    // Collected in a list first, because a key of an unknown event is dropped and the timeline
    // needs its final number of frames when it is made.
    std::vector<SkeletonEvent> events;
    for (const Value& key : keys.GetArray()) {
        const EventData* eventData = data.findEvent(jsonString(key, "name"));
        if (!eventData) {
            logPrint(LOG_WARN, TAG, "skeleton json: key of unknown event \"%s\" skipped",
                     jsonString(key, "name").c_str());
            continue;
        }
        SkeletonEvent event;
        event.data = eventData;
        event.time = jsonFloat(key, "time");
        // A value missing from the key comes from the event's own definition: an event with an int
        // of 5 fires with 5 unless the key says otherwise. The same goes for the fields below.
        event.intValue = jsonInt(key, "int", eventData->intValue);
        event.floatValue = jsonFloat(key, "float", eventData->floatValue);
        event.stringValue = jsonHasString(key, "string")
                                ? std::optional<std::string>(jsonString(key, "string"))
                                : eventData->stringValue;
        event.volume = jsonFloat(key, "volume", eventData->volume);
        event.balance = jsonFloat(key, "balance", eventData->balance);
        events.push_back(std::move(event));
    }
    // If no key was usable the timeline has no frames, and addTimeline leaves it out.
    auto timeline = std::make_unique<EventTimeline>(int(events.size()));
    for (size_t i = 0; i < events.size(); ++i) {
        timeline->setFrame(int(i), std::move(events[i]));
    }
    return timeline;
}

// Returns false so that a bool reader can record the error and leave in one statement; the readers
// that return a pointer call it and then return null themselves. The text stays in `error` until
// the next read clears it.
bool SkeletonJson::fail(const std::string& message) {
    error = message;
    logPrint(LOG_WARN, TAG, "skeleton json: %s", message.c_str());
    return false;
}

} // namespace pl
