#include "framework/utils/KXUtils.h"

#include "platform/engine/Director.h"
#include "tests/framework/utils/KXUtilsJavaSides.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using pl::JavaCall;

JavaCall sent(int code, const std::string& text) {
    return {"cpp_actionvoid", code, std::nullopt, text};
}
JavaCall requested(int code, int id, const std::string& text) {
    return {"cpp_actionvoid_callback", code, id, text};
}
JavaCall asked(int code, const std::string& text) {
    return {"cpp_action_retstring", code, std::nullopt, text};
}

void ignore(int, const char*) {}

struct OutgoingCase {
    const char* name;
    std::function<void()> call;
    std::vector<JavaCall> expected;
};

void PrintTo(const OutgoingCase& row, std::ostream* out) {
    *out << row.name;
}

// Run after `start`, with design units twice as large in pixels.
const std::vector<OutgoingCase> OUTGOING_CASES = {
    // The bridge itself.
    {"VoidNullText", [] { KXUtils::callaction_void(14, nullptr); }, {sent(14, "")}},
    {"RetstrNullText", [] { KXUtils::callaction_retstr(18, nullptr); }, {asked(18, "")}},
    // General utilities.
    {"NativeVersion", [] { KXUtils::setOrvaneNativeAndroidVersion(3); }, {asked(136, "3")}},
    {"FolderListing",
     [] {
         std::vector<std::string> out;
         KXUtils::getFolderFiles("pen", out, ".png", 0);
     },
     {asked(28, "pen|.png")}},
    // Device services: message boxes.
    {"Message", [] { KXUtils::showMessage("hello"); }, {requested(7, -1, "hello")}},
    {"MessageTitled", [] { KXUtils::showMessage("T", "M"); }, {requested(7, -1, "T|M")}},
    {"MessageNullTitle", [] { KXUtils::showMessage(nullptr, "M"); }, {requested(7, -1, "M")}},
    {"YesNo", [] { KXUtils::showMessageYesNo("Q?", 100, ignore); }, {requested(3, 100, "Q?")}},
    {"YesNoTitled",
     [] { KXUtils::showMessageYesNo("T", "Q?", 101, ignore); },
     {requested(3, 101, "T|Q?")}},
    {"ThreeButtonsRaw",
     [] { KXUtils::showMessage3Button("a|b", 5, ignore); },
     {requested(27, 5, "a|b")}},
    {"ThreeButtonsNullTitleAndThird",
     [] { KXUtils::showMessage3Button(nullptr, "M", "A", "B", nullptr, 6, ignore); },
     {requested(27, 6, "|M|A|B")}},
    {"ThreeButtonsNullSecond",
     [] { KXUtils::showMessage3Button("T", "M", "A", nullptr, "C", 6, ignore); },
     {requested(27, 6, "T|M|A|C")}},
    // Photos, sharing, e-mail, addresses.
    {"Camera",
     [] { KXUtils::showARCamera(4, "n", true, false, true, false, ignore, true, nullptr); },
     {requested(30, 4, "n|1|0|1|0|1|")}},
    {"Album",
     [] { KXUtils::selectPhotoFromDeviceAlbum(7, ignore, true); },
     {requested(30, 7, "|0|0|0|0|0|OPEN_ALBUM,1")}},
    {"PhotoCamera",
     [] { KXUtils::selectPhotoFromDeviceCamera(8, ignore, false); },
     {requested(30, 8, "|0|0|0|0|0|OPEN_CAMERA,0")}},
    {"Share", [] { KXUtils::sharePhoto("p.png", "hi", nullptr); }, {sent(8, "|p.png|hi")}},
    {"Upload", [] { KXUtils::facebookUploadPhoto("p", "t", "app"); }, {sent(8, "app|p|t")}},
    {"RichShare", [] { KXUtils::richSharePhoto("p", "t", "x", "y"); }, {sent(8, "|p|t")}},
    {"EMailAllNull",
     [] { KXUtils::sendEMail(nullptr, nullptr, nullptr, nullptr); },
     {sent(2, "|||")}},
    {"EMail", [] { KXUtils::sendEMail("a", "s", "b", "f"); }, {sent(2, "a|s|b|f")}},
    {"Url", [] { KXUtils::openURL("http://x.org"); }, {sent(1, "http://x.org")}},
    {"Gumdrop", [] { KXUtils::openGumdrop("http://y.org"); }, {sent(1, "http://y.org")}},
    // Video, voice, notifications.
    {"Video",
     [] {
         KXUtils::playVideo("v.mp4", ignore, nullptr, pl::Rect(10, 20, 100, 50),
                            pl::Rect(0.5f, 0, 1363, 768));
     },
     {requested(90, 0, "v.mp4||20,40,200,100|0,0,2726,1536")}},
    {"StartRecord",
     [] { KXUtils::talkingStartRecord(1.5f, 2, 3, true, 0.25f, 9, ignore); },
     {requested(45, 9, "1.500000,2.000000,3.000000,1,0.250000")}},
    {"StopRecord", [] { KXUtils::talkingStopRecord(); }, {sent(46, "")}},
    {"PlayLast",
     [] { KXUtils::talkingStartPlayLast(0.5f, 11, ignore); },
     {requested(47, 11, "0.500000")}},
    {"StopPlaying", [] { KXUtils::talkingStopPlaying(true); }, {sent(48, "1")}},
    {"ClearNotifications", [] { KXUtils::clearAllLocalNotifications(); }, {sent(49, "")}},
    {"AddNotification",
     [] { KXUtils::addLocalNotification("hi", 60, false, nullptr); },
     {sent(50, "hi|60.000000|0|")}},
    // Permissions.
    {"HasPermissions",
     [] {
         KXUtils::hasAndroidPermission({3, 7});
     },
     {asked(6000, "3,7")}},
    {"HasPermission", [] { KXUtils::hasAndroidPermission(5); }, {asked(6000, "5")}},
    {"RequestPermissions",
     [] {
         KXUtils::requestAndroidPermission({3, 7});
     },
     {sent(6001, "3,7")}},
    {"RequestPermission", [] { KXUtils::requestAndroidPermission(4); }, {sent(6001, "4")}},
    // Dialogs, feedback, analytics.
    {"Award", [] { KXUtils::showAwardDialog("a", "b"); }, {sent(29, "a|b")}},
    {"ParentsGate", [] { KXUtils::showForParentDialog("a", "b"); }, {sent(63, "a|b")}},
    {"Verification", [] { KXUtils::showVerificationDialog(42); }, {sent(108, "42")}},
    {"Vibrate", [] { KXUtils::playVibrateEffect(); }, {sent(117, "")}},
    {"Impact", [] { KXUtils::playUIImpactFeedback(2); }, {sent(133, "2")}},
    {"Event", [] { KXUtils::umengEvent("e", "a", "b", nullptr, "c"); }, {sent(43, "e,a,b")}},
    {"EventNoArguments", [] { KXUtils::umengEvent0("e"); }, {sent(43, "e")}},
    {"EventNullArgument", [] { KXUtils::umengEvent1("e", nullptr); }, {sent(43, "e")}},
    {"EventOneArgument", [] { KXUtils::umengEvent1("e", "x"); }, {sent(43, "e,x")}},
    // Device, store and network facts.
    {"DeviceType", [] { KXUtils::getDeviceType(); }, {asked(33, "")}},
    {"OsName", [] { KXUtils::getDeviceOSFullname(); }, {asked(106, "")}},
    {"DeviceStyle", [] { KXUtils::getMeridianStyleDeviceType(); }, {asked(107, "")}},
    {"Localized", [] { KXUtils::getLocalizedString("k"); }, {asked(114, "k")}},
    {"Store", [] { KXUtils::getPlatformStoreName(); }, {asked(78, "")}},
    {"Channel", [] { KXUtils::getOrvaneChannel(); }, {asked(126, "")}},
    {"Uptime", [] { KXUtils::getSystemUptime(); }, {asked(80, "")}},
    {"Network", [] { KXUtils::isNetworkAvailable(); }, {asked(64, "")}},
    {"Wifi", [] { KXUtils::isWifiNetworkAvailable(); }, {asked(104, "")}},
    {"TemporaryFolder", [] { KXUtils::getTemporaryFolderPath(); }, {asked(40, "")}},
    {"BackPressed", [] { KXUtils::backPressed(); }, {asked(32, "")}},
    // Ads: the banner.
    {"BannerCodes",
     [] { KXUtils::showAds("X", '5', -2, -1, 0, 0, 0, pl::Vec2(0, 0)); },
     {sent(12, "5,-2,-1,0,0,X,0,0")}},
    {"BannerConverted",
     [] { KXUtils::showAds("X", '5', 100, -1, 50, 20, 1, pl::Vec2(3, 4)); },
     {sent(12, "5,200,-1,100,40,X,6,8")}},
    {"BannerLongId",
     [] { KXUtils::showAds(std::string(300, 'i').c_str(), '5', -2, -1, 0, 0, 0, {}); },
     {sent(12, "5,-2,-1,0,0," + std::string(300, 'i') + ",0,0")}},
    {"HideBanner", [] { KXUtils::hideAds(); }, {sent(13, "")}},
    {"BannerVisible", [] { KXUtils::isAdsVisible(); }, {asked(36, "")}},
    {"BannerOnScreen", [] { KXUtils::isAdsReallyVisible(); }, {asked(57, "")}},
    {"BannerSize", [] { KXUtils::getAdsSize('5'); }, {asked(102, "5")}},
    // Full-screen ads and interstitials.
    {"PrepareFullScreen", [] { KXUtils::prepareAdsFullScreen("t"); }, {sent(41, "t")}},
    {"ShowFullScreen", [] { KXUtils::showAdsFullScreen(); }, {sent(42, "")}},
    {"InterstitialReady", [] { KXUtils::isInterstitialReady(1); }, {asked(118, "")}},
    {"Interstitial", [] { KXUtils::showChartboost(3); }, {sent(31, "3")}},
    {"CrossInterstitial", [] { KXUtils::showOrvaneCrossInterstitial(); }, {sent(135, "")}},
    {"ParentControl", [] { KXUtils::setChartboostParentControlEnabled(); }, {sent(97, "")}},
    // Offerwall.
    {"Offerwall", [] { KXUtils::showOfferwall(); }, {sent(92, "")}},
    {"OfferwallReady", [] { KXUtils::isOfferwallReady(); }, {asked(93, "")}},
    {"OfferwallReward", [] { KXUtils::checkOfferwallRewardOnStartup(); }, {sent(96, "")}},
    // More games.
    {"MoreGameButton",
     [] { KXUtils::showMoreGameButton(10, 20, 30, 40, "a.png", "b.png", 1, '5'); },
     {sent(19, "20,40,60,80,5,a.png,b.png")}},
    {"MoreGameButtonCodes",
     [] { KXUtils::showMoreGameButton(-2, -1, 30, 40, "a", nullptr, 0, '5'); },
     {sent(19, "-2,-1,60,80,5,a,")}},
    {"HideMoreGameButton", [] { KXUtils::hideMoreGameButton(); }, {sent(20, "")}},
    {"MoreGameFolder", [] { KXUtils::setMoreGameFolder("f"); }, {sent(24, "f")}},
    {"MoreGameData", [] { KXUtils::updateMoreGameData("f", true, "app"); }, {sent(21, "f,1,app")}},
    {"MoreGameDataDebugId",
     [] { KXUtils::updateMoreGameData("f", false, "debug_appid"); },
     {requested(7, -1, "ERROR|please set APPID"), sent(21, "f,0,debug_appid")}},
    {"MoreGameDialog", [] { KXUtils::showMoreGameDialog("a", "b"); }, {sent(25, "a,b")}},
    {"MoreGameDialogClicks",
     [] { KXUtils::setMoreGameDialogClickCallbackEnabled(true); },
     {sent(83, "1")}},
    {"MoreGameEvents", [] { KXUtils::setMoreGameEventCallbackEnabled(); }, {sent(89, "")}},
    {"MoreGameEnabled", [] { KXUtils::isMoreGameEnabled(); }, {asked(79, "")}},
    // Rating.
    {"RatingCheck",
     [] { KXUtils::checkRatingOnStartup(nullptr, "", "url", false); },
     {sent(22, ",,url,0")}},
    {"FirstRating", [] { KXUtils::firstTimeRating("t", "m", "b"); }, {sent(22, "t,m,b,0")}},
    {"PromptRating",
     [] { KXUtils::promptForRating("t", "m", "b", true); },
     {sent(23, "t,m,b,1"), sent(43, "initiativeRate")}},
    {"RateClicks", [] { KXUtils::setRateClickCallbackEnabled(false); }, {sent(86, "0")}},
};

class OutgoingCalls : public KXUtilsFixture,
                      public testing::WithParamInterface<std::tuple<JavaSideKind, OutgoingCase>> {};

TEST_P(OutgoingCalls, CarryTheirCodeAndText) {
    auto [kind, row] = GetParam();
    std::string skip;
    std::unique_ptr<JavaSide> java = makeJavaSide(kind, skip);
    if (!java) {
        GTEST_SKIP() << skip;
    }
    pl::Director::getInstance().setFrameSize({2726, 1536});
    KXUtils::start();
    java->takeCalls();
    row.call();
    EXPECT_EQ(java->takeCalls(), row.expected);
}

std::string
outgoingCaseName(const testing::TestParamInfo<std::tuple<JavaSideKind, OutgoingCase>>& info) {
    return javaSideName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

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
