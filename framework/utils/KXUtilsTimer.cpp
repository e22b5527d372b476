/*
 * Puts one-shot callbacks on the engine's scheduler with the singleton as their target. Delayed
 * calls get a numbered key each, while a deferred answer uses one fixed key. The answer itself
 * travels through the bridge state of KXUtilsState: start() only books the tick, and onTimer()
 * later takes the code and text from there and passes them on.
 */
#include "framework/utils/KXUtilsTimer.h"

#include "framework/utils/KXUtilsState.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"

#include <string>

namespace {

const char* const DEFERRED_ANSWER_KEY = "_utilsTimerAnswer";

pl::Scheduler& scheduler() {
    return *pl::Director::getInstance().getScheduler();
}

} // namespace

KXUtilsTimer::~KXUtilsTimer() = default;

KXUtilsTimer* KXUtilsTimer::getInstance() {
    // Never released: scheduled callbacks may name it until the process ends.
    static KXUtilsTimer* instance = new KXUtilsTimer();
    return instance;
}

void KXUtilsTimer::delayExecute(float delay, std::function<void(float)> callable) {
    getInstance()->execute(delay, std::move(callable));
}

void KXUtilsTimer::execute(float delay, std::function<void(float)> callable) {
    // The number makes the key unique: with the counter at 4, this call is scheduled as
    // "_utilsTimer5".
    int number = ++KXUtilsState::get().bridge.delayedCallCounter;
    scheduler().schedule(std::move(callable), this, 0, 0, delay, false,
                         "_utilsTimer" + std::to_string(number));
}

void KXUtilsTimer::start() {
    if (scheduler().isScheduled(DEFERRED_ANSWER_KEY, this)) {
        return;
    }
    scheduler().schedule([this](float elapsed) { onTimer(elapsed); }, this, 0, 0, 0, false,
                         DEFERRED_ANSWER_KEY);
}

void KXUtilsTimer::onTimer(float) {
    KXUtilsState::Bridge& bridge = KXUtilsState::get().bridge;
    if (!bridge.hasDeferred) {
        return;
    }
    // Taken out first: the callback may make a new request or bring a new deferred answer.
    bridge.hasDeferred = false;
    int code = bridge.deferredCode;
    std::string text = std::move(bridge.deferredText);
    bridge.deferredText.clear();
    // A local copy, so the running call does not depend on the slot, which the callback may fill
    // anew.
    KXActionCallback callback = bridge.pending;
    if (callback) {
        callback(code, text.c_str());
    }
}
