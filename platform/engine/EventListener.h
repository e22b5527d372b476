#pragma once

#include "platform/base/Ref.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace pl {

class Event;
class EventCustom;
class Node;
class Touch;

// A listener registered with the event dispatcher, either for a node (scene-graph priority:
// served front to back, only while the node is running) or with a fixed priority.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };

    Type getType() const { return type; }
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    Node* getSceneGraphNode() const { return node; }
    int getFixedPriority() const { return fixedPriority; }
    bool isRegistered() const { return registered; }

protected:
    explicit EventListener(Type type) : type(type) {}

private:
    friend class EventDispatcher;
    Type type;
    bool enabled = true;
    bool registered = false;
    Node* node = nullptr;
    int fixedPriority = 0;
    unsigned long long order = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    // Returns true to claim the touch: the claimer then gets its moves, end or cancel.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // A swallowing claimer keeps the touch from every listener after it.
    void setSwallowTouches(bool on) { swallows = on; }
    bool isSwallowTouches() const { return swallows; }
    bool hasClaimed(int touchId) const { return claimed.count(touchId) > 0; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool swallows = false;
    std::set<int> claimed;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();

    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    Callback onTouchesBegan;
    Callback onTouchesMoved;
    Callback onTouchesEnded;
    Callback onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(int keyCode, Event*)> onKeyPressed;
    std::function<void(int keyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return eventName; }
    std::function<void(EventCustom*)> onEvent;

private:
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    std::string eventName;
};

} // namespace pl
