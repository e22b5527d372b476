/*
 * Loads key-framed mesh offsets from a property list and plays them on a 3D sprite. Loading sorts
 * the keys of each track by time, and offsetAt depends on that order for its binary search. While
 * the action runs, update turns progress into an animation time, asks offsetAt for each mesh by
 * name and moves the meshes that have a track.
 */
#include "platform/render/Animation3D.h"

#include "platform/base/Log.h"
#include "platform/engine/PropertyList.h"
#include "platform/render/Sprite3D.h"

#include <algorithm>

namespace pl {

namespace {

const char* const TAG = "pl.render";

// A missing key reads as 0, so a key frame without "time" sits at the start.
float member(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? 0 : found->second.asFloat();
}

Vec3 vector3(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    if (found == map.end()) {
        return Vec3();
    }
    const ValueVector& v = found->second.asValueVector();
    // Arrays shorter than three numbers are filled up with zeros.
    auto at = [&](std::size_t i) { return i < v.size() ? v[i].asFloat() : 0.f; };
    return Vec3(at(0), at(1), at(2));
}

} // namespace

Animation3D* Animation3D::create(const std::string& file, const std::string& wanted) {
    // `chosen` will point into this value's maps, so it has to live until the tracks are copied.
    Value root = PropertyList::readFile(file);
    const ValueMap& all = root.asValueMap();
    auto animations = all.find("animations");
    const ValueMap* chosen = nullptr;
    std::string chosenName = wanted;
    if (animations != all.end()) {
        const ValueMap& byName = animations->second.asValueMap();
        auto found = wanted.empty() ? byName.begin() : byName.find(wanted);
        if (found != byName.end()) {
            chosen = &found->second.asValueMap();
            chosenName = found->first;
        }
    }
    if (!chosen) {
        logPrint(LOG_ERROR, TAG, "no 3D animation \"%s\" in \"%s\"", wanted.c_str(), file.c_str());
        return nullptr;
    }
    auto* animation = new Animation3D();
    animation->name = chosenName;
    animation->duration = std::max(0.f, member(*chosen, "duration"));
    auto tracks = chosen->find("tracks");
    if (tracks != chosen->end()) {
        for (const auto& track : tracks->second.asValueMap()) {
            // This makes an entry even for a track without keys; offsetAt treats such a track as
            // absent.
            std::vector<Key>& keys = animation->tracks[track.first];
            for (const Value& key : track.second.asValueVector()) {
                keys.push_back(
                    {member(key.asValueMap(), "time"), vector3(key.asValueMap(), "translation")});
            }
            // Stable, so keys with equal times keep their file order.
            std::stable_sort(keys.begin(), keys.end(),
                             [](const Key& a, const Key& b) { return a.time < b.time; });
        }
    }
    animation->autorelease();
    return animation;
}

bool Animation3D::offsetAt(const std::string& mesh, float time, Vec3& out) const {
    auto track = tracks.find(mesh);
    if (track == tracks.end() || track->second.empty()) {
        return false;
    }
    const std::vector<Key>& keys = track->second;
    // Finds the first key later than `time`. With keys at 1 and 3 and time 1.5, that is the key at
    // 3, and f is 0.5 / 2 = 0.25. At a time shared by several keys the last of them counts.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& key) { return t < key.time; });
    if (next == keys.begin()) {
        out = keys.front().translation;
    } else if (next == keys.end()) {
        out = keys.back().translation;
    } else {
        const Key& before = *(next - 1);
        float span = next->time - before.time;
        float f = span > 0 ? (time - before.time) / span : 1;
        out = before.translation + (next->translation - before.translation) * f;
    }
    return true;
}

Animate3D* Animate3D::create(Animation3D* animation) {
    // A null animation gives null here without the log line of the longer overload.
    return animation ? create(animation, 0, animation->getDuration()) : nullptr;
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float seconds) {
    if (!animation) {
        logPrint(LOG_ERROR, TAG, "no 3D animate action without an animation");
        return nullptr;
    }
    auto* action = new Animate3D();
    bool ok = action->initWithDuration(seconds);
    // Paired with releaseAndClear in the destructor.
    retainAssign(action->animation, animation);
    action->fromTime = fromTime;
    return finishCreate(action, ok);
}

Animate3D::~Animate3D() {
    releaseAndClear(animation);
}

void Animate3D::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // A plain pointer, not retained here. It is null for other kinds of node, which turns update
    // into a no-op.
    sprite = dynamic_cast<Sprite3D*>(node);
    if (!sprite) {
        logPrint(LOG_ERROR, TAG, "a 3D animation needs a 3D sprite as its target");
    }
}

void Animate3D::update(float t) {
    if (!sprite) {
        return;
    }
    // `duration` is the action's length, not the animation's: from 2 for 4 seconds, t = 0.25 reads
    // time 3.
    float time = fromTime + t * duration;
    for (Mesh* mesh : sprite->getMeshes()) {
        Vec3 offset;
        // A mesh without keys keeps the offset it has.
        if (animation->offsetAt(mesh->getName(), time, offset)) {
            mesh->setOffset(offset);
        }
    }
}

Animate3D* Animate3D::clone() const {
    // The copy shares the animation but has no target until it is started itself.
    return create(animation, fromTime, duration);
}

} // namespace pl
