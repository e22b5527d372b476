/*
 * Checks the exact messages that KXUtils calls send to Java. A table pairs each call with the
 * messages it must cause, and one parameterised test runs every row against an in-process Java
 * side and a real JVM. For each row the test sets the frame size, starts KXUtils, throws away the
 * calls recorded so far, makes the call and compares what was recorded. Several arguments travel
 * as one text, joined by bars or commas depending on the action, so the position of a field
 * carries its meaning.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"

#include "platform/engine/Director.h"
#include "tests/framework/utils/KXUtilsJavaSides.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using pl::JavaCall;

// A message with no answer and no request id. Flags become 1 or 0 and floats get six decimals, so
// a notification after 60 that does not repeat reads "hi|60.000000|0|". A null usually leaves an
// empty field, as in "|||" for an e-mail of four nulls, so later fields keep their place.
// Analytics differ: the list ends at the first null, and "e", "a", "b", null, "c" gives "e,a,b".
JavaCall sent(int code, const std::string& text) {
    return {"cpp_actionvoid", code, std::nullopt, text};
}
// A message whose answer is matched by the request id, normally the number the caller passed in.
// Plain messages take no callback and use -1, and the video row expects 0. Null titles are treated
// in two ways: showMessage drops the field and sends "M", while the three-button box keeps it
// empty and sends "|M|A|B". A null second button is left out altogether, so "C" follows "A"
// directly.
JavaCall requested(int code, int id, const std::string& text) {
    return {"cpp_actionvoid_callback", code, id, text};
}
// A question that Java answers at once with a string. The rows ignore the answer and check the
// question only. Not every argument is passed on: isInterstitialReady(1) sends an empty text.
JavaCall asked(int code, const std::string& text) {
    return {"cpp_action_retstring", code, std::nullopt, text};
}

// Fills the callback parameter where a row needs one; what an answer does is not tested here.
void ignore(int, const char*) {}

struct OutgoingCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits, as googletest requires.
    const char* name;
    // Stored as a function so that the call happens inside the test, after KXUtils has started,
    // and not while the table is being built.
    std::function<void()> call;
    // Every message in the order sent, since some calls cause two: promptForRating also reports an
    // analytics event, and the id "debug_appid" brings up an error message before the data goes
    // out. Sizes and positions are expected in pixels, so a banner width of 100 becomes 200. The
    // values -2 and -1 are codes rather than lengths and must arrive unchanged.
    std::vector<JavaCall> expected;
};

// Lets googletest print the row's name instead of its raw bytes. It is found through the
// argument's type, so it has to stay in the same namespace as the struct.
void PrintTo(const OutgoingCase& row, std::ostream* out) {
    *out << row.name;
}

// Run after `start`, with design units twice as large in pixels.
const std::vector<OutgoingCase> OUTGOING_CASES = {
    // The bridge itself.
    {"VoidNullText",
     [] { KXUtils::callaction_void(KXJavaAction::WELCOME_SHOWN, nullptr); },
     {sent(KXJavaAction::WELCOME_SHOWN, "")}},
    {"RetstrNullText",
     [] { KXUtils::callaction_retstr(KXJavaAction::FEEDBACK_TEXT, nullptr); },
     {asked(KXJavaAction::FEEDBACK_TEXT, "")}},
    // General utilities.
    {"NativeVersion",
     [] { KXUtils::setOrvaneNativeAndroidVersion(3); },
     {asked(KXJavaAction::NATIVE_VERSION, "3")}},
    {"FolderListing",
     [] {
         // The call needs a vector to fill, but the row looks only at the question: folder and
         // extension joined by a bar, with the last argument not sent.
         std::vector<std::string> out;
         KXUtils::getFolderFiles("pen", out, ".png", 0);
     },
     {asked(KXJavaAction::LIST_FOLDER, "pen|.png")}},
    // Device services: message boxes.
    {"Message",
     [] { KXUtils::showMessage("hello"); },
     {requested(KXJavaAction::MESSAGE, -1, "hello")}},
    {"MessageTitled",
     [] { KXUtils::showMessage("T", "M"); },
     {requested(KXJavaAction::MESSAGE, -1, "T|M")}},
    {"MessageNullTitle",
     [] { KXUtils::showMessage(nullptr, "M"); },
     {requested(KXJavaAction::MESSAGE, -1, "M")}},
    {"YesNo",
     [] { KXUtils::showMessageYesNo("Q?", 100, ignore); },
     {requested(KXJavaAction::MESSAGE_YES_NO, 100, "Q?")}},
    {"YesNoTitled",
     [] { KXUtils::showMessageYesNo("T", "Q?", 101, ignore); },
     {requested(KXJavaAction::MESSAGE_YES_NO, 101, "T|Q?")}},
    {"ThreeButtonsRaw",
     [] { KXUtils::showMessage3Button("a|b", 5, ignore); },
     {requested(KXJavaAction::MESSAGE_3_BUTTONS, 5, "a|b")}},
    {"ThreeButtonsNullTitleAndThird",
     [] { KXUtils::showMessage3Button(nullptr, "M", "A", "B", nullptr, 6, ignore); },
     {requested(KXJavaAction::MESSAGE_3_BUTTONS, 6, "|M|A|B")}},
    {"ThreeButtonsNullSecond",
     [] { KXUtils::showMessage3Button("T", "M", "A", nullptr, "C", 6, ignore); },
     {requested(KXJavaAction::MESSAGE_3_BUTTONS, 6, "T|M|A|C")}},
    // Photos, sharing, e-mail, addresses.
    {"Camera",
     [] { KXUtils::showARCamera(4, "n", true, false, true, false, ignore, true, nullptr); },
     {requested(KXJavaAction::CAMERA, 4, "n|1|0|1|0|1|")}},
    {"Album",
     [] { KXUtils::selectPhotoFromDeviceAlbum(7, ignore, true); },
     {requested(KXJavaAction::CAMERA, 7, "|0|0|0|0|0|OPEN_ALBUM,1")}},
    {"PhotoCamera",
     [] { KXUtils::selectPhotoFromDeviceCamera(8, ignore, false); },
     {requested(KXJavaAction::CAMERA, 8, "|0|0|0|0|0|OPEN_CAMERA,0")}},
    {"Share",
     [] { KXUtils::sharePhoto("p.png", "hi", nullptr); },
     {sent(KXJavaAction::SHARE_PHOTO, "|p.png|hi")}},
    {"Upload",
     [] { KXUtils::facebookUploadPhoto("p", "t", "app"); },
     {sent(KXJavaAction::SHARE_PHOTO, "app|p|t")}},
    {"RichShare",
     [] { KXUtils::richSharePhoto("p", "t", "x", "y"); },
     {sent(KXJavaAction::SHARE_PHOTO, "|p|t")}},
    {"EMailAllNull",
     [] { KXUtils::sendEMail(nullptr, nullptr, nullptr, nullptr); },
     {sent(KXJavaAction::SEND_EMAIL, "|||")}},
    {"EMail",
     [] { KXUtils::sendEMail("a", "s", "b", "f"); },
     {sent(KXJavaAction::SEND_EMAIL, "a|s|b|f")}},
    {"Url",
     [] { KXUtils::openURL("http://x.org"); },
     {sent(KXJavaAction::OPEN_URL, "http://x.org")}},
    {"Gumdrop",
     [] { KXUtils::openGumdrop("http://y.org"); },
     {sent(KXJavaAction::OPEN_URL, "http://y.org")}},
    // Video, voice, notifications.
    {"Video",
     [] {
         // Both rectangles are sent in pixels, so (10, 20, 100, 50) becomes 20,40,200,100. The
         // second one starts at 0.5 to fix the rounding: the fraction is dropped before doubling,
         // which gives 0, whereas doubling first would give 1. The null argument stays as an empty
         // field between two bars.
         KXUtils::playVideo("v.mp4", ignore, nullptr, pl::Rect(10, 20, 100, 50),
                            pl::Rect(0.5f, 0, 1363, 768));
     },
     {requested(KXJavaAction::PLAY_VIDEO, 0, "v.mp4||20,40,200,100|0,0,2726,1536")}},
    {"StartRecord",
     [] { KXUtils::talkingStartRecord(1.5f, 2, 3, true, 0.25f, 9, ignore); },
     {requested(KXJavaAction::START_RECORD, 9, "1.500000,2.000000,3.000000,1,0.250000")}},
    {"StopRecord", [] { KXUtils::talkingStopRecord(); }, {sent(KXJavaAction::STOP_RECORD, "")}},
    {"PlayLast",
     [] { KXUtils::talkingStartPlayLast(0.5f, 11, ignore); },
     {requested(KXJavaAction::START_PLAY_LAST, 11, "0.500000")}},
    {"StopPlaying",
     [] { KXUtils::talkingStopPlaying(true); },
     {sent(KXJavaAction::STOP_PLAYING, "1")}},
    {"ClearNotifications",
     [] { KXUtils::clearAllLocalNotifications(); },
     {sent(KXJavaAction::CLEAR_NOTIFICATIONS, "")}},
    {"AddNotification",
     [] { KXUtils::addLocalNotification("hi", 60, false, nullptr); },
     {sent(KXJavaAction::ADD_NOTIFICATION, "hi|60.000000|0|")}},
    // Permissions.
    {"HasPermissions",
     [] {
         // The braces choose the overload for several permissions, which joins the numbers with a
         // comma. The single form in the next row sends its number alone.
         KXUtils::hasAndroidPermission({3, 7});
     },
     {asked(KXJavaAction::HAS_PERMISSION, "3,7")}},
    {"HasPermission",
     [] { KXUtils::hasAndroidPermission(5); },
     {asked(KXJavaAction::HAS_PERMISSION, "5")}},
    {"RequestPermissions",
     [] {
         // Unlike the check above, this goes out as a message without a return value or a request
         // id, so the outcome cannot come back through this call.
         KXUtils::requestAndroidPermission({3, 7});
     },
     {sent(KXJavaAction::REQUEST_PERMISSION, "3,7")}},
    {"RequestPermission",
     [] { KXUtils::requestAndroidPermission(4); },
     {sent(KXJavaAction::REQUEST_PERMISSION, "4")}},
    // Dialogs, feedback, analytics.
    {"Award",
     [] { KXUtils::showAwardDialog("a", "b"); },
     {sent(KXJavaAction::AWARD_DIALOG, "a|b")}},
    {"ParentsGate",
     [] { KXUtils::showForParentDialog("a", "b"); },
     {sent(KXJavaAction::PARENT_DIALOG, "a|b")}},
    {"Verification",
     [] { KXUtils::showVerificationDialog(42); },
     {sent(KXJavaAction::VERIFICATION_DIALOG, "42")}},
    {"Vibrate", [] { KXUtils::playVibrateEffect(); }, {sent(KXJavaAction::VIBRATE, "")}},
    {"Impact",
     [] { KXUtils::playUIImpactFeedback(2); },
     {sent(KXJavaAction::IMPACT_FEEDBACK, "2")}},
    {"Event",
     [] { KXUtils::umengEvent("e", "a", "b", nullptr, "c"); },
     {sent(KXJavaAction::ANALYTICS, "e,a,b")}},
    {"EventNoArguments", [] { KXUtils::umengEvent0("e"); }, {sent(KXJavaAction::ANALYTICS, "e")}},
    {"EventNullArgument",
     [] { KXUtils::umengEvent1("e", nullptr); },
     {sent(KXJavaAction::ANALYTICS, "e")}},
    {"EventOneArgument",
     [] { KXUtils::umengEvent1("e", "x"); },
     {sent(KXJavaAction::ANALYTICS, "e,x")}},
    // Device, store and network facts.
    {"DeviceType", [] { KXUtils::getDeviceType(); }, {asked(KXJavaAction::DEVICE_TYPE, "")}},
    {"OsName", [] { KXUtils::getDeviceOSFullname(); }, {asked(KXJavaAction::OS_NAME, "")}},
    {"DeviceStyle",
     [] { KXUtils::getMeridianStyleDeviceType(); },
     {asked(KXJavaAction::DEVICE_STYLE, "")}},
    {"Localized",
     [] { KXUtils::getLocalizedString("k"); },
     {asked(KXJavaAction::LOCALIZED_STRING, "k")}},
    {"Store", [] { KXUtils::getPlatformStoreName(); }, {asked(KXJavaAction::STORE_NAME, "")}},
    {"Channel", [] { KXUtils::getOrvaneChannel(); }, {asked(KXJavaAction::CHANNEL, "")}},
    {"Uptime", [] { KXUtils::getSystemUptime(); }, {asked(KXJavaAction::UPTIME, "")}},
    {"Network", [] { KXUtils::isNetworkAvailable(); }, {asked(KXJavaAction::NETWORK, "")}},
    {"Wifi", [] { KXUtils::isWifiNetworkAvailable(); }, {asked(KXJavaAction::WIFI, "")}},
    {"TemporaryFolder",
     [] { KXUtils::getTemporaryFolderPath(); },
     {asked(KXJavaAction::TEMPORARY_FOLDER, "")}},
    {"BackPressed", [] { KXUtils::backPressed(); }, {asked(KXJavaAction::BACK_PRESSED, "")}},
    // Ads: the banner.
    {"BannerCodes",
     [] { KXUtils::showAds("X", '5', -2, -1, 0, 0, 0, pl::Vec2(0, 0)); },
     {sent(KXJavaAction::SHOW_BANNER, "5,-2,-1,0,0,X,0,0")}},
    {"BannerConverted",
     [] { KXUtils::showAds("X", '5', 100, -1, 50, 20, 1, pl::Vec2(3, 4)); },
     {sent(KXJavaAction::SHOW_BANNER, "5,200,-1,100,40,X,6,8")}},
    {"BannerLongId",
     [] { KXUtils::showAds(std::string(300, 'i').c_str(), '5', -2, -1, 0, 0, 0, {}); },
     {sent(KXJavaAction::SHOW_BANNER, "5,-2,-1,0,0," + std::string(300, 'i') + ",0,0")}},
    {"HideBanner", [] { KXUtils::hideAds(); }, {sent(KXJavaAction::HIDE_BANNER, "")}},
    {"BannerVisible", [] { KXUtils::isAdsVisible(); }, {asked(KXJavaAction::BANNER_VISIBLE, "")}},
    {"BannerOnScreen",
     [] { KXUtils::isAdsReallyVisible(); },
     {asked(KXJavaAction::BANNER_ON_SCREEN, "")}},
    {"BannerSize", [] { KXUtils::getAdsSize('5'); }, {asked(KXJavaAction::BANNER_SIZE, "5")}},
    // Full-screen ads and interstitials.
    {"PrepareFullScreen",
     [] { KXUtils::prepareAdsFullScreen("t"); },
     {sent(KXJavaAction::PREPARE_FULL_SCREEN, "t")}},
    {"ShowFullScreen",
     [] { KXUtils::showAdsFullScreen(); },
     {sent(KXJavaAction::SHOW_FULL_SCREEN, "")}},
    {"InterstitialReady",
     [] { KXUtils::isInterstitialReady(1); },
     {asked(KXJavaAction::INTERSTITIAL_READY, "")}},
    {"Interstitial",
     [] { KXUtils::showChartboost(3); },
     {sent(KXJavaAction::SHOW_INTERSTITIAL, "3")}},
    {"CrossInterstitial",
     [] { KXUtils::showOrvaneCrossInterstitial(); },
     {sent(KXJavaAction::CROSS_INTERSTITIAL, "")}},
    {"ParentControl",
     [] { KXUtils::setChartboostParentControlEnabled(); },
     {sent(KXJavaAction::PARENT_CONTROL, "")}},
    // Offerwall.
    {"Offerwall", [] { KXUtils::showOfferwall(); }, {sent(KXJavaAction::SHOW_OFFERWALL, "")}},
    {"OfferwallReady",
     [] { KXUtils::isOfferwallReady(); },
     {asked(KXJavaAction::OFFERWALL_READY, "")}},
    {"OfferwallReward",
     [] { KXUtils::checkOfferwallRewardOnStartup(); },
     {sent(KXJavaAction::OFFERWALL_REWARD, "")}},
    // More games.
    {"MoreGameButton",
     [] { KXUtils::showMoreGameButton(10, 20, 30, 40, "a.png", "b.png", 1, '5'); },
     {sent(KXJavaAction::SHOW_MORE_GAME_BUTTON, "20,40,60,80,5,a.png,b.png")}},
    {"MoreGameButtonCodes",
     [] { KXUtils::showMoreGameButton(-2, -1, 30, 40, "a", nullptr, 0, '5'); },
     {sent(KXJavaAction::SHOW_MORE_GAME_BUTTON, "-2,-1,60,80,5,a,")}},
    {"HideMoreGameButton",
     [] { KXUtils::hideMoreGameButton(); },
     {sent(KXJavaAction::HIDE_MORE_GAME_BUTTON, "")}},
    {"MoreGameFolder",
     [] { KXUtils::setMoreGameFolder("f"); },
     {sent(KXJavaAction::MORE_GAME_FOLDER, "f")}},
    {"MoreGameData",
     [] { KXUtils::updateMoreGameData("f", true, "app"); },
     {sent(KXJavaAction::UPDATE_MORE_GAME_DATA, "f,1,app")}},
    {"MoreGameDataDebugId",
     [] { KXUtils::updateMoreGameData("f", false, "debug_appid"); },
     {requested(KXJavaAction::MESSAGE, -1, "ERROR|please set APPID"),
      sent(KXJavaAction::UPDATE_MORE_GAME_DATA, "f,0,debug_appid")}},
    {"MoreGameDialog",
     [] { KXUtils::showMoreGameDialog("a", "b"); },
     {sent(KXJavaAction::MORE_GAME_DIALOG, "a,b")}},
    {"MoreGameDialogClicks",
     [] { KXUtils::setMoreGameDialogClickCallbackEnabled(true); },
     {sent(KXJavaAction::MORE_GAME_DIALOG_CLICKS, "1")}},
    {"MoreGameEvents",
     [] { KXUtils::setMoreGameEventCallbackEnabled(); },
     {sent(KXJavaAction::MORE_GAME_EVENTS, "")}},
    {"MoreGameEnabled",
     [] { KXUtils::isMoreGameEnabled(); },
     {asked(KXJavaAction::MORE_GAME_ENABLED, "")}},
    // Rating.
    {"RatingCheck",
     [] { KXUtils::checkRatingOnStartup(nullptr, "", "url", false); },
     {sent(KXJavaAction::CHECK_RATING, ",,url,0")}},
    {"FirstRating",
     [] { KXUtils::firstTimeRating("t", "m", "b"); },
     {sent(KXJavaAction::CHECK_RATING, "t,m,b,0")}},
    {"PromptRating",
     [] { KXUtils::promptForRating("t", "m", "b", true); },
     {sent(KXJavaAction::PROMPT_RATING, "t,m,b,1"),
      sent(KXJavaAction::ANALYTICS, "initiativeRate")}},
    {"RateClicks",
     [] { KXUtils::setRateClickCallbackEnabled(false); },
     {sent(KXJavaAction::RATE_CLICKS, "0")}},
};

// Each parameter is a pair of Java side and table row. The base fixture has already installed its
// in-process side before the body picks the side to test.
class OutgoingCalls : public KXUtilsFixture,
                      public testing::WithParamInterface<std::tuple<JavaSideKind, OutgoingCase>> {};

TEST_P(OutgoingCalls, CarryTheirCodeAndText) {
    auto [kind, row] = GetParam();
    std::string skip;
    std::unique_ptr<JavaSide> java = makeJavaSide(kind, skip);
    // A side that cannot be made, for example where no JVM can be used, counts as skipped with its
    // reason and not as failed.
    if (!java) {
        GTEST_SKIP() << skip;
    }
    // Gives two pixels to a design unit: 2726 is twice 1363 and 1536 is twice 768. The converted
    // numbers in the table hold only for this size, so it is set before the call.
    pl::Director::getInstance().setFrameSize({2726, 1536});
    KXUtils::start();
    // Discards whatever was sent up to this point, so the next take holds the row's own messages
    // and nothing from the start.
    java->takeCalls();
    row.call();
    // Compares whole lists, so an extra, missing or reordered message fails as well as a wrong
    // text.
    EXPECT_EQ(java->takeCalls(), row.expected);
}

// The side comes first, because each row runs once per side and the row's name alone would occur
// twice.
std::string
outgoingCaseName(const testing::TestParamInfo<std::tuple<JavaSideKind, OutgoingCase>>& info) {
    return javaSideName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Sharing one table holds the in-process side to the same codes and texts as the real JVM, which
// is what lets other tests rely on the former.
INSTANTIATE_TEST_SUITE_P(Table, OutgoingCalls,
                         testing::Combine(testing::Values(JavaSideKind::InProcess,
                                                          JavaSideKind::RealJvm),
                                          testing::ValuesIn(OUTGOING_CASES)),
                         outgoingCaseName);

} // namespace

namespace pl {
// Calls print as their fields when a table row fails.
void PrintTo(const JavaCall& call, std::ostream* out) {
    *out << call.method << " " << call.code << " "
         << (call.requestId ? std::to_string(*call.requestId) : "-") << " \"" << call.text << "\"";
}
} // namespace pl
