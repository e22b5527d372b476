/*
 * Delays the session work through two scheduler timers, one for a start and one for a resume,
 * which both end in runSessionWork. The timers have separate keys, so one can be pending beside
 * the other and each can be cancelled by its key.
 */
#include "core/app/SessionTimer.h"

#include "core/flow/Common.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"

namespace {

const char* const START_KEY = "SessionTimer.onSessionStartTimer";
const char* const RESUME_KEY = "SessionTimer.onSessionResumeTimer";
constexpr float SESSION_WORK_DELAY = 2.0f;

pl::Scheduler& scheduler() {
    return *pl::Director::getInstance().getScheduler();
}

} // namespace

// The scheduled callbacks capture this object, so a timer that outlived it would call into freed
// memory.
SessionTimer::~SessionTimer() {
    scheduler().unschedule(START_KEY, this);
    scheduler().unschedule(RESUME_KEY, this);
}

void SessionTimer::sessionStart() {
    scheduler().schedule([this](float elapsed) { onSessionStartTimer(elapsed); }, this, 0, 0,
                         SESSION_WORK_DELAY, false, START_KEY);
}

void SessionTimer::sessionResume() {
    scheduler().schedule([this](float elapsed) { onSessionResumeTimer(elapsed); }, this, 0, 0,
                         SESSION_WORK_DELAY, false, RESUME_KEY);
}

void SessionTimer::onSessionStartTimer(float) {
    runSessionWork();
}

void SessionTimer::onSessionResumeTimer(float) {
    runSessionWork();
}

void SessionTimer::runSessionWork() {
    // On this store neither the data update nor the rating check is made.
    if (KXUtils::getPlatformStoreName() == "Tessaro_InTouch") {
        return;
    }
    std::string appId = Common::getAppSetting("THIS_APP_ID");
    std::string storeAddress = Common::getAppSetting("THIS_APP_STORE_URL");
    KXUtils::updateMoreGameData("", true, appId.c_str());
    KXUtils::checkRatingOnStartup(nullptr, "", storeAddress.c_str(), false);
}
