/*
 * Holds the one sound controller and forwards advertising, sign-in and settings calls. The banner
 * calls share one size letter, so the size from getAdsSize belongs to the banner that showAds puts
 * up. A single table of numbers and scene names serves both directions of the lookup, and each
 * direction falls back to the number written as text when the table has no match.
 */
#include "core/flow/Common.h"

#include "core/helpers/CoreLog.h"
#include "tables/CommonTemplate.h"
#include "tables/ConfigDataTemplate.h"

#include "framework/utils/KXJavaActions.h"
#include "platform/base/ProcessReset.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

OVAudioControllerT<SoundTemplate> Common::sound;

namespace {
// Initialising this constant registers the reset step at program start. It stands below the
// controller's definition, so the controller is built first.
const bool soundReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "sound controller",
                                              [] { Common::sound.clearAllExcept(nullptr); });
} // namespace

namespace {

// Banner arguments the Java side reads unchanged: the size letter, and the placement codes of
// the top and bottom edges.
constexpr char BANNER_SIZE = '5';
constexpr int BANNER_X = -2;
constexpr int BANNER_TOP = -1;
constexpr int BANNER_BOTTOM = -2;

const std::map<GameNumber, std::string>& gameNames() {
    // Built on the first call and kept. The names differ from one another, so a search by name has
    // one answer. "CommonEat" depends on its row: with no digits after its first letter, it would
    // otherwise be read as 0.
    static const std::map<GameNumber, std::string> names = {
        {GameNumber(1), "P001PosyDress"},   {GameNumber(2), "P002GuestDress"},
        {GameNumber(3), "P003FacePaint"},   {GameNumber(4), "P004Different"},
        {GameNumber(5), "P005Room"},        {GameNumber(6), "P006Cookie"},
        {GameNumber(7), "P007Popcorn"},     {GameNumber(8), "P008Pet"},
        {GameNumber(9), "P009SPA"},         {GameNumber(10), "P010Pillow"},
        {GameNumber(11), "P011Camera"},     {GameNumber(12), "P012Achievement"},
        {GameNumber(13), "P013Welcome"},    {GameNumber(14), "P014Main"},
        {GameNumber(15), "P006Cookie002"},  {GameNumber(16), "P006Cookie003"},
        {GameNumber(17), "CommonEat"},      {GameNumber(18), "P007Popcorn002"},
        {GameNumber(19), "P007Popcorn003"}, {GameNumber(20), "P007Popcorn004"},
        {GameNumber(21), "P009SPA002"},     {GameNumber(22), "P004Menu"}};
    return names;
}

} // namespace

void Common::loadCommonEffect() {
    // Lis refills one shared buffer on every call: copy the keys first.
    std::vector<std::string> keys;
    for (const SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common")) {
        keys.push_back(row->key);
    }
    for (const std::string& key : keys) {
        sound.preloadOne(key);
    }
}

void Common::showAds(bool top) {
    std::string unit = getAppSetting("GOOGLE_ADS_ID");
    KXUtils::showAds(unit.c_str(), BANNER_SIZE, BANNER_X, top ? BANNER_TOP : BANNER_BOTTOM, 0, 0, 0,
                     pl::Vec2(0, 0));
}

void Common::showAds() {
    showAds(KXUtils::getAdsLastPosY() == BANNER_TOP);
}

pl::Size Common::getAdsSize() {
    return KXUtils::getAdsSize(BANNER_SIZE);
}

void Common::showChartBoost(KXChartboostLocation location, bool force, bool ignoreRemoved) {
    KXUtils::showChartboost(1, force, ignoreRemoved, location);
}

void Common::showChartBoostOnPlayButton(bool show) {
    KXUtils::showChartboostOnPlayButton(show, true, true, 1);
}

void Common::showTessaroSignInButton() {
    KXUtils::callaction_void(KXJavaAction::SIGN_IN_SHOW, "");
}

void Common::hideTessaroSignInButton() {
    KXUtils::callaction_void(KXJavaAction::SIGN_IN_HIDE, "");
}

std::string Common::getAppSetting(const char* name) {
    std::string key = std::string("Google:") + name;
    // The prefix is added here, so callers pass the bare name: "GOOGLE_ADS_ID" reads the row
    // "Google:GOOGLE_ADS_ID".
    if (const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(key)) {
        return row->value;
    }
    CORE_LOG(pl::LOG_WARN, "no setting \"%s\"", key.c_str());
    return "";
}

std::string Common::getGameName(GameNumber gameNumber) {
    const auto& names = gameNames();
    auto found = names.find(gameNumber);
    if (found != names.end()) {
        return found->second;
    }
    // Three digits are a minimum: 23 gives "P023" and 1234 gives "P1234". The longest 32-bit int
    // takes 11 characters, so with the letter and the closing zero 13 of the 16 are used.
    char text[16];
    std::snprintf(text, sizeof text, "P%03d", int(gameNumber));
    return text;
}

GameNumber Common::getGameNumber(const std::string& name) {
    // The table is asked first because the digits in a scene name are not always its number:
    // "P006Cookie002" is 15 here, while atoi would give 6.
    for (const auto& [number, sceneName] : gameNames()) {
        if (sceneName == name) {
            return number;
        }
    }
    // The empty name is tested because skipping its first character would step past the end of the
    // text.
    return GameNumber(name.empty() ? 0 : std::atoi(name.c_str() + 1));
}
