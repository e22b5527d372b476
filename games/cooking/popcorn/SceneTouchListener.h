#pragma once

class KXBase;
namespace pl {
class EventListenerTouchOneByOne;
class Node;
} // namespace pl

// The one-finger listener a popcorn step adds for itself: every touch goes to the handler's four
// touch hooks, with the node's scene-graph priority, not swallowed. The dispatcher owns it.
// Engine thread only.
class SceneTouchListener {
public:
    SceneTouchListener() = delete;

    static pl::EventListenerTouchOneByOne* attach(KXBase* handler, pl::Node* node);
    // Takes it off the dispatcher and nulls the pointer; nothing for a null one.
    static void detach(pl::EventListenerTouchOneByOne*& listener);
};
