/*
 * Keeps the child's progress in the platform's key-value store: stars, medals, daily gift dates,
 * counters, owned and pending items, and two photo lists. Lists are stored as one string joined by
 * "#", so each change reads the list, edits the copy and writes the whole back. Some reads also
 * write: asking for the star total can repair it and finish the star medal, and asking for a dress
 * medal can queue its reward. Items pass from pending to owned, and photos from the recent list to
 * an album slot, their files being renamed on the way.
 */
#include "core/progress/DataManager.h"

#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "framework/utils/KXUtils.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/UserDefault.h"
#include "platform/render/RenderTexture.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ScrollCategoryConfig.h"
#include "tables/ScrollItemsConfig.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const TOTAL_STARS = "total_stars";
const char* const GIFT_LAST_DAYS = "gift_last_days";
const char* const GIFT_LAST_DATE = "gift_last_date";
const char* const START_ANIMATION_TIMES = "start_animation_times";
const char* const SKIP_TIMES = "skip_times";
const char* const GETTED_ITEMS = "getted_items";
const char* const WAITGET_ITEMS = "waitget_items";
// This and the album's key are also the first part of the photo file names, as in "alter_3.jpg",
// so changing one affects both the stored list and the files.
const char* const RECENT_PHOTOS = "alter";
const char* const ALBUM_PHOTOS = "album";
// One "0" for each of the PHOTO_SLOTS places. The two have to agree, because the album edits
// refuse a list of any other length.
const char* const EMPTY_ALBUM = "0#0#0#0#0";
const char* const EMPTY_SLOT = "0";
const char* const STAR_CHANGE_EVENT = "star_change_notify";

constexpr int MAX_STARS = 9999;
constexpr int STAR_MEDAL_STARS = 40;
// Counting items of a dress medal: more than DRESS_MEDAL_ITEMS finish it; the room shows the
// count out of DRESS_MEDAL_SHOWN.
constexpr int DRESS_MEDAL_ITEMS = 9;
constexpr int DRESS_MEDAL_SHOWN = 10;
constexpr int PHOTO_SLOTS = 5;
constexpr int PHOTO_SAVE_GAP_MS = 2500;
// Lock kinds of `_eItemState` that are not free: bought with stars, daily gift, medal reward.
constexpr int LOCK_STARS = 3;
constexpr int LOCK_DAILY_GIFT = 4;
constexpr int LOCK_ACHIEVEMENT = 5;

// Held in memory only, so it is false at each start and after a game reset.
bool s_posyDressChanged = false;
const bool dressChangedReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "outfit changed flag",
                                                     [] { s_posyDressChanged = false; });

pl::UserDefault& store() {
    return pl::UserDefault::getInstance();
}

void storeInteger(const std::string& key, int value) {
    store().setIntegerForKey(key, value);
    store().flush();
}

// The result is cut at 127 characters, which a long name inside a key would reach.
std::string format(const char* pattern, const std::string& text) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, text.c_str());
    return buffer;
}

std::string format(const char* pattern, const std::string& text, int number) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, text.c_str(), number);
    return buffer;
}

std::string finishKey(const std::string& name) {
    return format("achievement_%s_finish", name);
}

std::string receiveKey(const std::string& name) {
    return format("achievement_%s_receive", name);
}

std::vector<std::string> storedList(const char* key, const char* defaultValue = "") {
    return HVUtils::split(store().getStringForKey(key, defaultValue), "#");
}

