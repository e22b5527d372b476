#pragma once

#include "core/flow/GameNumber.h"
#include "framework/utils/KXUtils.h"
#include "platform/base/Geometry.h"
#include "tables/OVAudioControllerT.h"
#include "tables/SoundTemplate.h"

#include <string>

// Small services the whole game shares: the one sound controller, the "Common" sound group, the
// banner and interstitial calls with the game's fixed arguments, the store's sign-in button,
// the app settings, and the scene names of the game numbers. Engine thread only.
class Common {
public:
    Common() = delete;

    // The game's one sound controller: built during static initialisation with nothing playing,
    // its tick scheduled by the first play, destroyed at exit. Every scene plays through it.
    static OVAudioControllerT<SoundTemplate> sound;

    // Preloads every key of the sound group "Common" in key order; keys preloaded already are
    // skipped by the controller.
    static void loadCommonEffect();

    // The banner at the top (true) or at the bottom of the screen, with the ad unit of the
    // setting "GOOGLE_ADS_ID".
    static void showAds(bool top);
    // The banner where it was shown last; at the top before any banner was shown.
    static void showAds();
    // The banner's size in design units.
    static pl::Size getAdsSize();
    static void showChartBoost(KXChartboostLocation location, bool force, bool ignoreRemoved);
    static void showChartBoostOnPlayButton(bool show);

    static void showTessaroSignInButton();
    static void hideTessaroSignInButton();

    // The value of the app-settings row "Google:" + name; "" and a log line when the table has
    // no such row.
    static std::string getAppSetting(const char* name);

    // The scene name of the number ("P013Welcome"); "P" and the number in three digits for a
    // number without a scene ("P023").
    static std::string getGameName(GameNumber gameNumber);
    // The first number, in ascending order, whose scene name is exactly the text; otherwise the
    // number that follows the text's first character as atoi reads it ("P099" gives 99, a text
    // without digits there gives 0).
    static GameNumber getGameNumber(const std::string& name);
};
