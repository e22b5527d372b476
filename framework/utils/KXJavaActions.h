#pragma once

// The action codes of the app's Java side: what the game asks through `KXUtils::callaction_void`,
// `callaction_void_callback` and `callaction_retstr`, and how the Java side's answers are typed.
// The one list for the bridge services, the game and the tests.
namespace KXJavaAction {
enum : int {
    OPEN_URL = 1,
    SEND_EMAIL = 2,
    MESSAGE_YES_NO = 3,
    ALBUM_FOLDER = 5,
    MESSAGE = 7,
    SHARE_PHOTO = 8,
    SHOW_BANNER = 12,
    HIDE_BANNER = 13,
    WELCOME_SHOWN = 14,
    // The back key on the welcome scene and the menu key on a toolbar.
    BACK_KEY = 16,
    ADD_TO_ALBUM = 17,
    FEEDBACK_TEXT = 18,
    SHOW_MORE_GAME_BUTTON = 19,
    HIDE_MORE_GAME_BUTTON = 20,
    UPDATE_MORE_GAME_DATA = 21,
    CHECK_RATING = 22,
    PROMPT_RATING = 23,
    MORE_GAME_FOLDER = 24,
    MORE_GAME_DIALOG = 25,
    MESSAGE_3_BUTTONS = 27,
    LIST_FOLDER = 28,
    AWARD_DIALOG = 29,
    CAMERA = 30,
    SHOW_INTERSTITIAL = 31,
    BACK_PRESSED = 32,
    DEVICE_TYPE = 33,
    ALBUM_DONE = 34,
    BANNER_VISIBLE = 36,
    TEMPORARY_FOLDER = 40,
    PREPARE_FULL_SCREEN = 41,
    SHOW_FULL_SCREEN = 42,
    ANALYTICS = 43,
    START_RECORD = 45,
    STOP_RECORD = 46,
    START_PLAY_LAST = 47,
    STOP_PLAYING = 48,
    CLEAR_NOTIFICATIONS = 49,
    ADD_NOTIFICATION = 50,
    BANNER_ON_SCREEN = 57,
    PARENT_DIALOG = 63,
    NETWORK = 64,
    STORE_NAME = 78,
    MORE_GAME_ENABLED = 79,
    UPTIME = 80,
    MORE_GAME_DIALOG_CLICKS = 83,
    RATE_CLICKS = 86,
    MORE_GAME_EVENTS = 89,
    PLAY_VIDEO = 90,
    SHOW_OFFERWALL = 92,
    OFFERWALL_READY = 93,
    OFFERWALL_REWARD = 96,
    PARENT_CONTROL = 97,
    BANNER_SIZE = 102,
    WIFI = 104,
    OS_NAME = 106,
    DEVICE_STYLE = 107,
    VERIFICATION_DIALOG = 108,
    LOCALIZED_STRING = 114,
    SIGN_IN_SHOW = 115,
    SIGN_IN_HIDE = 116,
    VIBRATE = 117,
    INTERSTITIAL_READY = 118,
    CHANNEL = 126,
    IMPACT_FEEDBACK = 133,
    CROSS_INTERSTITIAL = 135,
    NATIVE_VERSION = 136,
    HAS_PERMISSION = 6000,
    REQUEST_PERMISSION = 6001,
};
} // namespace KXJavaAction

// The Java side's answers to the native entry (code, text, type).
namespace KXJavaAnswer {
// An answer of this code only purges unused textures (the low-memory warning), whatever its type.
constexpr int PURGE_TEXTURES_CODE = 15;
// The code of the contest dialog's answer.
constexpr int CONTEST_CODE = 115;

// Answer types.
enum : int {
    END_APP = 16,
    NAMED_EVENT = 56,
    MORE_GAME_SHOW = 68,
    MORE_GAME_CLOSE = 69,
    MORE_GAME_SELECTED = 70,
    RESUME_SOUND = 76,
    OFFERWALL = 91,
    PAUSE_SOUND = 94,
    RESUME_SOUND_TOO = 95,
    INTERSTITIAL_STARTED = 119,
    INTERSTITIAL_CLOSED = 120,
    INTERSTITIAL_FAILED = 121,
    ADS_CLICK = 122,
    PERMISSION = 6002,
};
} // namespace KXJavaAnswer
