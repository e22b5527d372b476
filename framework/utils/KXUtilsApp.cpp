/*
 * Handles start-up, first-run flags, scene changes, clock texts, random numbers and click
 * throttling. KXUtils::start comes first: it sets the flag that guarded calls test and moves the
 * stored run flags on. Those flags outlast the process, while the started flag and the click times
 * live in KXUtilsState and vanish with it.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsState.h"
#include "framework/utils/KXUtilsTimer.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"

#include <cstdlib>
#include <ctime>

namespace {

const char* const FIRST_RUN_KEY = "isFirstRunAfterInstall";
const char* const INSTALL_RUN_KEY = "isFirstRunAfterInstall2";
const char* const NATIVE_VERSION_KEY = "IsNewOrvaneAndroidNativeVersion";

// strftime returns 0 when the text does not fit, which gives an empty string here. The longest
// format used below needs 14 characters of the 32.
std::string localTime(const char* format) {
    std::tm now = pl::Clock::localTime();
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, format, &now);
    return std::string(text, length);
}

} // namespace

void KXUtils::start(const char*) {
    KXUtilsState::Utilities& state = KXUtilsState::get().utilities;
    // A repeated start must stop here, or it would take the else branch below and end the first
    // run early.
    if (state.started) {
        return;
    }
    state.started = true;
    KXUtilsTimer::getInstance();
    auto& store = pl::UserDefault::getInstance();
    // Missing keys read as true. The first run stores only INSTALL_RUN_KEY as false, so
    // isFirstRunAfterInstall stays true throughout that run; the second run finds it false and
    // clears FIRST_RUN_KEY.
    if (store.getBoolForKey(INSTALL_RUN_KEY, true)) {
        store.setBoolForKey(INSTALL_RUN_KEY, false);
    } else {
        store.setBoolForKey(FIRST_RUN_KEY, false);
    }
    store.flush();
}

bool KXUtils::isFirstRunAfterInstall() {
    return pl::UserDefault::getInstance().getBoolForKey(FIRST_RUN_KEY, true);
}

// True only until the first start, so it must be asked before that.
bool KXUtils::isInstallRun() {
    return pl::UserDefault::getInstance().getBoolForKey(INSTALL_RUN_KEY, true);
}

void KXUtils::setOrvaneNativeAndroidVersion(int version) {
    // Only "Y" writes the setting, and no other answer takes it back.
    if (callaction_retstr(KXJavaAction::NATIVE_VERSION, std::to_string(version).c_str()) == "Y") {
        pl::UserDefault::getInstance().setIntegerForKey(NATIVE_VERSION_KEY, 1);
    }
}

bool KXUtils::isUseNewAndroidAdRule() {
    return pl::UserDefault::getInstance().getIntegerForKey(NATIVE_VERSION_KEY, 0) == 1;
}

void KXUtils::onAppResume(bool) {}

void KXUtils::showScene(pl::Scene* scene, float seconds) {
    if (!scene) {
        pl::logPrint(pl::LOG_DEBUG, "KXUtils", "showScene: no scene to show");
        return;
    }
    auto& director = pl::Director::getInstance();
    if (seconds != 0) {
        director.replaceSceneWithFade(seconds, scene);
    } else {
        director.replaceScene(scene);
    }
}

void KXUtils::showScene(pl::Scene* transition) {
    showScene(transition, 0);
}

std::string KXUtils::getSystemYMDHMS() {
    return localTime("%Y%m%d%H%M%S");
}

std::string KXUtils::getSystemYMD() {
    return localTime("%Y%m%d");
}

void KXUtils::randomize() {
    ::srand48(long(pl::Clock::seconds()));
}

int KXUtils::randomInt(int n) {
    // Guards against a modulo by zero. For n = 6 the result is 0 to 5.
    return n == 0 ? 0 : int(::lrand48() % n);
}

bool KXUtils::canClick(const char* key, long milliseconds) {
    auto& last = KXUtilsState::get().utilities.s_canClickLastTimeMap;
    std::int64_t now = millisecond();
    // The first click on a key is stored and accepted. Null and "" share one entry.
    auto [entry, added] = last.try_emplace(key ? key : "", now);
    if (added) {
        return true;
    }
    // A clock set back since the last click must not lock the key until it catches up.
    std::int64_t passed = now - entry->second;
    // The limit itself is still refused: with 3000, a click accepted at 1000 blocks one at 4000
    // but not one at 4001. Refused clicks leave the stored time alone, so steady tapping does not
    // extend the wait.
    if (passed > milliseconds || passed < 0) {
        entry->second = now;
        return true;
    }
    return false;
}

void KXUtils::delayExecute(float seconds, std::function<void(float)> callable) {
    KXUtilsTimer::delayExecute(seconds, std::move(callable));
}
