#pragma once

#include "platform/base/Ref.h"

#include <functional>

// The process-wide target of the framework's scheduled callbacks: delayed calls ("_utilsTimer"
// and a counter), volume fades ("_effectTimer" and a counter) and the delivery of a deferred
// Java answer. Made on first need and kept for the life of the process. Engine thread only.
class KXUtilsTimer : public pl::Ref {
public:
    ~KXUtilsTimer() override;

    // The singleton, made when it does not exist yet.
    static KXUtilsTimer* getInstance();
    // Runs the callable once, `delay` seconds of scheduler time later, with the elapsed time.
    static void delayExecute(float delay, std::function<void(float)> callable);

    // Schedules the callable once under a fresh key, so delayed calls never replace each other.
    void execute(float delay, std::function<void(float)> callable);
    // Schedules `onTimer` for the next tick unless it is already waiting.
    void start();
    // Hands the deferred Java answer to the pending callback, which stays in its slot.
    void onTimer(float elapsed);

private:
    KXUtilsTimer() = default;
};
