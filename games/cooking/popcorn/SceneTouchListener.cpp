/*
 * Connects the dispatcher's single-touch events to a KXBase: attach() registers a listener whose
 * callbacks forward to the handler, and detach() removes it again through the caller's pointer.
 */
#include "games/cooking/popcorn/SceneTouchListener.h"

#include "framework/nodes/KXBase.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"

pl::EventListenerTouchOneByOne* SceneTouchListener::attach(KXBase* handler, pl::Node* node) {
    auto* listener = pl::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    // The callbacks keep the bare handler pointer, so the handler must live as long as the
    // listener or detach it first. The result of touchBegan() decides whether the later events of
    // that touch arrive.
    listener->onTouchBegan = [handler](pl::Touch* touch, pl::Event* event) {
        return handler->touchBegan(touch, event);
    };
    listener->onTouchMoved = [handler](pl::Touch* touch, pl::Event* event) {
        handler->touchMoved(touch, event);
    };
    listener->onTouchEnded = [handler](pl::Touch* touch, pl::Event* event) {
        handler->touchEnded(touch, event);
    };
    listener->onTouchCancelled = [handler](pl::Touch* touch, pl::Event* event) {
        handler->touchCancelled(touch, event);
    };
    pl::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, node);
    return listener;
}

void SceneTouchListener::detach(pl::EventListenerTouchOneByOne*& listener) {
    if (listener) {
        pl::Director::getInstance().getEventDispatcher()->removeEventListener(listener);
        listener = nullptr;
    }
}