bool contains(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// The number after the text's last "_", as atoi reads it.
int numberAfterLastUnderscore(const std::string& text) {
    // In "alter_3.jpg" this gives 3, as atoi stops at the dot. Text without an underscore, such as
    // an empty slot's "0", gives 0, a number no photo uses.
    std::size_t underscore = text.rfind('_');
    return underscore == std::string::npos ? 0 : std::atoi(text.c_str() + underscore + 1);
}

// "p003_pattern_07" and "p003_pattern_x_7" both own "p003_pattern_7".
std::string ownershipKey(const std::string& key) {
    const std::string pattern = "p003_pattern";
    if (key.compare(0, pattern.size(), pattern) != 0) {
        return key;
    }
    return format("%s_%i", pattern, numberAfterLastUnderscore(key));
}

// Any kind outside the three listed counts as free, including one added to the table later.
bool isFreeLock(int lockKind) {
    return lockKind != LOCK_STARS && lockKind != LOCK_DAILY_GIFT && lockKind != LOCK_ACHIEVEMENT;
}

// The items of "common_<medal>", "posy_<medal>" and "guest_<medal>" that are free or owned.
int countDressMedalItems(const std::string& medal) {
    int counted = 0;
    for (const char* owner : {"common", "posy", "guest"}) {
        std::string category = std::string(owner) + "_" + medal;
        const ScrollCategoryConfig* row = ConfigDataTemplate<ScrollCategoryConfig>::Tem(category);
        // A category missing from the table adds nothing to the count.
        int count = row ? std::atoi(row->count.c_str()) : 0;
        for (int number = 1; number <= count; ++number) {
            std::string item = format("%s_%i", category, number);
            const ScrollItemsConfig* itemRow = ConfigDataTemplate<ScrollItemsConfig>::Tem(item);
            // An item without a table row can still count, but only when it is owned.
            if ((itemRow && isFreeLock(itemRow->lockKind)) || DataManager::isItemGetted(item)) {
                ++counted;
            }
        }
    }
    return counted;
}

// Any name other than "hair" and "dress" gets the crown, so a further dress medal needs its own
// branch here.
const char* dressMedalReward(const std::string& medal) {
    if (medal == "hair") {
        return "posy_hair_12";
    }
    if (medal == "dress") {
        return "common_dress_7";
    }
    return "common_crown_5";
}

std::string progressText(int count, int of) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%i / %i)", count, of);
    return buffer;
}

// The name is appended with no separator, so the folder's path has to end with one.
std::string writablePath(const std::string& name) {
    return pl::FileUtils::getInstance().getWritablePath() + name;
}

std::string photoName(const char* list, int number) {
    return format("%s_%i.jpg", list, number);
}

// "alter_3.jpg" gives "alter_3_icon.png". Saving and moving a photo both rely on this pairing to
// find the icon.
std::string iconName(const std::string& photo) {
    std::string icon = photo;
    KXUtils::replace(icon, ".jpg", "_icon.png");
    return icon;
}

// The number a new recent photo takes: the oldest one's when the list is full, else the
// smallest one no photo uses (1 when all are used).
int nextRecentPhotoNumber(const std::vector<std::string>& recent) {
    // In a full list numbered 3, 1, 2, 4, 5 the new photo takes 3 and its files replace the
    // oldest's. listRecentPhoto then appends it and drops the front, leaving 1, 2, 4, 5, 3 with
    // each number still used once.
    if (recent.size() >= PHOTO_SLOTS) {
        return numberAfterLastUnderscore(recent.front());
    }
    // With photos 1 and 3 listed, the new one takes 2.
    for (int number = 1; number <= PHOTO_SLOTS; ++number) {
        bool used = std::any_of(recent.begin(), recent.end(), [number](const std::string& photo) {
            return numberAfterLastUnderscore(photo) == number;
        });
        if (!used) {
            return number;
        }
    }
    return 1;
}

bool renameInWritableFolder(const std::string& from, const std::string& to) {
    return pl::FileUtils::renameFile(pl::FileUtils::getInstance().getWritablePath(), from, to);
}

// The photo becomes the newest of the recent list, the oldest leaving a full one.
void listRecentPhoto(const std::string& photo) {
    // The list is read afresh, since this runs from the icon's callback, possibly some time after
    // the number was chosen.
    std::vector<std::string> recent = DataManager::getPhotos(false);
    recent.push_back(photo);
    if (recent.size() > PHOTO_SLOTS) {
        recent.erase(recent.begin());
    }
    DataManager::saveVectorValue(recent, RECENT_PHOTOS);
}

} // namespace

// A stored value outside 0 to MAX_STARS is corrected in the store too, so the repair is written
// once and not at each read.
int DataManager::getTotalStars() {
    int stored = store().getIntegerForKey(TOTAL_STARS, 0);
    int total = std::clamp(stored, 0, MAX_STARS);
    if (total != stored) {
        storeInteger(TOTAL_STARS, total);
    }
    if (total >= STAR_MEDAL_STARS) {
        setAchievementFinished("star");
    }
    return total;
}

bool DataManager::addStars(int n, bool notify) {
    // The sum is made in 64 bits so that a large n can't overflow before the limits are applied. A
    // negative n spends stars: 5 and -8 give -3, which is refused with nothing stored, while 9990
    // and 20 give 10010, stored as 9999.
    std::int64_t total = std::int64_t(getTotalStars()) + n;
    if (total < 0) {
        return false;
    }
    storeInteger(TOTAL_STARS, int(std::min<std::int64_t>(total, MAX_STARS)));
    if (notify) {
        // Sent after the new total is stored, so a listener that reads it gets the new value. The
        // event itself carries no data.
        pl::Director::getInstance().getEventDispatcher()->dispatchCustomEvent(STAR_CHANGE_EVENT,
                                                                              nullptr);
    }
    if (total >= STAR_MEDAL_STARS) {
        setAchievementFinished("star");
    }
    return true;
}

