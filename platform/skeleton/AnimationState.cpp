/*
 * Plays animations over time and blends their poses onto a skeleton. An update moves the current
 * entry of each track, starts queued entries whose delay has passed and ages a running mix; apply
 * then reads the resulting times and weights without changing the state. What happens on the way
 * goes into one event queue, which drain hands to the listeners once the tracks are consistent
 * again. One list owns the entries and plain pointers link them, so an entry leaves through its
 * Dispose event and is freed by a later update.
 */
#include "platform/skeleton/AnimationState.h"

#include "platform/base/Log.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

const char* const TAG = "pl.skeleton";

// Index of the loop `time` lies in.
float loopIndex(float time, float duration) {
    // The duration must be above 0, which the callers check first. With a duration of 2, time 4.5
    // gives 2, the third loop; time 4 also gives 2, since a loop's end belongs to the next loop.
    return std::floor(time / duration);
}

} // namespace

bool AnimationStateData::setMix(const std::string& from, const std::string& to, float duration) {
    const Animation* fromAnimation = skeletonData.findAnimation(from);
    const Animation* toAnimation = skeletonData.findAnimation(to);
    if (!fromAnimation || !toAnimation) {
        logPrint(LOG_WARN, TAG, "mix %s -> %s: animation not found", from.c_str(), to.c_str());
        return false;
    }
    setMix(fromAnimation, toAnimation, duration);
    return true;
}

// The pair is ordered, so a mix from A to B says nothing about B to A. Setting a pair again
// replaces its duration.
void AnimationStateData::setMix(const Animation* from, const Animation* to, float duration) {
    mixes[{from, to}] = duration;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = mixes.find({from, to});
    return it == mixes.end() ? defaultMix : it->second;
}

float TrackEntry::getAnimationEnd() const {
    return animation->getDuration();
}

// A looping entry wraps exactly at its end while a single play holds its last pose: with a
// duration of 2, track time 2 gives 0 when looping and 2 otherwise. Negative track time, as during
// a start delay, gives the first pose.
float TrackEntry::getAnimationTime() const {
    float duration = animation->getDuration();
    if (trackTime <= 0) {
        return 0;
    }
    if (loop && duration > 0) {
        return std::fmod(trackTime, duration);
    }
    return std::min(trackTime, duration);
}

// Track time is not wrapped, so a looping entry stays complete from the end of its first loop on,
// unless it is sought back.
bool TrackEntry::isComplete() const {
    return trackTime >= animation->getDuration();
}

AnimationState::AnimationState(std::shared_ptr<const AnimationStateData> data)
    : data(std::move(data)) {}

// Entries still held are freed here without End or Dispose events.
AnimationState::~AnimationState() = default;

bool AnimationState::validTrack(int track) const {
    if (track < 0) {
        logPrint(LOG_WARN, TAG, "animation state: track %d is negative", track);
        return false;
    }
    return true;
}

TrackEntry* AnimationState::getCurrent(int track) const {
    return track >= 0 && size_t(track) < tracks.size() ? tracks[size_t(track)] : nullptr;
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    const Animation* animation = data->getSkeletonData().findAnimation(name);
    if (!animation) {
        logPrint(LOG_WARN, TAG, "animation state: no animation \"%s\"", name.c_str());
        return nullptr;
    }
    return setAnimation(track, animation, loop);
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop,
                                         float delay) {
    const Animation* animation = data->getSkeletonData().findAnimation(name);
    if (!animation) {
        logPrint(LOG_WARN, TAG, "animation state: no animation \"%s\"", name.c_str());
        return nullptr;
    }
    return addAnimation(track, animation, loop, delay);
}

