/*
 * Turns requests for banners, interstitials, the offerwall, more-games and ratings into an action
 * code plus one text for the Java side, and reads yes/no answers back as short strings. Positions
 * and sizes go out converted from design to runtime units, and the banner size comes back the
 * other way. The disabled flag, the last banner y and the interstitial counter sit in the shared
 * KXUtilsState. The flag holds back banners, full-screen ads and interstitials, but not hiding,
 * the offerwall, more-games or ratings. KXUtils::start must run before showAds and
 * updateMoreGameData.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsState.h"

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"

namespace {

using namespace KXJavaAction;

// Kept in UserDefault, so the ad-free first press is used up across launches, not once per launch.
const char* const FIRST_PLAY_KEY = "isFirstPlay";

KXUtilsState::Ads& ads() {
    return KXUtilsState::get().ads;
}

// Before `start` the app quits, as a build that forgot to start the framework must not ship.
bool startedOrEnd(const char* operation) {
    if (KXUtilsState::get().utilities.started) {
        return true;
    }
    pl::logPrint(pl::LOG_DEBUG, "KXUtils", "%s: %s", operation, "please call ::start");
    pl::Director::getInstance().end();
    return false;
}

// Negative values are the Java side's placement codes and go unconverted.
int placeX(int x, KXAlignment alignment) {
    return x >= 0 ? KXUtils::design2RuntimeX(x, alignment) : x;
}

// Zero is a real coordinate and is converted, while -1 reaches Java as -1.
int placeY(int y, KXAlignment alignment) {
    return y >= 0 ? KXUtils::design2RuntimeY(y, alignment) : y;
}

// A request made while ads are disabled is dropped, not queued, so enabling ads again does not
// replay it.
void sendUnlessDisabled(int code, const char* text) {
    if (!ads().s_adsDisabled) {
        KXUtils::callaction_void(code, text);
    }
}

std::string ratingText(const char* title, const char* message, const char* button, bool flag) {
    return KXUtilsState::joinFields({title, message, button, KXUtilsState::flagText(flag)}, ',');
}

} // namespace

void KXUtils::showAds(const char* adId, char position, int x, int y, int w, int h,
                      KXAlignment alignment, const pl::Vec2& offset) {
    if (!startedOrEnd("showAds")) {
        return;
    }
    // Recorded before the disabled check, so getAdsLastPosY gives the last requested y even when
    // no banner was sent. The value is the caller's own, not the converted one.
    ads().s_adsLastPosY = y;
    if (ads().s_adsDisabled) {
        return;
    }
    // Only positive sizes are scaled; zero and negative values reach Java unchanged.
    int width = w > 0 ? design2RuntimeW(w) : w;
    int height = h > 0 ? design2RuntimeH(h) : h;
    // The order is position letter, x, y, width, height, ad id, offset x, offset y. Offsets lose
    // their fraction before conversion, so 2.9 is converted as 2. A null id must become "" because
    // %s may not be given a null pointer.
    std::string text = KXUtilsState::formatText(
        "%c,%d,%d,%d,%d,%s,%d,%d", position, placeX(x, alignment), placeY(y, alignment), width,
        height, adId ? adId : "", design2RuntimeW(int(offset.x)), design2RuntimeH(int(offset.y)));
    callaction_void(SHOW_BANNER, text.c_str());
}

// Works with ads disabled too, so a banner already on screen can still be taken down.
void KXUtils::hideAds() {
    callaction_void(HIDE_BANNER, "");
}

int KXUtils::getAdsLastPosY() {
    return ads().s_adsLastPosY;
}

// Only an exact "Y" counts; an empty answer means not visible.
bool KXUtils::isAdsVisible() {
    return callaction_retstr(BANNER_VISIBLE, "") == "Y";
}

bool KXUtils::isAdsReallyVisible() {
    return callaction_retstr(BANNER_ON_SCREEN, "") == "Y";
}

pl::Size KXUtils::getAdsSize(char position) {
    // The text argument is a C string, so the single letter needs its own terminator.
    const char letter[2] = {position, '\0'};
    float width = 0;
    float height = 0;
    parsePositionCString(callaction_retstr(BANNER_SIZE, letter).c_str(), width, height);
    return {runtime2DesignW(int(width)), runtime2DesignH(int(height))};
}

// Changes the flag only. A banner already showing stays until hideAds is called.
void KXUtils::setAdsDisabled(bool disabled) {
    ads().s_adsDisabled = disabled;
}

bool KXUtils::isAdsDisabled() {
    return ads().s_adsDisabled;
}

void KXUtils::prepareAdsFullScreen(const char* text) {
    sendUnlessDisabled(PREPARE_FULL_SCREEN, text);
}

void KXUtils::showAdsFullScreen() {
    sendUnlessDisabled(SHOW_FULL_SCREEN, "");
}

// The location is ignored, so the answer is the same for each one. With ads disabled Java is not
// asked at all.
bool KXUtils::isInterstitialReady(KXChartboostLocation) {
    return !ads().s_adsDisabled && callaction_retstr(INTERSTITIAL_READY, "") == "1";
}

void KXUtils::showChartboost(KXChartboostLocation location) {
    sendUnlessDisabled(SHOW_INTERSTITIAL, std::to_string(location).c_str());
}

// Counts calls and shows on the one that reaches `frequency`: from a counter of 0 with frequency
// 3, calls one and two only count, and call three shows and resets. Either `force` or `always`
// shows at once and also restarts the count. The startup, resume and play-button paths share this
// counter.
void KXUtils::showChartboost(int frequency, bool force, bool always,
                             KXChartboostLocation location) {
    int& counter = ads().interstitialCounter;
    ++counter;
    if (counter == frequency || force || always) {
        showChartboost(location);
        // Reset even when ads are disabled and showChartboost sent nothing.
        counter = 0;
    }
}

// A skipped launch returns before the counter, so it does not bring the next interstitial closer.
// The first-run test relies on flags that KXUtils::start updates, so start should come first.
void KXUtils::showChartboostOnAppStartup(bool skip, bool force, bool always, int frequency) {
    if (isFirstRunAfterInstall() || skip) {
        return;
    }
    showChartboost(frequency, force, always, 1);
}

void KXUtils::showChartboostOnAppResume(bool force, bool always, int frequency) {
    showChartboost(frequency, force, always, 2);
}

void KXUtils::showChartboostOnPlayButton(bool, bool force, bool always, int frequency) {
    // A press within three seconds of the last accepted one ends here, touching neither the
    // first-play flag nor the counter.
    if (!canClick("playClick", 3000)) {
        return;
    }
    auto& store = pl::UserDefault::getInstance();
    // A missing key reads as true, so the first accepted press stores false and returns without an
    // ad and without counting. Later presses go on to the counter.
    if (store.getBoolForKey(FIRST_PLAY_KEY, true)) {
        store.setBoolForKey(FIRST_PLAY_KEY, false);
        store.flush();
        return;
    }
    showChartboost(frequency, force, always, 1);
}

void KXUtils::showOrvaneCrossInterstitial() {
    callaction_void(CROSS_INTERSTITIAL, "");
}

void KXUtils::setChartboostParentControlEnabled() {
    callaction_void(PARENT_CONTROL, "");
}

void KXUtils::showOfferwall() {
    callaction_void(SHOW_OFFERWALL, "");
}

bool KXUtils::isOfferwallReady() {
    return callaction_retstr(OFFERWALL_READY, "") == "1";
}

void KXUtils::checkOfferwallRewardOnStartup() {
    callaction_void(OFFERWALL_REWARD, "");
}

void KXUtils::showMoreGameButton(int x, int y, int w, int h, const char* image1, const char* image2,
                                 KXAlignment alignment, char position) {
    // The numbers and the position letter are formatted first and then joined as one field, so
    // Java gets x, y, w, h, position, image1, image2.
    std::string head =
        KXUtilsState::formatText("%d,%d,%d,%d,%c", placeX(x, alignment), placeY(y, alignment),
                                 design2RuntimeW(w), design2RuntimeH(h), position);
    callaction_void(SHOW_MORE_GAME_BUTTON,
                    KXUtilsState::joinFields({head.c_str(), image1, image2}, ',').c_str());
}

void KXUtils::hideMoreGameButton() {
    callaction_void(HIDE_MORE_GAME_BUTTON, "");
}

void KXUtils::setMoreGameFolder(const char* folder) {
    callaction_void(MORE_GAME_FOLDER, folder);
}

void KXUtils::updateMoreGameData(const char* folder, bool flag, const char* appId) {
    // The copy turns a null id into "", so that it can be compared. The message does not stop the
    // request: if the framework is started, the data is still sent.
    std::string id = appId ? appId : "";
    if (id.empty() || id == "debug_appid") {
        showMessage("ERROR", "please set APPID");
    }
    if (!startedOrEnd("updateMoreGameData")) {
        return;
    }
    callaction_void(
        UPDATE_MORE_GAME_DATA,
        KXUtilsState::joinFields({folder, KXUtilsState::flagText(flag), appId}, ',').c_str());
}

void KXUtils::showMoreGameDialog(const char* first, const char* second) {
    callaction_void(MORE_GAME_DIALOG, KXUtilsState::joinFields({first, second}, ',').c_str());
}

void KXUtils::setMoreGameDialogClickCallbackEnabled(bool enabled) {
    callaction_void(MORE_GAME_DIALOG_CLICKS, KXUtilsState::flagText(enabled));
}

void KXUtils::setMoreGameEventCallbackEnabled() {
    callaction_void(MORE_GAME_EVENTS, "");
}

bool KXUtils::isMoreGameEnabled() {
    // Only "0" means off, so an empty answer counts as enabled, unlike the other yes/no queries
    // here, where it means no.
    return callaction_retstr(MORE_GAME_ENABLED, "") != "0";
}

void KXUtils::checkRatingOnStartup(const char* title, const char* message, const char* button,
                                   bool flag) {
    callaction_void(CHECK_RATING, ratingText(title, message, button, flag).c_str());
}

void KXUtils::firstTimeRating(const char* title, const char* message, const char* button) {
    checkRatingOnStartup(title, message, button, false);
}

void KXUtils::promptForRating(const char* title, const char* message, const char* button,
                              bool flag) {
    callaction_void(PROMPT_RATING, ratingText(title, message, button, flag).c_str());
    // Counts prompts requested, not ratings given, since callaction_void brings no answer back.
    umengEvent0("initiativeRate");
}

void KXUtils::setRateClickCallbackEnabled(bool enabled) {
    callaction_void(RATE_CLICKS, KXUtilsState::flagText(enabled));
}
