#pragma once

#include "core/flow/GameNumber.h"

#include <string>
#include <vector>

namespace pl {
class RenderTexture;
}

// What the achievements room shows of one medal.
struct AchievementInfo {
    std::string name;
    bool finished = false;
    // The medal's reward was handed out.
    bool received = false;
    // Such as "(12 / 40)".
    std::string progress;
};

// The child's saved progress, kept in the engine's key-value store: the star total, the medals,
// the daily gift, finish and intro counters, owned and pending items, and the recent and album
// photos with their files in the writable folder. Every part of the game reads and writes
// progress only through these functions. Each write is flushed at once, except the intro skip
// counter. Lists are stored as texts joined by "#". Engine thread only.
class DataManager {
public:
    DataManager() = delete;

    // --- Stars and medals. Medal names: "hair", "crown", "dress", "photo", "star".

    // The stored total, brought into 0..9999 and written back when it was outside. From 40
    // stars on, the medal "star" is finished.
    static int getTotalStars();
    // Adds n (negative to spend). False, with nothing stored and no event, when the total would
    // fall below 0. Otherwise stores the total (at most 9999) and, with `notify`, sends
    // "star_change_notify".
    static bool addStars(int n, bool notify);
    static void setAchievementFinished(const std::string& name);
    static void setAchievementReceiveed(const std::string& name);
    // Also puts the reward of a finished "hair", "crown" or "dress" medal that was not yet
    // received on the pending list, once: the achievements room hands it out from there.
    static AchievementInfo getAchievementInfo(const std::string& name);

    // --- Daily gift: how many were received, and the date of the last one (YYYYMMDD).
    static long getGiftLastDays();
    static long getGiftLastDate();
    static void setCurrentGiftDays(int days);
    static void setCurrentGiftDate();

    // --- Counters; each returns the new count.
    static int minigameFinish(GameNumber gameNumber);
    static int playStartAnimation();
    static int getSkipTimes();
    static void skipStartAnimation();

    // Whether the mascot's outfit changed in this run; kept in memory only.
    static void setPosyDressIsChanged(bool changed);
    static bool isPosyDressChanged();

    // --- Items, by their scroll-item keys. Keys beginning "p003_pattern" count as
    // "p003_pattern_" and the number after their last "_" where the owned list is concerned.
    static std::vector<std::string> getWaitGetItems();
    static bool isWaitItemGetted(const std::string& key);
    static bool isItemGetted(const std::string& key);
    // Adds the key to the pending list (unless it is owned already or pending) or takes it off.
    static void setItemWaitGet(const std::string& key, bool add);
    // Owns the key and takes it off the pending list.
    static void setItemGetted(const std::string& key);
    static void saveVectorValue(const std::vector<std::string>& list, const std::string& key);

    // --- Photos. Recent photos: at most 5, oldest first, "alter_<n>.jpg" with the icon
    // "alter_<n>_icon.png". Album: 5 slots, "0" for an empty one, else "album_<slot>.jpg".
    static std::vector<std::string> getPhotos(bool album);
    // Saves the last screenshot as the newest recent photo and the render texture as its icon,
    // replacing the oldest when there are 5; the photo is listed once both files are written
    // (the icon when the renderer runs the texture's queue, at once for a texture without one).
    // False when a photo was saved less than 2500 ms ago or the screenshot could not be written.
    static bool savePhotoToAlter(pl::RenderTexture* icon);
    // Forgets the photo (its files stay): an album slot becomes "0", a recent photo leaves the
    // list.
    static void removePhoto(const std::string& name, bool album);
    // Moves the recent photo and its icon into album slot 1..5.
    static void setAlterAsAlbum(const std::string& name, int slot);
};
