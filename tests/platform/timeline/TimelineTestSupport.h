/*
 * Builds small timelines in code for the timeline tests. The helpers nest: keys go into a track
 * bound to one node, and tracks go into an action with a duration. The nodes must exist first,
 * because a track is tied to its node when it is made. The resulting action is not running yet;
 * the test runs it on a node or moves it to a frame itself.
 */
#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/timeline/ActionTimeline.h"
#include "platform/timeline/Frame.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/ValueFrames.h"
#include "tests/support/PlatformFixture.h"

#include <utility>
#include <vector>

// Frames are 1/60 s, one timeline frame each at speed 1.
class TimelineTest : public PlatformFixture {
protected:
    // A plain node in the running scene.
    pl::Node* addNode(pl::Node* parent = nullptr) {
        // Without a parent the node goes under the running scene, so this works only after the
        // base `SetUp`.
        pl::Node* node = pl::Node::create();
        (parent ? parent : scene())->addChild(node);
        return node;
    }

    // A timeline of `tag` driving `node`, holding `frames` (each with its index set).
    static pl::Timeline* track(int tag, pl::Node* node, const std::vector<pl::Frame*>& frames) {
        pl::Timeline* timeline = pl::Timeline::create();
        timeline->setActionTag(tag);
        timeline->setNode(node);
        for (pl::Frame* frame : frames) {
            timeline->addFrame(frame);
        }
        return timeline;
    }

    // Other tween types than linear must be asked for; `xTrack` leaves them at the default.
    static pl::PositionFrame* positionKey(int index, float x, float y = 0,
                                          int tweenType = pl::Frame::LINEAR) {
        pl::PositionFrame* frame = pl::PositionFrame::create();
        frame->setFrameIndex(index);
        frame->setPosition({x, y});
        frame->setTweenType(tweenType);
        return frame;
    }

    // A position track on `node` through (index, x) pairs.
    static pl::Timeline* xTrack(int tag, pl::Node* node,
                                const std::vector<std::pair<int, float>>& keys) {
        // The keys stay at y = 0. With {{0, 0}, {30, 30}} and linear tweening, frame 12 puts the
        // node at x = 12.
        std::vector<pl::Frame*> frames;
        for (const auto& [index, x] : keys) {
            frames.push_back(positionKey(index, x));
        }
        return track(tag, node, frames);
    }

    // Sets no tag and no ranges; a test that looks actions up by tag or plays by name adds them
    // afterwards.
    static pl::ActionTimeline* timelineOf(int duration, const std::vector<pl::Timeline*>& tracks) {
        pl::ActionTimeline* action = pl::ActionTimeline::create();
        action->setDuration(duration);
        for (pl::Timeline* timeline : tracks) {
            action->addTimeline(timeline);
        }
        return action;
    }
};
