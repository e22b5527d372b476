#include "framework/utils/KXUtils.h"

#include "tests/framework/utils/KXUtilsJavaSides.h"

#include <string>
#include <vector>

namespace {

TEST_F(KXUtilsFixture, PlainMessageDropsTheWaitingYesNoAnswer) {
    std::vector<std::string> seen;
    KXUtils::showMessageYesNo("Q?", 100, [&seen](int, const char* text) { seen.push_back(text); });
    KXUtils::showMessage("note");
    // The answer carries the very code the question was asked with, so only the showMessage call
    // in between can explain why the callback stays silent.
    inProcessJava().answer(100, "Y", 3);
    step(2);
    EXPECT_TRUE(seen.empty());
}

TEST_F(KXUtilsFixture, PickedPhotoReachesItsCallback) {
    std::vector<std::string> seen;
    KXUtils::selectPhotoFromDeviceAlbum(
        7,
        [&seen](int code, const char* path) { seen.push_back(std::to_string(code) + " " + path); },
        true);
    EXPECT_EQ(KXUtils::getLastActionCallbackType(), 30);
    inProcessJava().answer(7, "/tmp/photo.jpg", 30);
    step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"7 /tmp/photo.jpg"}));
}

TEST_F(KXUtilsFixture, DeviceFactsFromTheDeviceType) {
    struct Case {
        const char* type;
        bool small;
        bool low;
        bool iPhone5;
        bool iosLow;
        bool iPad2;
        bool mini1;
    };
    // The last three flags are nested, each list taking in the one before: iPad2 fails iosLow but
    // passes the next two, and iPadMini1 passes only the last. The general low flag is separate,
    // since iPad1 is iosLow but not low.
    const std::vector<Case> cases = {
        {"Android-x", false, true, false, false, false, false},
        {"iPhone5", true, false, true, false, false, false},
        {"iPhone", true, true, false, true, true, true},
        {"iPad1", false, false, false, true, true, true},
        {"iPad2", false, false, false, false, true, true},
        {"iPadMini1", false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // The device type and facts worked out from it are kept, so without this reset every row
        // would be judged by the first row's type.
        KXUtils::resetServicesForTests();
        inProcessJava().setAnswer(33, c.type);
        EXPECT_EQ(KXUtils::getDeviceType(), c.type);
        EXPECT_EQ(KXUtils::isSmallScreen(), c.small) << c.type;
        EXPECT_EQ(KXUtils::isLowPerformanceDevice(), c.low) << c.type;
        EXPECT_EQ(KXUtils::isIPhone5(), c.iPhone5) << c.type;
        EXPECT_EQ(KXUtils::isIosLowPerformanceDevice(), c.iosLow) << c.type;
        EXPECT_EQ(KXUtils::isIosLowPerformanceDeviceIPad2(), c.iPad2) << c.type;
        EXPECT_EQ(KXUtils::isIosLowPerformanceDeviceIPad2Mini1(), c.mini1) << c.type;
    }
}

TEST_F(KXUtilsFixture, KeptAnswersAreAskedAgainWhileEmpty) {
    auto& java = inProcessJava();
    EXPECT_FALSE(KXUtils::isIPhone5());
    EXPECT_EQ(KXUtils::getPlatformStoreName(), "");
    EXPECT_EQ(KXUtils::getOrvaneChannel(), "");
    java.setAnswer(33, "iPhone5");
    java.setAnswer(78, "GOOGLE_PLAY");
    java.setAnswer(126, "web");
    EXPECT_EQ(KXUtils::getDeviceType(), "iPhone5");
    EXPECT_EQ(KXUtils::getPlatformStoreName(), "GOOGLE_PLAY");
    EXPECT_EQ(KXUtils::getOrvaneChannel(), "web");
    // Worked out before the type was known, and kept.
    EXPECT_FALSE(KXUtils::isIPhone5());
    java.setAnswer(33, "iPad1");
    java.setAnswer(78, "other");
    java.setAnswer(126, "other");
    // Forgets the calls made so far, so that the empty list below proves the three kept answers
    // came back without asking Java again.
    java.clearCalls();
    EXPECT_EQ(KXUtils::getDeviceType(), "iPhone5");
    EXPECT_EQ(KXUtils::getPlatformStoreName(), "GOOGLE_PLAY");
    EXPECT_EQ(KXUtils::getOrvaneChannel(), "web");
    EXPECT_TRUE(java.calls().empty());
}

TEST_F(KXUtilsFixture, TextAnswersBecomeValues) {
    auto& java = inProcessJava();
    EXPECT_EQ(KXUtils::getSystemUptime(), 0);
    EXPECT_FALSE(KXUtils::backPressed());
    EXPECT_FALSE(KXUtils::isNetworkAvailable());
    EXPECT_FALSE(KXUtils::hasAndroidPermission(3));
    java.setAnswer(80, "12345");
    java.setAnswer(32, "1:handled");
    java.setAnswer(64, "Y");
    java.setAnswer(104, "Y");
    java.setAnswer(6000, "Y");
    java.setAnswer(40, "/tmp/game/");
    java.setAnswer(106, "Linux");
    java.setAnswer(107, "tablet");
    java.setAnswer(114, "Hallo");
    EXPECT_EQ(KXUtils::getSystemUptime(), 12345);
    EXPECT_TRUE(KXUtils::backPressed());
    EXPECT_TRUE(KXUtils::isNetworkAvailable());
    EXPECT_TRUE(KXUtils::isWifiNetworkAvailable());
    EXPECT_TRUE(KXUtils::hasAndroidPermission({3, 7}));
    EXPECT_EQ(KXUtils::getTemporaryFolderPath(), "/tmp/game/");
    EXPECT_EQ(KXUtils::getDeviceOSFullname(), "Linux");
    EXPECT_EQ(KXUtils::getMeridianStyleDeviceType(), "tablet");
    EXPECT_EQ(KXUtils::getLocalizedString("hello"), "Hallo");
    // Unlike the kept answers, uptime and the back key are asked anew each time. Text that is no
    // number reads as 0.
    java.setAnswer(80, "soon");
    java.setAnswer(32, "0");
    EXPECT_EQ(KXUtils::getSystemUptime(), 0);
    EXPECT_FALSE(KXUtils::backPressed());
}

TEST_F(KXUtilsFixture, FixedDeviceFacts) {
    EXPECT_EQ(KXUtils::getSystemLanguage(), "EN");
    EXPECT_EQ(KXUtils::getDeviceOSVersion(), 0);
    EXPECT_EQ(KXUtils::getDeviceOrientation(), "0");
    EXPECT_EQ(KXUtils::getStatusBarOrientation(), "0");
    EXPECT_TRUE(KXUtils::isIosRetina());
    EXPECT_EQ(KXUtils::getIOSDisplayScaleTimes(), 1);
    // These values are constants here: reading them must not send any request to Java.
    EXPECT_TRUE(inProcessJava().calls().empty());
}

TEST_F(KXUtilsFixture, PermissionTextsAndTheRequestLog) {
    // An empty field before a comma counts as permission 0, so "3,,7" gives 3, 0, 7, while a
    // trailing comma or an empty text adds nothing.
    const std::vector<std::pair<std::string, std::vector<AndroidPermission>>> cases = {
        {"3,7", {3, 7}}, {"3,,7", {3, 0, 7}}, {"3,", {3}}, {"", {}}, {",4", {0, 4}}};
    for (const auto& [text, permissions] : cases) {
        EXPECT_EQ(KXUtils::str2Permission(text), permissions) << text;
    }
    KXUtils::requestAndroidPermission({3, 7});
    EXPECT_TRUE(pl::LogCapture::contains("KXUtils Request Android Permission : 3,7."));
}

TEST_F(KXUtilsFixture, GumdropWithoutAddressOpensTheAlbumPage) {
    KXUtils::openGumdrop(nullptr);
    // Stops the test here if no call was made, because the next lines index the first one.
    ASSERT_EQ(inProcessJava().calls().size(), 1u);
    EXPECT_EQ(inProcessJava().calls()[0].code, 1);
    EXPECT_TRUE(KXUtils::startWith(inProcessJava().calls()[0].text, "https://"));
}

} // namespace