void DataManager::setAchievementFinished(const std::string& name) {
    std::string key = finishKey(name);
    // The flag is only ever set here, never cleared. Checking it first spares a flush on each star
    // read once the medal is finished.
    if (!store().getBoolForKey(key, false)) {
        store().setBoolForKey(key, true);
        store().flush();
    }
}

void DataManager::setAchievementReceiveed(const std::string& name) {
    store().setBoolForKey(receiveKey(name), true);
    store().flush();
}

AchievementInfo DataManager::getAchievementInfo(const std::string& name) {
    AchievementInfo info;
    info.name = name;
    info.received = store().getBoolForKey(receiveKey(name), false);
    info.finished = store().getBoolForKey(finishKey(name), false);
    if (name == "star") {
        int stars = getTotalStars();
        // Any one of the three is enough, so the medal stays finished when stars are spent: 45
        // stars reduced to 10 show "(10 / 40)" with the medal still finished.
        info.finished = info.finished || stars >= STAR_MEDAL_STARS || info.received;
        info.progress = progressText(stars, STAR_MEDAL_STARS);
    } else if (name == "photo") {
        info.progress = progressText(0, 1);
    } else if (name == "hair" || name == "crown" || name == "dress") {
        int count = countDressMedalItems(name);
        // The count replaces the stored flag for these medals. Nine items leave the medal open,
        // ten finish it and show "(10 / 10)".
        info.finished = count > DRESS_MEDAL_ITEMS;
        info.progress = progressText(count, DRESS_MEDAL_SHOWN);
        // Repeated queries are harmless, because setItemWaitGet adds nothing when the reward is
        // already pending or owned.
        if (info.finished && !info.received) {
            setItemWaitGet(dressMedalReward(name), true);
        }
    }
    return info;
}

long DataManager::getGiftLastDays() {
    // The number is kept as text, and 0 means that none was stored yet.
    return std::atol(store().getStringForKey(GIFT_LAST_DAYS, "0").c_str());
}

long DataManager::getGiftLastDate() {
    return std::atol(store().getStringForKey(GIFT_LAST_DATE, "0").c_str());
}

void DataManager::setCurrentGiftDays(int days) {
    store().setStringForKey(GIFT_LAST_DAYS, std::to_string(days));
    store().flush();
}

void DataManager::setCurrentGiftDate() {
    store().setStringForKey(GIFT_LAST_DATE, KXUtils::getSystemYMD());
    store().flush();
}

// Returns the count with this finish included, so the first one gives 1. Game 3 counts under
// "p003_finish_times".
int DataManager::minigameFinish(GameNumber gameNumber) {
    char key[32];
    std::snprintf(key, sizeof key, "p%03i_finish_times", int(gameNumber));
    int count = store().getIntegerForKey(key, 0) + 1;
    storeInteger(key, count);
    return count;
}

int DataManager::playStartAnimation() {
    int count = store().getIntegerForKey(START_ANIMATION_TIMES, 0) + 1;
    storeInteger(START_ANIMATION_TIMES, count);
    return count;
}

int DataManager::getSkipTimes() {
    return store().getIntegerForKey(SKIP_TIMES, 0);
}

void DataManager::skipStartAnimation() {
    store().setIntegerForKey(SKIP_TIMES, getSkipTimes() + 1);
}

void DataManager::setPosyDressIsChanged(bool changed) {
    s_posyDressChanged = changed;
}

bool DataManager::isPosyDressChanged() {
    return s_posyDressChanged;
}

std::vector<std::string> DataManager::getWaitGetItems() {
    return storedList(WAITGET_ITEMS);
}

bool DataManager::isWaitItemGetted(const std::string& key) {
    return contains(getWaitGetItems(), key);
}

bool DataManager::isItemGetted(const std::string& key) {
    // The key is normalised as in setItemGetted, so asking for "p003_pattern_07" finds the stored
    // "p003_pattern_7".
    return contains(storedList(GETTED_ITEMS), ownershipKey(key));
}

