/*
 * Carries device questions and requests to the Java side. A request packs its arguments into one
 * string, often with '|' between the fields, and sends it with an action code, plus a callback
 * where the caller wants an answer later. Direct answers return as strings and are compared, read
 * as numbers or passed on. A few, such as the device type and the store name, are kept in the
 * shared KXUtilsState, while some questions have a constant answer here and never reach Java.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsState.h"

#include "platform/base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {

using namespace KXJavaAction;

// The album page opened when openGumdrop gets no address; a setting of the app.
const char* const DEFAULT_ALBUM_ADDRESS = "https://apps.example.com/album";

KXUtilsState::Device& device() {
    return KXUtilsState::get().device;
}

bool answeredYes(int code, const char* text = "") {
    // Only the exact text "Y" means yes; an empty answer or "YES" counts as no.
    return KXUtils::callaction_retstr(code, text) == "Y";
}

// Asked again while the cache is empty; kept once the Java side names something.
const std::string& keptAnswer(std::string& cache, int code) {
    if (cache.empty()) {
        cache = KXUtils::callaction_retstr(code, "");
    }
    return cache;
}

// Worked out on the first call and kept, even from a device type still unknown then.
bool keptFact(int& cache, bool (*test)(const std::string& type)) {
    // Below zero means not tested yet, so the field has to start negative; 0 and 1 are final. If
    // the type is still empty on the first call, isIPhone5 stores 0 and stays false from then on.
    if (cache < 0) {
        cache = test(KXUtils::getDeviceType()) ? 1 : 0;
    }
    return cache == 1;
}

// Compares whole names, so "iPhone" does not match "iPhone5", and an empty type matches none of
// the lists used here.
bool isOneOf(const std::string& type, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (type == name) {
            return true;
        }
    }
    return false;
}

std::string rectangleText(const pl::Rect& rect) {
    // Each value loses its fraction before it is converted: an x of 10.7 goes into design2RuntimeX
    // as 10. The order is x, y, width, height.
    return KXUtilsState::formatText("%d,%d,%d,%d", KXUtils::design2RuntimeX(int(rect.origin.x), 1),
                                    KXUtils::design2RuntimeY(int(rect.origin.y), 1),
                                    KXUtils::design2RuntimeW(int(rect.size.width)),
                                    KXUtils::design2RuntimeH(int(rect.size.height)));
}

std::string titled(const char* title, const char* message) {
    // A null title drops its field, while an empty one keeps it: message "B" gives "B" with a null
    // title, "|B" with an empty title and "A|B" with the title "A".
    return title ? KXUtilsState::joinFields({title, message}, '|')
                 : KXUtilsState::joinFields({message}, '|');
}

} // namespace

std::string KXUtilsState::formatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // The first vsnprintf uses up its argument list, so the second needs a copy made beforehand.
    va_copy(again, arguments);
    // With no buffer, vsnprintf only reports the length needed, without the terminator; it is
    // negative when formatting fails.
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // One byte more for the terminator, which the resize below cuts off again: "%d" with 42
    // measures 2, allocates 3 and ends at 2. A failed measurement leaves a one-byte buffer and so
    // an empty result.
    std::string text(length > 0 ? std::size_t(length) + 1 : 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(text.size() - 1);
    return text;
}

std::string KXUtilsState::joinFields(std::initializer_list<const char*> fields, char separator) {
    std::string text;
    bool first = true;
    for (const char* field : fields) {
        // Uses a flag rather than text.empty(), because the first field may itself be empty and
        // still needs a separator after it.
        if (!first) {
            text += separator;
        }
        first = false;
        // A null field keeps its place, so later fields do not move up: "a", null, "c" become
        // "a||c".
        text += field ? field : "";
    }
    return text;
}

void KXUtils::showMessage(const char* message) {
    // No answer is awaited here, hence the id of -1 and the null callback.
    callaction_void_callback(MESSAGE, -1, message, nullptr);
}

void KXUtils::showMessage(const char* title, const char* message) {
    // The temporary string lives until the end of the whole statement, so the pointer from c_str()
    // stays valid during the call.
    callaction_void_callback(MESSAGE, -1, titled(title, message).c_str(), nullptr);
}

void KXUtils::showMessageYesNo(const char* message, int id, KXActionCallback callback) {
    callaction_void_callback(MESSAGE_YES_NO, id, message, std::move(callback));
}

void KXUtils::showMessageYesNo(const char* title, const char* message, int id,
                               KXActionCallback callback) {
    callaction_void_callback(MESSAGE_YES_NO, id, titled(title, message).c_str(),
                             std::move(callback));
}

void KXUtils::showMessage3Button(const char* text, int id, KXActionCallback callback) {
    // The text goes out unchanged; the overload below is the one that builds it from separate
    // parts.
    callaction_void_callback(MESSAGE_3_BUTTONS, id, text, std::move(callback));
}

void KXUtils::showMessage3Button(const char* title, const char* message, const char* button1,
                                 const char* button2, const char* button3, int id,
                                 KXActionCallback callback) {
    // Title, message and first button keep their places even when null. A null second or third
    // button adds neither text nor separator, so "T", "M", "A", "B" and null give "T|M|A|B".
    std::string text = KXUtilsState::joinFields({title, message, button1}, '|');
    for (const char* button : {button2, button3}) {
        if (button) {
            text += '|';
            text += button;
        }
    }
    callaction_void_callback(MESSAGE_3_BUTTONS, id, text.c_str(), std::move(callback));
}

void KXUtils::showARCamera(int id, const char* name, bool a, bool b, bool c, bool d,
                           KXActionCallback callback, bool e, const char* extra) {
    // The order sent differs from the parameter order only in that e follows d directly; extra is
    // last and becomes an empty field when null.
    std::string text = KXUtilsState::joinFields(
        {name, KXUtilsState::flagText(a), KXUtilsState::flagText(b), KXUtilsState::flagText(c),
         KXUtilsState::flagText(d), KXUtilsState::flagText(e), extra},
        '|');
    callaction_void_callback(CAMERA, id, text.c_str(), std::move(callback));
}

void KXUtils::selectPhotoFromDeviceAlbum(int id, KXActionCallback callback, bool flag) {
    // Goes through the camera action with an empty name; the last field tells the requests apart.
    // The comma keeps the word and its flag together within that one '|' field.
    std::string extra = std::string("OPEN_ALBUM,") + KXUtilsState::flagText(flag);
    showARCamera(id, "", false, false, false, false, std::move(callback), false, extra.c_str());
}

void KXUtils::selectPhotoFromDeviceCamera(int id, KXActionCallback callback, bool flag) {
    std::string extra = std::string("OPEN_CAMERA,") + KXUtilsState::flagText(flag);
    showARCamera(id, "", false, false, false, false, std::move(callback), false, extra.c_str());
}

void KXUtils::sharePhoto(const char* path, const char* text, const char* appId) {
    // The app id travels first although it is the last parameter; when null it leaves an empty
    // first field.
    callaction_void(SHARE_PHOTO, KXUtilsState::joinFields({appId, path, text}, '|').c_str());
}

void KXUtils::facebookUploadPhoto(const char* path, const char* text, const char* appId) {
    sharePhoto(path, text, appId);
}

void KXUtils::richSharePhoto(const char* path, const char* text, const char*, const char*) {
    // The two unnamed parameters are not used, and the null app id gives "|path|text".
    sharePhoto(path, text, nullptr);
}

void KXUtils::sendEMail(const char* to, const char* subject, const char* body,
                        const char* attachment) {
    // Four fields are sent in any case: without an attachment the text ends in '|'.
    callaction_void(SEND_EMAIL,
                    KXUtilsState::joinFields({to, subject, body, attachment}, '|').c_str());
}

void KXUtils::openURL(const char* address) {
    callaction_void(OPEN_URL, address);
}

void KXUtils::openGumdrop(const char* address) {
    // Only null selects the default; an empty address is passed on as it is.
    openURL(address ? address : DEFAULT_ALBUM_ADDRESS);
}

void KXUtils::playVideo(const char* file, KXActionCallback callback, const char* extra,
                        const pl::Rect& first, const pl::Rect& second) {
    // Gives the form "file|extra|x,y,w,h|x,y,w,h": commas inside a rectangle, bars between the
    // fields.
    std::string text = KXUtilsState::joinFields(
        {file, extra, rectangleText(first).c_str(), rectangleText(second).c_str()}, '|');
    callaction_void_callback(PLAY_VIDEO, 0, text.c_str(), std::move(callback));
}

void KXUtils::talkingStartRecord(float a, float b, float c, bool flag, float d, int id,
                                 KXActionCallback callback) {
    // Numbers carry six decimals: 0.5, 1, 2, true, 3 become
    // "0.500000,1.000000,2.000000,1,3.000000".
    std::string text = KXUtilsState::formatText("%f,%f,%f,%c,%f", double(a), double(b), double(c),
                                                flag ? '1' : '0', double(d));
    callaction_void_callback(START_RECORD, id, text.c_str(), std::move(callback));
}

void KXUtils::talkingStopRecord() {
    callaction_void(STOP_RECORD, "");
}

void KXUtils::talkingStartPlayLast(float value, int id, KXActionCallback callback) {
    callaction_void_callback(START_PLAY_LAST, id, std::to_string(value).c_str(),
                             std::move(callback));
}

void KXUtils::talkingStopPlaying(bool flag) {
    callaction_void(STOP_PLAYING, KXUtilsState::flagText(flag));
}

void KXUtils::clearAllLocalNotifications() {
    callaction_void(CLEAR_NOTIFICATIONS, "");
}

void KXUtils::addLocalNotification(const char* text, float seconds, bool flag, const char* extra) {
    // The seconds are written with six decimals, 5 as "5.000000".
    std::string packed = KXUtilsState::joinFields(
        {text, std::to_string(seconds).c_str(), KXUtilsState::flagText(flag), extra}, '|');
    callaction_void(ADD_NOTIFICATION, packed.c_str());
}

bool KXUtils::hasAndroidPermission(const std::vector<AndroidPermission>& permissions) {
    // One answer covers the whole list; to learn about a single permission, ask for it alone.
    return answeredYes(HAS_PERMISSION, permission2Str(permissions).c_str());
}

bool KXUtils::hasAndroidPermission(AndroidPermission permission) {
    return hasAndroidPermission(std::vector<AndroidPermission>{permission});
}

void KXUtils::requestAndroidPermission(const std::vector<AndroidPermission>& permissions) {
    // Replaces the list of any earlier request, and does so before the call, so it is in place
    // even if the answer comes at once.
    KXUtilsState::get().bridge.permissionListCache = permissions;
    std::string text = permission2Str(permissions);
    callaction_void(REQUEST_PERMISSION, text.c_str());
    pl::logPrint(pl::LOG_DEBUG, "KXUtils", "KXUtils Request Android Permission : %s.",
                 text.c_str());
}

void KXUtils::requestAndroidPermission(AndroidPermission permission) {
    requestAndroidPermission(std::vector<AndroidPermission>{permission});
}

std::vector<AndroidPermission> KXUtils::str2Permission(const std::string& text) {
    std::vector<AndroidPermission> permissions;
    std::size_t begin = 0;
    // The step moves begin past the comma before it searches again. For "3,7" the loop takes "3"
    // and sets begin to 2; the "7" is left for the code after the loop.
    for (std::size_t comma = text.find(','); comma != std::string::npos;
         begin = comma + 1, comma = text.find(',', begin)) {
        permissions.push_back(KXUtilsState::leadingInt(text.substr(begin, comma - begin).c_str()));
    }
    // A trailing comma adds no entry: "3," gives one permission, and an empty text gives none.
    if (begin < text.size()) {
        permissions.push_back(KXUtilsState::leadingInt(text.substr(begin).c_str()));
    }
    return permissions;
}

void KXUtils::showAwardDialog(const char* first, const char* second) {
    callaction_void(AWARD_DIALOG, KXUtilsState::joinFields({first, second}, '|').c_str());
}

void KXUtils::showForParentDialog(const char* first, const char* second) {
    callaction_void(PARENT_DIALOG, KXUtilsState::joinFields({first, second}, '|').c_str());
}

void KXUtils::showVerificationDialog(int value) {
    callaction_void(VERIFICATION_DIALOG, std::to_string(value).c_str());
}

void KXUtils::playVibrateEffect() {
    callaction_void(VIBRATE, "");
}

void KXUtils::playUIImpactFeedback(int style) {
    callaction_void(IMPACT_FEEDBACK, std::to_string(style).c_str());
}

void KXUtils::umengEventList(const char* event, std::initializer_list<const char*> arguments) {
    std::string text = event ? event : "";
    for (const char* argument : arguments) {
        if (!argument) {
            // A null ends the list instead of being skipped: "a", null, "b" after the event "e"
            // send "e,a".
            break;
        }
        text += ',';
        text += argument;
    }
    callaction_void(ANALYTICS, text.c_str());
}

void KXUtils::umengEvent0(const char* event) {
    umengEventList(event, {});
}

void KXUtils::umengEvent1(const char* event, const char* argument) {
    // With a null argument this sends the same text as umengEvent0.
    umengEventList(event, {argument});
}

std::string KXUtils::getDeviceType() {
    return keptAnswer(device().s_deviceType, DEVICE_TYPE);
}

bool KXUtils::isIPhone5() {
    // keptFact takes a plain function pointer, so the lambda must not capture anything.
    return keptFact(device().s_isIPhone5,
                    [](const std::string& type) { return type == "iPhone5"; });
}

bool KXUtils::isSmallScreen() {
    // Tests the prefix, so "iPhone" and "iPhone5" both count. The result is not stored, so it
    // follows the device type once that becomes known.
    return startWith(getDeviceType(), "iPhone");
}

bool KXUtils::isLowPerformanceDevice() {
    return keptFact(device().s_isLowPerformanceDevice, [](const std::string& type) {
        // "iPhone" has to match in full, whereas "Android" may be followed by anything.
        return type == "iPhone" || startWith(type, "Android");
    });
}

bool KXUtils::isIosLowPerformanceDevice() {
    // Kept after the first call, unlike the two wider tests below, which look at the type each
    // time.
    return keptFact(device().iosLowPerformance, [](const std::string& type) {
        return isOneOf(type, {"iPad1", "iPhone"});
    });
}

bool KXUtils::isIosLowPerformanceDeviceIPad2() {
    return isOneOf(getDeviceType(), {"iPhone", "iPad1", "iPad2"});
}

bool KXUtils::isIosLowPerformanceDeviceIPad2Mini1() {
    return isOneOf(getDeviceType(), {"iPhone", "iPad1", "iPad2", "iPadMini1"});
}

int KXUtils::getDeviceOSVersion() {
    // The same on every device, so a check against a minimum version above 0 does not pass.
    return 0;
}

std::string KXUtils::getDeviceOSFullname() {
    return callaction_retstr(OS_NAME, "");
}

std::string KXUtils::getMeridianStyleDeviceType() {
    return callaction_retstr(DEVICE_STYLE, "");
}

std::string KXUtils::getDeviceOrientation() {
    return "0";
}

std::string KXUtils::getStatusBarOrientation() {
    return "0";
}

bool KXUtils::isIosRetina() {
    return true;
}

int KXUtils::getIOSDisplayScaleTimes() {
    return 1;
}

std::string KXUtils::getSystemLanguage() {
    // Constant, while getLocalizedString leaves its lookup to the Java side and does not consult
    // this value.
    return "EN";
}

std::string KXUtils::getLocalizedString(const std::string& key) {
    return callaction_retstr(LOCALIZED_STRING, key.c_str());
}

std::string KXUtils::getPlatformStoreName() {
    // An empty answer is not final: the next call asks again, as with the device type.
    return keptAnswer(device().storeName, STORE_NAME);
}

std::string KXUtils::getOrvaneChannel() {
    return keptAnswer(device().channelName, CHANNEL);
}

int KXUtils::getSystemUptime() {
    // Asked anew on each call, because the value changes while the app runs.
    return KXUtilsState::leadingInt(callaction_retstr(UPTIME, "").c_str());
}

bool KXUtils::isNetworkAvailable() {
    // Not kept, since the connection can come and go between calls.
    return answeredYes(NETWORK);
}

bool KXUtils::isWifiNetworkAvailable() {
    return answeredYes(WIFI);
}

std::string KXUtils::getTemporaryFolderPath() {
    // Passed on as received; a caller that appends a name must see to the '/' itself, as
    // saveLastScreenShot does.
    return callaction_retstr(TEMPORARY_FOLDER, "");
}

bool KXUtils::backPressed() {
    // Here yes is a text beginning with "1", not the "Y" that answeredYes looks for.
    return startWith(callaction_retstr(BACK_PRESSED, ""), "1");
}
