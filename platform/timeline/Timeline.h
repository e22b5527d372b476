#pragma once

#include "platform/base/Ref.h"

#include <vector>

namespace pl {

class ActionTimeline;
class Frame;
class Node;

// The key frames of one property of one node: the track an action timeline plays. The frames
// are held by reference and kept in frame-index order (frames with equal indices in the order
// they were added). The node is held by reference too, so a node taken out of the tree while a
// timeline still drives it stays valid; a timeline must therefore not drive a node that holds
// the timeline itself.
class Timeline : public Ref {
public:
    static Timeline* create();
    ~Timeline() override;

    int getActionTag() const { return actionTag; }
    // The key that binds the timeline to a node; the owning action timeline files it under the
    // tag it had when it was added.
    void setActionTag(int tag) { actionTag = tag; }
    Node* getNode() const { return node; }
    void setNode(Node* target);
    ActionTimeline* getOwner() const { return owner; }

    // A frame that belongs to another timeline is moved here.
    void addFrame(Frame* frame);
    void removeFrame(Frame* frame);
    void removeAllFrames();
    const std::vector<Frame*>& getFrames() const { return frames; }

    // Shows frame `frame` as a jump does: the key frame in effect there is entered (with that
    // frame as its reached frame) when it is not the one entered last, then tweened.
    void gotoFrame(int frame);
    // Moves playback forwards to `position` (in frames, fractional between frames): every key
    // frame passed since the last call is entered in order at its own index, then the one in
    // effect is tweened at the exact position. Going backwards, or the first call after a
    // rewind, is a jump.
    void advanceTo(double position);
    // Forgets which key frame was entered, so the next call enters one again (a new pass).
    void rewind();

    // Same tag, node and clones of the frames; no owner.
    Timeline* clone() const;

private:
    friend class ActionTimeline;
    friend class Frame;

    static constexpr int NONE = -1;

    Timeline() = default;
    void sortFrames();
    void dropFrame(Frame* frame);
    // The position in `frames` of the last key frame at or before `frame`, or NONE.
    int keyAt(int frame) const;
    // Both false when a callback moved the timeline meanwhile.
    bool jumpTo(int frame);
    bool passTo(int frame);
    void enter(int key, int reachedFrame);
    void tweenAt(double position);

    int actionTag = 0;
    Node* node = nullptr;
    std::vector<Frame*> frames;
    ActionTimeline* owner = nullptr;
    // The position in `frames` of the key frame entered last (the last one at or before
    // `lastFrame`), and the frame shown last, valid while `shown`.
    int currentKey = NONE;
    int lastFrame = 0;
    bool shown = false;
    // Counts rewinds and jumps, so a pass notices one made by a callback.
    unsigned int moves = 0;
};

} // namespace pl
