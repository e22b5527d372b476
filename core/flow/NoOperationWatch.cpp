/*
 * Runs a scene's idle callback from a repeating scheduler entry and pauses it while a node handles
 * a touch. The layers speak through touchTaken: the front one sets it when a touch begins, the
 * back one clears it if the touch gets that far, and checkIsValidTouch reads the result a moment
 * later.
 */
#include "core/flow/NoOperationWatch.h"

#include "framework/nodes/KXLayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scheduler.h"

namespace {

const char* const DEAL_KEY = "dealNoOperationCallback";
const char* const CHECK_KEY = "checkIsValidTouch";
// The check runs once: its second run would come a day later.
const float CHECK_INTERVAL = 90000;

} // namespace

void NoOperationWatch::setNoOperationCallback(float seconds, std::function<void()> next) {
    period = seconds;
    callback = std::move(next);
    createTouchLayers();
    // Done for an empty callback too, which is how the watch is stopped.
    scene->unschedule(DEAL_KEY);
    if (callback) {
        restartPeriod();
    }
}

void NoOperationWatch::dealNoOperationCallback(float) {
    if (callback) {
        // A copy: the callback may set another.
        std::function<void()> call = callback;
        call();
    }
}

void NoOperationWatch::checkIsValidTouch(float) {
    if (touchTaken) {
        scene->unschedule(DEAL_KEY);
    }
}

void NoOperationWatch::restartPeriod() {
    // Dropping the running entry starts the wait afresh: with a period of 5 the next call comes 5
    // s from now, then every 5 s.
    scene->unschedule(DEAL_KEY);
    scene->schedule([this](float elapsed) { dealNoOperationCallback(elapsed); }, period,
                    pl::Scheduler::REPEAT_FOREVER, period, DEAL_KEY);
}

void NoOperationWatch::createTouchLayers() {
    if (!backTouchLayer && (backTouchLayer = KXLayer::create())) {
        backTouchLayer->setTouchPriority(BACK_LAYER_PRIORITY);
        backTouchLayer->setMoveAble(true);
        backTouchLayer->noClickMoveEffect();
        backTouchLayer->setOnTouchAble([this](pl::Node*, KXTouchEvent*) {
            touchTaken = false;
            return false;
        });
        scene->addChild(backTouchLayer, BACK_LAYER_Z);
    }
    if (!frontTouchLayer && (frontTouchLayer = KXLayer::create())) {
        frontTouchLayer->setTouchPriority(FRONT_LAYER_PRIORITY);
        frontTouchLayer->setTouchSwallowsTouches(false);
        frontTouchLayer->setMoveAble(true);
        frontTouchLayer->noClickMoveEffect();
        frontTouchLayer->setOnTouchAble([this](pl::Node*, KXTouchEvent*) {
            touchTaken = true;
            scene->schedule([this](float elapsed) { checkIsValidTouch(elapsed); }, CHECK_INTERVAL,
                            1, TOUCH_CHECK_SECONDS, CHECK_KEY);
            // Claims the touch so that its end is reported here; swallowing is off, so other nodes
            // still get it.
            return true;
        });
        frontTouchLayer->setOnWillMoveTo([](pl::Node*, KXTouchEvent*) { return false; });
        frontTouchLayer->setOnTouchEnded([this](pl::Node*, KXTouchEvent*) {
            // A finger lifted within 0.1 s cancels the check, so a quick tap does not pause the
            // callback but can still restart its period.
            scene->unschedule(CHECK_KEY);
            if (touchTaken && callback) {
                restartPeriod();
            }
        });
        scene->addChild(frontTouchLayer, FRONT_LAYER_Z);
    }
}