// With `add` the item joins the pending list unless it is already there or owned; without it the
// item leaves the list. Removing an absent item changes nothing.
void DataManager::setItemWaitGet(const std::string& key, bool add) {
    std::vector<std::string> pending = getWaitGetItems();
    auto found = std::find(pending.begin(), pending.end(), key);
    if (found != pending.end()) {
        if (add) {
            return;
        }
        pending.erase(found);
    } else if (add && !isItemGetted(key)) {
        pending.push_back(key);
    }
    saveVectorValue(pending, WAITGET_ITEMS);
}

void DataManager::setItemGetted(const std::string& key) {
    std::string owned = ownershipKey(key);
    std::vector<std::string> items = storedList(GETTED_ITEMS);
    if (contains(items, owned)) {
        return;
    }
    items.push_back(owned);
    // Ownership is saved before the item leaves the pending list, so a stop between the two writes
    // leaves it in both lists and not in neither.
    saveVectorValue(items, GETTED_ITEMS);
    setItemWaitGet(owned, false);
}

// Entries must not contain "#", or they would be split in two when read back. An empty list is
// stored as an empty string.
void DataManager::saveVectorValue(const std::vector<std::string>& list, const std::string& key) {
    std::string joined;
    for (std::size_t i = 0; i < list.size(); ++i) {
        joined += (i == 0 ? "" : "#") + list[i];
    }
    store().setStringForKey(key, joined);
    store().flush();
}

std::vector<std::string> DataManager::getPhotos(bool album) {
    return album ? storedList(ALBUM_PHOTOS, EMPTY_ALBUM) : storedList(RECENT_PHOTOS);
}

// True means that the icon's saving was accepted, not that the photo is listed yet: the list
// changes only in the callback.
bool DataManager::savePhotoToAlter(pl::RenderTexture* icon) {
    if (!HVUtils::canClick("save_photo", PHOTO_SAVE_GAP_MS)) {
        return false;
    }
    std::string photo = photoName(RECENT_PHOTOS, nextRecentPhotoNumber(getPhotos(false)));
    if (icon == nullptr || !KXUtils::saveLastScreenShot(writablePath(photo).c_str(), true, false)) {
        CORE_LOG(pl::LOG_WARN, "%s was not written", photo.c_str());
        return false;
    }
    // The icon is written when the renderer runs the texture's queue (at once without one);
    // only a photo whose two files are written is listed.
    return icon->saveToFile(iconName(photo), true,
                            [photo](pl::RenderTexture*, const std::string&, bool saved) {
                                // The name is captured by value because the callback can run after
                                // this function has returned.
                                if (saved) {
                                    listRecentPhoto(photo);
                                }
                            });
}

// Edits the list only and deletes no file. An album photo's place is set back to "0" so the other
// slots keep their positions, whereas the recent list closes up.
void DataManager::removePhoto(const std::string& name, bool album) {
    std::vector<std::string> photos = getPhotos(album);
    auto found = std::find(photos.begin(), photos.end(), name);
    if (album) {
        if (photos.size() != PHOTO_SLOTS) {
            return;
        }
        if (found != photos.end()) {
            *found = EMPTY_SLOT;
        }
        saveVectorValue(photos, ALBUM_PHOTOS);
    } else if (found != photos.end()) {
        photos.erase(found);
        saveVectorValue(photos, RECENT_PHOTOS);
    }
}

void DataManager::setAlterAsAlbum(const std::string& name, int slot) {
    std::vector<std::string> album = getPhotos(true);
    if (slot < 1 || slot > PHOTO_SLOTS || album.size() != PHOTO_SLOTS) {
        return;
    }
    // Only a photo of the recent list is moved: the name becomes a path in the writable folder.
    if (!contains(getPhotos(false), name)) {
        CORE_LOG(pl::LOG_WARN, "%s is no recent photo", name.c_str());
        return;
    }
    std::string albumPhoto = photoName(ALBUM_PHOTOS, slot);
    // The file moves before either list changes, so a failed rename leaves both as they were.
    // Moving "alter_2.jpg" to slot 3 makes it "album_3.jpg" and its icon "album_3_icon.png".
    if (!renameInWritableFolder(name, albumPhoto)) {
        return;
    }
    renameInWritableFolder(iconName(name), iconName(albumPhoto));
    // Slots count from 1, the list from 0.
    album[slot - 1] = albumPhoto;
    saveVectorValue(album, ALBUM_PHOTOS);
    // By now the file has its album name, so only the old entry in the recent list is left to
    // drop, which frees its number for a new photo.
    removePhoto(name, false);
}
