#pragma once

#include "platform/base/Mat4.h"
#include "platform/base/Ref.h"
#include "platform/engine/IntervalActions.h"

#include <map>
#include <string>
#include <vector>

namespace pl {

class Sprite3D;

// A named animation of a 3D model's meshes: for each mesh name, key frames of the offset the
// mesh is moved by, linear between keys and held before the first and after the last.
//
// Animations are read from a property list: a root dictionary whose "animations" dictionary
// maps each name to a dictionary with "duration" (seconds) and "tracks", a dictionary from mesh
// name to an array of keys {"time": seconds, "translation": [x, y, z]}. OBJ models carry no
// animations of their own, so their animations live in such a file.
class Animation3D : public Ref {
public:
    struct Key {
        float time = 0;
        Vec3 translation;
    };

    // An empty name takes the first animation (by name). Null and a log line when the file is
    // not such a property list or has no animation of that name.
    static Animation3D* create(const std::string& file, const std::string& name = "");

    const std::string& getName() const { return name; }
    float getDuration() const { return duration; }
    const std::map<std::string, std::vector<Key>>& getTracks() const { return tracks; }
    // The offset of the named mesh at `time`; false when the animation does not move it.
    bool offsetAt(const std::string& mesh, float time, Vec3& out) const;

private:
    Animation3D() = default;

    std::string name;
    float duration = 0;
    std::map<std::string, std::vector<Key>> tracks;
};

// Plays an animation on a Sprite3D from `fromTime` for `seconds`: at progress t the meshes
// take their offsets at fromTime + t * seconds. A target that is not a 3D sprite is left alone
// with a log line.
class Animate3D : public ActionInterval {
public:
    // The whole animation.
    static Animate3D* create(Animation3D* animation);
    // Null for a null animation.
    static Animate3D* create(Animation3D* animation, float fromTime, float seconds);
    ~Animate3D() override;

    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animate3D* clone() const override;
    Animation3D* getAnimation() const { return animation; }

private:
    Animate3D() = default;

    Animation3D* animation = nullptr;
    float fromTime = 0;
    Sprite3D* sprite = nullptr;
};

} // namespace pl
