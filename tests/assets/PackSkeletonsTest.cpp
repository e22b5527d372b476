/*
 * Turns each entry of skeletons.json into flat lists of expected names, then loads the skeleton
 * through the cache and looks every name up. Bones and slots are sought in the shared data,
 * animations on a node made from it, and skins in both. The expectation comes from the description
 * alone, so a name lost while the pack was generated shows up as a failed lookup.
 */
#include "tests/assets/PackFixture.h"

#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/SkeletonData.h"

#include <string>
#include <vector>

// Every skeleton of the pack read by the game's own skeleton cache and node: the bones, slots,
// skins and animations the description gives it (with its body plans and animation sets merged
// in, bones renamed as it says) are there, and every animation has a length.
namespace {

// What the description makes of one skeleton.
struct ExpectedSkeleton {
    // Paths without extension; the test adds ".json" and ".atlas" to each.
    std::vector<std::string> bases;
    std::vector<std::string> bones;
    std::vector<std::string> slots;
    std::vector<std::string> skins;
    std::vector<std::string> animations;
};

// Reads arrays of objects that carry a "name"; a missing member gives an empty list, so entries
// may leave it out.
std::vector<std::string> namedEntries(const rapidjson::Value& entry, const char* member) {
    std::vector<std::string> names;
    if (entry.HasMember(member)) {
        for (const auto& item : entry[member].GetArray()) {
            names.emplace_back(item["name"].GetString());
        }
    }
    return names;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// "rename_bones" maps old names to new: with {"arm": "wing"}, "arm" becomes "wing" and other bones
// keep their names.
std::string renamed(const rapidjson::Value& entry, const std::string& bone) {
    if (entry.HasMember("rename_bones") && entry["rename_bones"].HasMember(bone.c_str())) {
        return entry["rename_bones"][bone.c_str()].GetString();
    }
    return bone;
}

ExpectedSkeleton expand(const rapidjson::Value& entry, const rapidjson::Document& all) {
    ExpectedSkeleton skeleton;
    skeleton.bases.emplace_back(entry["base"].GetString());
    // The places under "also_at" share the one expectation, so each copy is checked as fully as
    // the main base.
    append(skeleton.bases, namesOf(entry.HasMember("also_at") ? &entry["also_at"] : nullptr));
    for (const std::string& body :
         namesOf(entry.HasMember("bodies") ? &entry["bodies"] : nullptr)) {
        // A body named by the entry must exist under the top-level "bodies", as rapidjson asserts
        // on a missing member.
        append(skeleton.bones, namedEntries(all["bodies"][body.c_str()], "bones"));
        append(skeleton.slots, namedEntries(all["bodies"][body.c_str()], "slots"));
    }
    append(skeleton.bones, namedEntries(entry, "bones"));
    append(skeleton.slots, namedEntries(entry, "slots"));
    // Runs after both the body bones and the entry's own are appended, so a rename reaches either
    // kind. Slot names are left alone.
    for (std::string& bone : skeleton.bones) {
        bone = renamed(entry, bone);
    }
    for (const std::string& set :
         namesOf(entry.HasMember("animation_sets") ? &entry["animation_sets"] : nullptr)) {
        // A set is a plain list of names, unlike bones and slots, which are objects.
        append(skeleton.animations, namesOf(&all["animation_sets"][set.c_str()]));
    }
    append(skeleton.animations,
           namesOf(entry.HasMember("animations") ? &entry["animations"] : nullptr));
    skeleton.skins = namesOf(entry.HasMember("skins") ? &entry["skins"] : nullptr);
    return skeleton;
}

class PackSkeletons : public PackFixture {};

TEST_F(PackSkeletons, EverySkeletonLoadsWithItsBonesSlotsSkinsAndTimedAnimations) {
    rapidjson::Document all = description("skeletons.json");
    for (const auto& entry : all["skeletons"].GetArray()) {
        ExpectedSkeleton expected = expand(entry, all);
        for (const std::string& base : expected.bases) {
            SCOPED_TRACE(base);
            KXSkeletonData* data = KXSkeletonDataCache::getInstance()->addSkeletonData(
                (base + ".json").c_str(), (base + ".atlas").c_str());
            // Fatal, because the pointer is used on the next line; the remaining skeletons are
            // then not checked.
            ASSERT_NE(data, nullptr) << "does not load";
            const pl::SkeletonData* skeleton = data->getSkeletonData();
            for (const std::string& bone : expected.bones) {
                EXPECT_NE(skeleton->findBone(bone), nullptr) << "bone " << bone;
            }
            for (const std::string& slot : expected.slots) {
                EXPECT_NE(skeleton->findSlot(slot), nullptr) << "slot " << slot;
            }
            KXSkeletonAnimation* node = KXSkeletonAnimation::createWithData(data);
            ASSERT_NE(node, nullptr) << "no node made on the data";
            for (const std::string& skin : expected.skins) {
                EXPECT_NE(skeleton->findSkin(skin), nullptr) << "skin " << skin;
                // The lookup above asks the data; this one proves the node can also switch to the
                // skin.
                EXPECT_TRUE(node->setSkin(skin)) << "skin " << skin;
            }
            for (const std::string& name : expected.animations) {
                const pl::Animation* animation = node->getAnimation(name.c_str());
                ASSERT_NE(animation, nullptr) << "animation " << name;
                // An animation that exists but has no timed keys would pass the lookup and fail
                // here.
                EXPECT_GT(animation->getDuration(), 0) << "animation " << name;
                EXPECT_NE(node->playAnimation(name.c_str(), false), nullptr)
                    << "animation " << name;
            }
        }
    }
}

} // namespace
