#pragma once

#include "framework/nodes/KXLayer.h"

#include "core/components/OwnSkeletonData.h"
#include "platform/base/RefPtr.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class KXSkeletonAnimation;
struct ModelConfig;

namespace pl {
class Node;
class Touch;
} // namespace pl

// What a dress category put on one skeleton slot.
struct SlotInfo {
    std::string dressKey;
    // The attachment whose region takes the picture, for slots whose flag is "1".
    std::string attachmentName;
    // The picture the slot shows now.
    std::string texturePath;
    // Shown when the item has no picture of its own for the slot.
    std::string fallbackPath;
    bool useAttachmentTexture = false;
    bool isFallback = true;
};

// A character of the game (the mascot, a guest, a pet) as every scene shows it: the skeleton
// of its character-table row in a layer of the row's size, feet at the layer's position, with a
// start and an idle animation, idle-time animations and tap reactions (both off until a scene
// turns them on), "funny" animations and a thought bubble that pops up in a cycle.
//
// It is dressed by category: an item puts pictures on the category's skeleton slots or switches
// the whole skin. The outfit (category key -> item index) can be saved to "dress_<key>.plist" in
// the writable folder and is read back when a character is created with its saved outfit.
// The character draws its atlas pages on its own, so dressing one never changes another.
//
// Sound keys play through the game's sound controller. Engine thread only.
class Model : public KXLayer {
public:
    // Action tags on the skeleton (the first two) and on the bubble picture.
    enum Tag : int { TAG_AUTO_SWITCH = 333, TAG_CLICK_SWITCH = 334, TAG_BUBBLE_FADE = 3331 };

    // Behind `placeholder` (one z lower, same place, scale and rotation) when one is given,
    // wearing its saved outfit when `loadSaved` is set and there is one, else its default one.
    // Null with a log line for a key without a character row or a skeleton that cannot be read.
    static Model* create(pl::Node* placeholder, const std::string& modelKey, bool loadSaved);
    bool init(pl::Node* placeholder, const std::string& modelKey, bool loadSaved);
    ~Model() override;

    void playAnimation(const char* name, bool loop, int track);
    void addAnimation(const char* name, bool loop, int track, float delay);
    // Once on track 0, back to the idle animation after it; unless `force`, only while the
    // idle animation plays.
    void playSpecialAnimation(const char* name, bool force);
    // Looping on track 0: a pet's 1 "aniClick", 2 "aniHappy", 3 "aniHungry", 4 "aniWalk"; a
    // person's "aniFunnyface%03i".
    void playFunnyAnimation(int index);
    bool isAnimal() const;

    // The idle-time list; also installs the completion listener that plays from it.
    void setAutoAnimationNames(const std::vector<std::string>& names);
    void setClickAnimationNames(const std::vector<std::string>& names);
    void setAutoAnimationFromConfig();
    void setClickAnimationFromConfig();
    // Takes effect after `delay` (at once below 0.01 s); `interval` whole seconds must pass
    // after the last one-shot animation before an idle-time one. A call that asks for the state
    // already in force or on its way changes nothing; any other cancels a switch on its way.
    void setAutoAnimationEnable(bool enable, float delay, float interval);
    // Always takes effect after `delay`, on a later frame; cancels a switch on its way.
    void setClickAnimationEnable(bool enable, float delay);

    KXSkeletonAnimation* getIdealBubble();
    // Pops the bubble up after `delay` and again after each of the row's pauses; with the
    // shipped rows (showing time 101) it stays up.
    void startPopIdeaBubble(float delay, bool withSound);
    void endPopIdeaBubble();
    void setIdeaBubbleSpriteIsVisible(bool visible, bool animated);
    bool isPopIdeaVisible() const;
    // Starts an alternating breath on each child of `node` that does not breathe yet.
    static void breathNodeChildren(pl::Node* node);

    // In the model's rectangle (0, 0, content size).
    bool containsTouchLocation(pl::Touch* touch) override;
    bool containsPositionWorld(const pl::Vec2& worldPoint) const;
    // The framework's second-finger begin, which `touchFilter`, when set, may refuse.
    void touchesBegan(const std::vector<pl::Touch*>& touches, pl::Event* event) override;
    void initAutoAnimation();
    void initClickAnimation();

    // --- Dressing
    // Puts item `index` of `category` on (0 takes it off; a dress is never taken off) and
    // saves the outfit file when `save` is set.
    void changeDressUp(const std::string& category, int index, bool save);
    // Puts the item's pictures on the category's slots, and the defaults on the slots the
    // category dressed before and no longer names.
    void changeDressItem(const std::string& category, int index);
    // The outfit's index for the category, 0 when absent; an entry below 1 is dropped.
    int getCategorySelectedIndex(const std::string& category);
    // Dresses every entry, without saving.
    void refreshWithDataMap(pl::ValueMap map);
    void showWithDefaultConfig();
    // Writes the whole outfit, atomically.
    bool saveDataToFile() const;
    // "dress_<model key>.plist" in the writable folder.
    std::string outfitFilePath() const;

    std::string modelKey;
    // Played on each tap reaction when longer than 5 characters.
    std::string clickParticleName;
    KXSkeletonAnimation* skeleton = nullptr;
    // Category key -> item index (an integer value).
    pl::ValueMap outfit;
    // Fills the bubble once per cycle; the bubble's first child is its picture.
    std::function<void(KXSkeletonAnimation* bubble)> ideaBubbleFiller;
    KXSkeletonAnimation* ideaBubble = nullptr;
    bool autoAnimationEnabled = false;
    bool clickAnimationEnabled = false;
    std::vector<std::string> autoAnimationNames;
    std::vector<std::string> clickAnimationNames;
    std::string idleAnimationName;
    // Milliseconds of the wall clock when the last one-shot animation of track 0 ended.
    std::int64_t lastAnimationEndTime = 0;
    // Whole seconds.
    std::int64_t autoAnimationInterval = 13;
    // Slot name -> what dresses it.
    std::map<std::string, SlotInfo> slotInfos;
    std::string autoVoiceKey;
    std::string clickVoiceKey;
    bool completeListenerSet = false;
    int clickAnimationIndex = 0;
    // Asked whether a touch may become the second finger of a gesture.
    std::function<bool(Model*, KXTouchEvent*)> touchFilter;
    // The category `changeDressUp` dressed last; empty until then.
    std::string lastChangedCategory;

private:
    friend class pl::Creation;
    Model() = default;

    const ModelConfig* row() const;
    bool buildSkeleton(const ModelConfig& config);
    void standBehind(pl::Node* placeholder);
    void restoreOutfit(bool loadSaved);
    void onTrackCompleted(int track);
    void onClicked(KXTouchEvent* event);
    void playOnceThenIdle(const char* name);
    void playTapParticle();
    void applySlot(const std::string& slot, const SlotInfo& info);
    void popBubbleCycle(bool withSound, float showingTime);

    pl::RefPtr<OwnSkeletonData> skeletonData;
    // The state a switch ends in: `target` while the switch of `tag` is on its way.
    bool comingState(int tag, bool target, bool current) const;

    // What the switch on its way (if any) sets.
    bool autoAnimationTarget = false;
    bool clickAnimationTarget = false;
};