TrackEntry* AnimationState::newEntry(int track, const Animation* animation, bool loop,
                                     const TrackEntry* last) {
    entries.push_back(std::make_unique<TrackEntry>());
    TrackEntry* entry = entries.back().get();
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    // Without an entry before it there is nothing to mix from, so the new one starts at full
    // weight.
    entry->mixDuration = last ? data->getMix(last->animation, animation) : 0;
    return entry;
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (!animation || !validTrack(track)) {
        return nullptr;
    }
    if (size_t(track) >= tracks.size()) {
        tracks.resize(size_t(track) + 1, nullptr);
    }
    TrackEntry* current = tracks[size_t(track)];
    if (current) {
        // The entries queued behind the current one were waiting for its track time and go with
        // it. They were not started, so Dispose is the only event they get.
        disposeQueue(current->next);
        current->next = nullptr;
    }
    TrackEntry* entry = newEntry(track, animation, loop, current);
    makeCurrent(track, *entry, true);
    drain();
    return entry;
}

TrackEntry* AnimationState::addAnimation(int track, const Animation* animation, bool loop,
                                         float delay) {
    if (!animation || !validTrack(track)) {
        return nullptr;
    }
    TrackEntry* last = getCurrent(track);
    if (!last) {
        TrackEntry* entry = setAnimation(track, animation, loop);
        // Outside a listener, Start has been delivered by now, before the delay runs. The delay
        // becomes negative track time: with 1.5 the entry starts at -1.5, holds its first pose and
        // fires its first keys on reaching 0. Writing to the entry is valid even if a Start
        // listener replaced it, as disposed entries outlive the drain.
        entry->delay = std::max(0.f, delay);
        entry->trackTime = -entry->delay;
        return entry;
    }
    while (last->next) {
        last = last->next;
    }
    TrackEntry* entry = newEntry(track, animation, loop, last);
    if (delay <= 0) {
        float duration = last->animation->getDuration();
        // Counts from the end of the loop being played. With a duration of 2 and track time 4.5
        // that end is (2 + 1) * 2 = 6, so a delay of 0 and a mix of 0.5 give 5.5, and the mix ends
        // as the loop does. Changing the mix duration later does not move this delay.
        float end = last->loop && duration > 0 && last->trackTime > 0
                        ? duration * (loopIndex(last->trackTime, duration) + 1)
                        : duration;
        delay = std::max(0.f, end + delay - entry->mixDuration);
    }
    entry->delay = delay;
    last->next = entry;
    return entry;
}

// The entry that was current ends; it stays as the mix source while the mix lasts.
void AnimationState::makeCurrent(int track, TrackEntry& entry, bool interrupt) {
    TrackEntry* previous = tracks[size_t(track)];
    if (previous) {
        if (interrupt) {
            queue(AnimationEventType::Interrupt, *previous);
        }
        queue(AnimationEventType::End, *previous);
        // At most one older entry is kept per track. If the previous entry was itself still
        // mixing, its source is dropped at once, which keeps mix sources from forming a chain.
        dispose(previous->mixingFrom);
        previous->mixingFrom = nullptr;
        if (entry.mixDuration > 0) {
            entry.mixingFrom = previous;
        } else {
            dispose(previous);
        }
    }
    tracks[size_t(track)] = &entry;
    queue(AnimationEventType::Start, entry);
}

void AnimationState::clearTrack(int track) {
    TrackEntry* current = getCurrent(track);
    if (!current) {
        return;
    }
    disposeQueue(current->next);
    current->next = nullptr;
    queue(AnimationEventType::End, *current);
    dispose(current->mixingFrom);
    dispose(current);
    tracks[size_t(track)] = nullptr;
    drain();
}

// Listeners run between the tracks. An animation they set on a track already passed stays, while
// one set on a later track is cleared in its turn.
void AnimationState::clearTracks() {
    for (int track = 0; track < int(tracks.size()); ++track) {
        clearTrack(track);
    }
}

void AnimationState::disposeQueue(TrackEntry* first) {
    while (first) {
        // The link is read before the entry is handed over for disposal.
        TrackEntry* following = first->next;
        dispose(first);
        first = following;
    }
}

// Only queues the event; drain takes the entry out of the owning list when it delivers it. The
// caller must drop its own links so that the entry is not disposed twice.
void AnimationState::dispose(TrackEntry* entry) {
    if (entry) {
        queue(AnimationEventType::Dispose, *entry);
    }
}

