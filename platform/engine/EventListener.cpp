/*
 * Builds the four concrete listener kinds; each create() autoreleases its new object, so a caller
 * that neither registers nor retains the listener must not keep the pointer beyond the current
 * pool.
 */
#include "platform/engine/EventListener.h"

namespace pl {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* listener = new EventListenerCustom();
    listener->eventName = eventName;
    // The callback was taken by value, so it can be moved in instead of copied.
    listener->onEvent = std::move(callback);
    listener->autorelease();
    return listener;
}

} // namespace pl
