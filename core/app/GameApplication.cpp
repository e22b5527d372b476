/*
 * Sets the game up at launch and handles its moves to and from the background. Launch opens the
 * view if there is none, derives the screen scales, picks the language's resource folder and only
 * then creates the first scene; the helper services, the session timer and the shared sounds
 * follow. Going to the background stores a time stamp, and coming back compares it with the clock
 * to decide whether the session work runs again.
 */
#include "core/app/GameApplication.h"

#include "core/app/Splash.h"
#include "core/flow/Common.h"
#include "core/flow/GameGlobals.h"
#include "framework/utils/KXUtils.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "tables/ConfigLanguageSetting.h"

#include <cstring>
#include <iterator>

int DEBUG_NO_ADS = 0;

namespace {

// The variable exists for its initialiser, which registers the reset as static initialisation
// runs, so that a process reset puts the switch back to 0.
const bool debugSwitchReset =
    pl::ProcessReset::add(pl::ProcessReset::GAME, "debug switches", [] { DEBUG_NO_ADS = 0; });

const char* const VIEW_TITLE = "Orvane Game";
const pl::Size DESIGN_SIZE(1363, 768);
constexpr int CHINESE = 1;
constexpr int NATIVE_VERSION = 2;
// An absence shorter than this does not resume the session.
constexpr std::int64_t SESSION_RESUME_MS = 30000;

// Resource folders of the languages 1 to 12; English (0) and any other language add none.
const char* const LANGUAGE_FOLDERS[] = {"zh-cn/", "fr-fr/", "it-it/", "de-de/", "es-es/", "nl-nl/",
                                        "ru-ru/", "ko-kr/", "ja-jp/", "hu-hu/", "pt-pt/", "ar-sa/"};

bool isStore(const char* name) {
    return KXUtils::getPlatformStoreName() == name;
}

void playMoreGameEventSound(const char* what) {
    // The event may carry no text, and strcmp must not be given null. A text other than the three
    // below plays nothing.
    if (what == nullptr) {
        return;
    }
    if (std::strcmp(what, "show") == 0) {
        Common::sound.play("Common:popup");
    } else if (std::strcmp(what, "close") == 0) {
        Common::sound.play("Common:close");
    } else if (std::strcmp(what, "selected") == 0) {
        Common::sound.play("Common:button");
    }
}

} // namespace

pl::ContextAttributes GameApplication::contextAttributes() const {
    return pl::ContextAttributes{8, 8, 8, 8, 24, 8};
}

bool GameApplication::launch() {
    auto& director = pl::Director::getInstance();
    if (!director.hasView() && !director.openView(VIEW_TITLE)) {
        return false;
    }
    director.setProjection(pl::Director::Projection::TwoD);
    director.setDesignResolutionSize(DESIGN_SIZE);
    pl::Size visible = director.getVisibleSize();
    // The ratio of the visible size to the design size, per axis: a visible width of 1500 gives
    // 1500 / 1363, about 1.1.
    TO_SCALE_WIDTH = visible.width / DESIGN_SIZE.width;
    TO_SCALE_HEIGHT = visible.height / DESIGN_SIZE.height;
    // Comes before the splash and the shared sounds are created, so that their files are looked up
    // with the language's folder in place.
    setLanguageFolder();
    // Ads start enabled; the debug switch and the store check further down can turn them off.
    KXUtils::setAdsDisabled(false);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0f / 60);
    director.runWithScene(Splash::createScene());
    KXUtils::start(GAME_PACKAGE_IDENTIFIER);
    KXUtils::randomize();
    sessionTimer.sessionStart();
    Common::loadCommonEffect();
    if (DEBUG_NO_ADS != 0) {
        KXUtils::setAdsDisabled(true);
    }
    if (isStore("Tessaro_InTouch")) {
        KXUtils::setAdsDisabled(true);
    }
    KXUtils::setOrvaneNativeAndroidVersion(NATIVE_VERSION);
    KXUtils::setMoreGameEventCallbackEnabled();
    listenToMoreGameEvents();
    pl::logPrint(pl::LOG_DEBUG, "KXUtils", "%s: %s", __func__, "-- APP TARGET Google --");
    return true;
}

void GameApplication::setLanguageFolder() {
    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    language->setCurLanguage(CHINESE);
    int index = language->getCurLanguage();
    // Folder 0 belongs to language 1, hence the - 1: language 1 gives "zh-cn/" and 12 gives
    // "ar-sa/". The check keeps 0 and anything above 12 from reading outside the table.
    if (index >= 1 && index <= int(std::size(LANGUAGE_FOLDERS))) {
        pl::FileUtils::getInstance().addSearchPath(LANGUAGE_FOLDERS[index - 1], true);
    }
}

void GameApplication::listenToMoreGameEvents() {
    pl::Director::getInstance().getEventDispatcher()->addCustomEventListener(
        "ovMoreGameEvent", [](pl::EventCustom* event) {
            // The event's user data has to be a C string or null. The handler captures nothing, so
            // it does not depend on this object.
            playMoreGameEventSound(static_cast<const char*>(event->getUserData()));
        });
}

void GameApplication::enterBackground() {
    pl::Director::getInstance().stopAnimation();
    KXUtils::pauseSound3x();
    // Read again by enterForeground to work out how long the app was away.
    backgroundTime = KXUtils::millisecond();
}

void GameApplication::enterForeground() {
    pl::Director::getInstance().startAnimation();
    KXUtils::resumeSound();
    std::int64_t away = KXUtils::millisecond() - backgroundTime;
    bool resumed = false;
    // An absence of 29999 ms leaves the session alone, while 30000 ms resumes it. On the "YunOS"
    // store resumed stays false however long the absence was.
    if (away < SESSION_RESUME_MS) {
        pl::logPrint(pl::LOG_DEBUG, "KXUtils", "%s: %s %d", __func__,
                     "session resume less than:", int(SESSION_RESUME_MS));
    } else if (!isStore("YunOS")) {
        sessionTimer.sessionResume();
        resumed = true;
    }
    KXUtils::onAppResume(resumed);
}

extern "C" void createApplication() {
    pl::logPrint(pl::LOG_DEBUG, "main", "%s", "createApplication: the game application starts");
    new GameApplication();
}