void AnimationState::update(float delta) {
    // A listener may call update from inside drain, which may still be reporting one of these
    // entries, so they are freed only when no drain is running.
    if (!draining) {
        disposed.clear();
    }
    delta *= timeScale;
    // An infinite or NaN step would stay in the track times, since adding later steps cannot bring
    // them back to a finite value.
    if (!std::isfinite(delta)) {
        logPrint(LOG_WARN, TAG, "animation state: step %f ignored", double(delta));
        return;
    }
    // No listener runs inside this loop because events are only queued, so the tracks cannot
    // change until the drain below.
    for (size_t track = 0; track < tracks.size(); ++track) {
        updateTrack(int(track), delta);
    }
    drain();
}

void AnimationState::updateTrack(int track, float delta) {
    TrackEntry* current = tracks[size_t(track)];
    if (!current) {
        return;
    }
    float step = delta * current->timeScale;
    advance(*current, step);
    // Mix time runs in the state's seconds, without the entries' own time scales, so changing an
    // entry's speed does not change how long its cross-fade takes.
    float mixStep = delta;
    // A large step may carry the track through several queued entries.
    while (current->next && step >= 0 && current->trackTime >= current->next->delay) {
        TrackEntry* next = current->next;
        // Converts the track time past the delay back into the state's seconds, so the next entry
        // can apply its own scale. With time scale 2, track time 1.8 and delay 1, the overshoot is
        // 0.4, and a next entry of scale 0.5 advances by 0.2.
        float overshoot =
            current->timeScale != 0 ? (current->trackTime - next->delay) / current->timeScale : 0;
        current->next = nullptr;
        makeCurrent(track, *next, true);
        current = next;
        step = overshoot * current->timeScale;
        advance(*current, step);
        mixStep = overshoot;
    }
    // A finished mix is dropped one update late, so its last apply (at weight 0) has put what
    // only the old animation keyed back to the setup pose.
    if (TrackEntry* from = current->mixingFrom) {
        if (current->mixTime >= current->mixDuration) {
            dispose(from);
            current->mixingFrom = nullptr;
        } else {
            from->trackTime += mixStep * from->timeScale;
            current->mixTime += mixStep;
        }
    }
}

void AnimationState::advance(TrackEntry& entry, float step) {
    float last = entry.trackTime;
    float now = last + step;
    entry.trackTime = now;
    if (step >= 0) {
        advanceForward(entry, last, now);
    } else {
        advanceBackward(entry, last, now);
    }
    entry.advanced = true;
}

void AnimationState::advanceForward(TrackEntry& entry, float last, float now) {
    if (now < 0) {
        return;
    }
    // Keys are normally taken after `last`, as the step before has fired those at it. On the first
    // advance, or when leaving a start delay, nothing has fired yet, so a key at time 0 must be
    // included.
    bool includeFrom = !entry.advanced || last < 0;
    last = std::max(last, 0.f);
    float duration = entry.animation->getDuration();
    std::vector<SkeletonEvent> keys;
    auto fireKeys = [&](float from, float to, bool inclusive) {
        keys.clear();
        entry.animation->collectEvents(from, to, inclusive, keys);
        for (const SkeletonEvent& key : keys) {
            queue(AnimationEventType::Event, entry, 0, &key);
        }
    };
    if (!entry.loop || duration <= 0) {
        // An animation without length finishes on its first forward advance from time 0 or on
        // leaving its delay. Otherwise only the step that crosses the end counts, so Complete does
        // not repeat while the last pose is held.
        bool finishes = duration <= 0 ? includeFrom : last < duration && now >= duration;
        if (last <= duration) {
            fireKeys(last, std::min(now, duration), includeFrom);
        }
        if (finishes) {
            queue(AnimationEventType::Complete, entry, 1);
        }
        return;
    }
    float lastLoop = loopIndex(last, duration), nowLoop = loopIndex(now, duration);
    float from = last - lastLoop * duration;
    if (nowLoop == lastLoop) {
        fireKeys(from, now - nowLoop * duration, includeFrom);
        return;
    }
    // With a duration of 2, a step from 1.5 to 4.5 fires the keys in (1.5, 2], one Complete with
    // loop count 2, then the keys in [0, 0.5]. The loop passed whole in between adds no keys of
    // its own.
    fireKeys(from, duration, includeFrom);
    queue(AnimationEventType::Complete, entry, int(std::min(nowLoop, 2147483647.f)));
    fireKeys(0, now - nowLoop * duration, true);
}

