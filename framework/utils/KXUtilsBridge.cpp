/*
 * Carries action codes and texts to static Java methods and sorts the answers that come back. Each
 * sending function first makes sure that onJavaAnswer is installed as the native handler. That
 * function deals with texture purges and named events directly, then puts other answers into the
 * shared bridge state for handleActionCallback. An answer it does not handle is parked for the
 * timer if a callback is pending. Most resulting events go out through the timer instead of from
 * inside the answer.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsState.h"
#include "framework/utils/KXUtilsTimer.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/base/Value.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/java/JavaBridge.h"
#include "platform/render/TextureCache.h"

namespace {

const char* const JAVA_CLASS = "kx/utils/KXUtils";
// The events that answers bring go out this many seconds later, through the timer.
constexpr float EVENT_DELAY = 0.1f;
using namespace KXJavaAnswer;

KXUtilsState::Bridge& bridge() {
    return KXUtilsState::get().bridge;
}

const char* orEmpty(const char* text) {
    return text ? text : "";
}

void ensureNativeHandler() {
    if (!bridge().nativeHandlerInstalled) {
        bridge().nativeHandlerInstalled = true;
        pl::JavaBridge::setNativeHandler(&KXUtils::onJavaAnswer);
    }
}

pl::EventDispatcher& dispatcher() {
    return *pl::Director::getInstance().getEventDispatcher();
}

// The event goes out 0.1 s later with a string value holding `text`.
void sendTextEventLater(const std::string& name, const std::string& text) {
    // Both strings are captured by value, because the text is often the bridge's currentText,
    // which onJavaAnswer clears before the timer fires.
    KXUtilsTimer::delayExecute(EVENT_DELAY, [name, text](float) {
        // Lives only during the dispatch, so a listener must copy what it wants to keep.
        pl::Value value(text);
        dispatcher().dispatchCustomEvent(name, &value);
    });
}

// The event goes out 0.1 s later with a zero-terminated constant text as its user data.
void sendLiteralEventLater(const char* name, const char* literal) {
    // Only the pointers are captured, so both texts must outlive the delay, as string literals do.
    // The cast merely fits the user data parameter; listeners must not write to the text.
    KXUtilsTimer::delayExecute(EVENT_DELAY, [name, literal](float) {
        dispatcher().dispatchCustomEvent(name, const_cast<char*>(literal));
    });
}

void sendOfferwallEventLater() {
    KXUtilsTimer::delayExecute(EVENT_DELAY, [](float) {
        // The payload is the bridge's current code, not its text, and is read when the timer
        // fires.
        pl::Value value(bridge().currentCode);
        dispatcher().dispatchCustomEvent("ovOfferwallNotifi", &value);
    });
}

void sendPermissionEventLater(const std::string& answer) {
    KXUtilsTimer::delayExecute(EVENT_DELAY, [answer](float) {
        // Any answer but "Y" sends an empty string, so listeners hear of a refusal too.
        pl::Value value(answer == "Y" ? KXUtils::permission2Str(bridge().permissionListCache)
                                      : std::string());
        dispatcher().dispatchCustomEvent("ovAndroidPermissionNotif", &value);
    });
}

void interstitialStarted(const std::string& text) {
    KXUtils::pauseGameSound();
    KXUtilsTimer::delayExecute(
        EVENT_DELAY, [](float) { dispatcher().dispatchCustomEvent("_ovGetFreeStartedKXBase"); });
    sendTextEventLater("ovInterstitialStartedNotif", text);
    pl::Director::getInstance().stopAnimation();
}

void interstitialClosed(const std::string& text) {
    // Undoes interstitialStarted in reverse order: animation was stopped last there and is started
    // first here.
    pl::Director::getInstance().startAnimation();
    KXUtils::resumeGameSound();
    sendTextEventLater("ovInterstitialClosedNotif", text);
}

// "name,value": the event goes out at once with the value; without a name nothing does. The
// more-games event is refused: its listeners read a plain text, not the value this would send.
void dispatchNamedEvent(const std::string& text) {
    std::size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0) {
        return;
    }
    // Only the first comma separates, so "name,a,b" sends "a,b" and "name," sends an empty value.
    std::string name = text.substr(0, comma);
    if (name == "ovMoreGameEvent") {
        pl::logPrint(pl::LOG_DEBUG, "KXUtils", "%s: %s %s", "cppcallback", "refused event",
                     name.c_str());
        return;
    }
    pl::Value value(text.substr(comma + 1));
    dispatcher().dispatchCustomEvent(name, &value);
}

} // namespace

namespace {
// The handler goes with the bridge's own reset; the next call installs it again.
const bool servicesReset =
    pl::ProcessReset::add(pl::ProcessReset::SERVICES, "KXUtils services", [] {
        KXUtils::releaseLastScreenShot();
        KXUtilsState::get() = KXUtilsState();
        // These are statics of KXUtils, outside KXUtilsState, so replacing the state does not
        // clear them.
        KXUtils::s_isCaptureScreen = false;
        KXUtils::s_isCaptureScreenFrameSize = false;
        KXUtils::s_isCaptureScreenOffset = pl::Vec2::ZERO;
    });
} // namespace

KXUtilsState& KXUtilsState::get() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised. Resets assign to this same object, so references to it stay valid.
    static KXUtilsState state;
    return state;
}

void KXUtils::resetServicesForTests() {
    KXUtilsState::get() = KXUtilsState();
    // Installed at once, so an answer can arrive before anything has been sent.
    ensureNativeHandler();
}

void KXUtils::callaction_void(int code, const char* text) {
    ensureNativeHandler();
    pl::JavaBridge::callStaticVoid(JAVA_CLASS, "cpp_actionvoid", code, orEmpty(text));
}

void KXUtils::callaction_void_callback(int code, int requestId, const char* text,
                                       KXActionCallback callback) {
    ensureNativeHandler();
    // Type and callback are stored before the Java call, so they are in place even if the answer
    // comes during it. There is one slot: a new request replaces a callback still waiting.
    bridge().lastCallbackType = code;
    bridge().pending = std::move(callback);
    pl::JavaBridge::callStaticVoidWithId(JAVA_CLASS, "cpp_actionvoid_callback", code, requestId,
                                         orEmpty(text));
}

std::string KXUtils::callaction_retstr(int code, const char* text) {
    ensureNativeHandler();
    // Stays empty if the bridge writes nothing, which callers comparing with "Y" or "1" take as
    // no.
    std::string answer;
    pl::JavaBridge::callStaticString(JAVA_CLASS, "cpp_action_retstring", code, orEmpty(text),
                                     answer);
    return answer;
}

int KXUtils::getLastActionCallbackType() {
    return bridge().lastCallbackType;
}

void KXUtils::clearActionCallback() {
    // Later answers that no case handles are then dropped by onJavaAnswer.
    bridge().pending = nullptr;
}

// Permissions numbered 2 and 5 give "2,5"; an empty list gives "".
std::string KXUtils::permission2Str(const std::vector<AndroidPermission>& permissions) {
    std::string text;
    for (AndroidPermission permission : permissions) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(permission);
    }
    return text;
}

// Acts on the answer held in the bridge state and tells whether its type was known. False lets
// onJavaAnswer turn to the pending callback, so a new case here takes that type away from
// callbacks.
bool KXUtils::handleActionCallback() {
    // A reference to state that is cleared right after this method returns, so delayed work must
    // copy the text.
    const std::string& text = bridge().currentText;
    switch (bridge().currentType) {
    case END_APP:
        pl::Director::getInstance().end();
        return true;
    case MORE_GAME_SHOW:
        sendLiteralEventLater("ovMoreGameEvent", "show");
        return true;
    case MORE_GAME_CLOSE:
        sendLiteralEventLater("ovMoreGameEvent", "close");
        return true;
    case MORE_GAME_SELECTED:
        sendLiteralEventLater("ovMoreGameEvent", "selected");
        return true;
    case RESUME_SOUND:
    case RESUME_SOUND_TOO:
        resumeGameSound();
        return true;
    case OFFERWALL:
        sendOfferwallEventLater();
        return true;
    case PAUSE_SOUND:
        pauseGameSound();
        return true;
    case INTERSTITIAL_STARTED:
        interstitialStarted(text);
        return true;
    case INTERSTITIAL_CLOSED:
        interstitialClosed(text);
        return true;
    case INTERSTITIAL_FAILED:
        sendTextEventLater("ovInterstitialFailNotif", text);
        return true;
    case ADS_CLICK:
        sendTextEventLater("ovAdsClick", text);
        return true;
    case PERMISSION:
        sendPermissionEventLater(text);
        return true;
    default:
        return false;
    }
}

void KXUtils::onJavaAnswer(int code, const std::string& text, int type) {
    // Tested before the type, so this code purges textures whatever type comes with it. Neither
    // this exit nor the named-event one touches the stored answer.
    if (code == PURGE_TEXTURES_CODE) {
        pl::TextureCache::getInstance().removeUnusedTextures();
        return;
    }
    if (type == NAMED_EVENT) {
        dispatchNamedEvent(text);
        return;
    }
    KXUtilsState::Bridge& state = bridge();
    state.currentCode = code;
    state.currentType = type;
    state.currentText = text;
    bool handled = handleActionCallback();
    state.currentText.clear();
    // A handled answer never reaches the callback, even if one is pending.
    if (handled || !state.pending) {
        return;
    }
    // The callback is not run here; code and text are parked in the state and the timer is
    // started. The text comes from the parameter because currentText is already empty.
    state.hasDeferred = true;
    state.deferredCode = code;
    state.deferredText = text;
    KXUtilsTimer::getInstance()->start();
}
