#pragma once

#include "platform/skeleton/Animation.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pl {

class Skeleton;
class SkeletonData;
class TrackEntry;

enum class AnimationEventType { Start, Interrupt, End, Complete, Dispose, Event };

// What a listener hears. `event` is set for key events only and lives for the call; `loopCount`
// is set for Complete: the loops finished so far (1 for a single play).
struct AnimationStateEvent {
    AnimationEventType type;
    TrackEntry* entry;
    int trackIndex;
    const SkeletonEvent* event;
    int loopCount;
};

using AnimationStateListener = std::function<void(const AnimationStateEvent&)>;

// Mix durations between animations of one skeleton data, in seconds: per ordered pair, else the
// default. The skeleton data must outlive it.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : skeletonData(data) {}
    const SkeletonData& getSkeletonData() const { return skeletonData; }

    float defaultMix = 0;
    // False (and a log line) when either animation is missing.
    bool setMix(const std::string& from, const std::string& to, float duration);
    void setMix(const Animation* from, const Animation* to, float duration);
    float getMix(const Animation* from, const Animation* to) const;

private:
    const SkeletonData& skeletonData;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes;
};

// One animation played on a track. The state owns it; a pointer to it stays valid until the
// first update after its Dispose event.
class TrackEntry {
public:
    const Animation* getAnimation() const { return animation; }
    int getTrackIndex() const { return trackIndex; }
    bool getLoop() const { return loop; }
    void setLoop(bool value) { loop = value; }
    // Seconds of play since the entry became current, scaled by its time scale; not wrapped
    // at loop ends and negative while a delay on an empty track runs. Setting it seeks.
    float getTrackTime() const { return trackTime; }
    void setTrackTime(float seconds) { trackTime = seconds; }
    float getTimeScale() const { return timeScale; }
    void setTimeScale(float value) { timeScale = value; }
    // For a queued entry: the track time of the entry before it at which this one starts.
    float getDelay() const { return delay; }
    void setDelay(float seconds) { delay = seconds; }
    float getMixDuration() const { return mixDuration; }
    void setMixDuration(float seconds) { mixDuration = seconds; }
    float getMixTime() const { return mixTime; }
    float getAnimationStart() const { return 0; }
    float getAnimationEnd() const;
    // The time the pose is taken at: wrapped for a looping entry, else held within the animation.
    float getAnimationTime() const;
    bool isComplete() const;
    TrackEntry* getNext() const { return next; }
    TrackEntry* getMixingFrom() const { return mixingFrom; }
    // Hears this entry's events, before the state's listener does.
    void setListener(AnimationStateListener value) { listener = std::move(value); }

private:
    friend class AnimationState;
    const Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float trackTime = 0;
    float timeScale = 1;
    float delay = 0;
    float mixDuration = 0;
    float mixTime = 0;
    bool advanced = false;
    TrackEntry* next = nullptr;
    TrackEntry* mixingFrom = nullptr;
    AnimationStateListener listener;
};

// Plays animations on numbered tracks and poses a skeleton with them: track 0 from the setup
// pose, higher tracks on top. An entry set on a busy track cross-fades from the old one over
// the mix duration; queued entries start when the one before them reaches their delay.
//
// Events: Start when an entry becomes current (at once for setAnimation, during update for a
// queued one); Interrupt and End when it is replaced; End when its track is cleared; Complete
// each time playing forward finishes a loop (once per update, with the loops finished so far),
// or playing backwards passes the start of a loop; key events for keys passed while playing
// forward (a huge step reports each key at most once per loop end; an entry being mixed out
// reports none); Dispose last. Listeners may
// set, add and clear animations. Engine thread only.
class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const AnimationStateData> data);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    ~AnimationState();

    const AnimationStateData& getData() const { return *data; }
    float getTimeScale() const { return timeScale; }
    void setTimeScale(float value) { timeScale = value; }
    void setListener(AnimationStateListener value) { listener = std::move(value); }

    // Seconds, times the state's time scale and each entry's own; may be negative.
    void update(float delta);
    // Only a skeleton of the state data's skeleton data is posed.
    void apply(Skeleton& skeleton) const;

    // Null (and a log line) when the animation is missing or the track negative.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    // Queues behind the last entry of the track. A delay of 0 or less counts from the end of
    // that entry's animation (the end of its current loop when it loops and is playing),
    // less the mix duration; on an empty track a positive delay holds the first pose that long.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();

    TrackEntry* getCurrent(int track) const;
    // One more than the highest track used.
    int getTrackCount() const { return int(tracks.size()); }

private:
    struct QueuedEvent {
        AnimationEventType type;
        TrackEntry* entry;
        std::optional<SkeletonEvent> event;
        int loopCount;
    };

    TrackEntry* newEntry(int track, const Animation* animation, bool loop, const TrackEntry* last);
    void advance(TrackEntry& entry, float step);
    void advanceForward(TrackEntry& entry, float last, float now);
    void advanceBackward(TrackEntry& entry, float last, float now);
    void makeCurrent(int track, TrackEntry& entry, bool interrupt);
    void updateTrack(int track, float delta);
    void disposeQueue(TrackEntry* first);
    void dispose(TrackEntry* entry);
    void queue(AnimationEventType type, TrackEntry& entry, int loopCount = 0,
               const SkeletonEvent* event = nullptr);
    void drain();
    bool validTrack(int track) const;

    std::shared_ptr<const AnimationStateData> data;
    float timeScale = 1;
    AnimationStateListener listener;
    std::vector<TrackEntry*> tracks;
    std::vector<std::unique_ptr<TrackEntry>> entries;
    std::vector<std::unique_ptr<TrackEntry>> disposed;
    std::deque<QueuedEvent> events;
    bool draining = false;
};

} // namespace pl