// Loop starts lie at multiples of the duration; the highest one below `last` is the one a
// backward step passes first. A single play has only its start.
void AnimationState::advanceBackward(TrackEntry& entry, float last, float now) {
    float duration = entry.animation->getDuration();
    if (!entry.loop || duration <= 0) {
        if (last > 0 && now <= 0) {
            queue(AnimationEventType::Complete, entry, 0);
        }
        return;
    }
    // With a duration of 2, going back from 4.5 gives boundary 2, the loop start at 4. From
    // exactly 4 it gives 1, so a start already reached is not reported again. At or before 0 it is
    // negative and nothing fires.
    float boundary = std::ceil(last / duration) - 1;
    if (boundary >= 0 && boundary * duration >= now) {
        queue(AnimationEventType::Complete, entry, int(std::min(boundary, 2147483647.f)));
    }
}

void AnimationState::queue(AnimationEventType type, TrackEntry& entry, int loopCount,
                           const SkeletonEvent* event) {
    QueuedEvent queued{type, &entry, std::nullopt, loopCount};
    if (event) {
        // The key is copied because the caller's list is reused before the event is delivered.
        queued.event = *event;
    }
    events.push_back(std::move(queued));
}

// Listeners may change the tracks, which queues more events; the outermost drain delivers
// them in order. A disposed entry is kept until the next update so pointers stay valid.
void AnimationState::drain() {
    if (draining) {
        return;
    }
    draining = true;
    while (!events.empty()) {
        // Moved out before the pop so that the key event the report points to lives through both
        // listener calls.
        QueuedEvent queued = std::move(events.front());
        events.pop_front();
        TrackEntry& entry = *queued.entry;
        AnimationStateEvent report{queued.type, &entry, entry.trackIndex,
                                   queued.event ? &*queued.event : nullptr, queued.loopCount};
        if (entry.listener) {
            // A listener may replace itself while it runs; calling a copy keeps the running
            // function alive.
            AnimationStateListener entryListener = entry.listener;
            entryListener(report);
        }
        if (listener) {
            AnimationStateListener stateListener = listener;
            stateListener(report);
        }
        if (queued.type == AnimationEventType::Dispose) {
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const auto& owned) { return owned.get() == &entry; });
            if (it != entries.end()) {
                disposed.push_back(std::move(*it));
                entries.erase(it);
            }
        }
    }
    draining = false;
}

void AnimationState::apply(Skeleton& skeleton) const {
    // Timelines address bones and slots by index, which has meaning only within the skeleton data
    // they belong to.
    if (&skeleton.getData() != &data->getSkeletonData()) {
        logPrint(LOG_WARN, TAG, "animation state: skeleton of other data not posed");
        return;
    }
    for (size_t track = 0; track < tracks.size(); ++track) {
        const TrackEntry* entry = tracks[track];
        if (!entry) {
            continue;
        }
        MixPose pose = track == 0 ? MixPose::Setup : MixPose::Current;
        const TrackEntry* from = entry->mixingFrom;
        if (from && entry->mixDuration > 0) {
            float mix = std::clamp(entry->mixTime / entry->mixDuration, 0.f, 1.f);
            // The old animation goes first, from the track's base, and the new one blends over
            // that result. With mix 0.25, a setup value of 0 and keyed values 40 and 80, the old
            // one gives 30 and the new one 30 + 0.25 * 50 = 42.5.
            from->animation->apply(skeleton, from->getAnimationTime(), 1 - mix, pose);
            entry->animation->apply(skeleton, entry->getAnimationTime(), mix, MixPose::Current);
        } else {
            entry->animation->apply(skeleton, entry->getAnimationTime(), 1, pose);
        }
    }
}

} // namespace pl
