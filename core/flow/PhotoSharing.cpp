/*
 * Sends the last screenshot out by e-mail, to a social network or to the album, and runs the
 * contest's e-mail and tip. Both e-mails build their text first, then settle an attachment path,
 * and meet in one helper that hands the Java side a single string. The contest tip is the one part
 * with lasting state, a stored flag under a key made from the scene number.
 */
#include "core/flow/PhotoSharing.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/UserDefault.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/TextConfig.h"

#include <cstdio>

namespace {

void sendEmail(const std::string& text, const std::string& attachment) {
    KXUtils::callaction_void(KXJavaAction::SEND_EMAIL, (text + attachment).c_str());
}

std::string lastScreenshotAsJpeg() {
    return KXUtils::saveLastScreenShot(true, false);
}

} // namespace

std::string PhotoSharing::replaceEachOnce(const std::string& text, const std::string& from,
                                          const std::string& to) {
    // An empty `from` would be found at `start` again and again without moving it on, and the loop
    // would not end.
    if (from.empty()) {
        return text;
    }
    std::string result;
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string::npos;
         found = text.find(from, start)) {
        result.append(text, start, found - start).append(to);
        // The search goes on behind the match in the source text, so what was put in is not
        // searched: in "a%sb" the match is at 1, `start` becomes 3 and the last append adds "b".
        start = found + from.size();
    }
    return result.append(text, start, std::string::npos);
}

std::string PhotoSharing::shareEmailText() {
    return replaceEachOnce(Common::getAppSetting("EMAIL_SHARE"), "%s",
                           Common::getAppSetting("THIS_APP_STORE_URL_LONG"));
}

void PhotoSharing::emailScreenshot() {
    sendEmail(shareEmailText(), lastScreenshotAsJpeg());
}

void PhotoSharing::shareScreenshot() {
    KXUtils::sharePhoto(lastScreenshotAsJpeg().c_str(), "",
                        Common::getAppSetting("SHARE_APP_ID").c_str());
}

void PhotoSharing::saveScreenshotToAlbum() {
    KXUtils::saveLastScreenShotToSystemAlbum(ALBUM_NAME, true, false);
}

std::string PhotoSharing::contestTipKey(GameNumber gameNumber) {
    char key[32];
    // Number 5 gives "game005_contest_tip"; even the longest int needs 28 of the 32 bytes.
    std::snprintf(key, sizeof(key), "game%03i_contest_tip", int(gameNumber));
    return key;
}

bool PhotoSharing::takeContestTipTurn(GameNumber gameNumber) {
    pl::UserDefault& store = pl::UserDefault::getInstance();
    std::string key = contestTipKey(gameNumber);
    if (store.getBoolForKey(key, false)) {
        return false;
    }
    store.setBoolForKey(key, true);
    store.flush();
    return true;
}

void PhotoSharing::sendContestEmail(GameNumber gameNumber) {
    const TextConfig* email = ConfigDataTemplate<TextConfig>::Tem("contest_email");
    if (!email) {
        CORE_LOG(pl::LOG_ERROR, "no contest e-mail text");
        return;
    }
    std::string attachment;
    if (int(gameNumber) == PHOTO_BOOTH) {
        std::string photo = HVUtils::getTempPhotoPath();
        if (KXUtils::fileExists(photo.c_str())) {
            attachment = photo;
        }
    }
    // Still empty outside the photo booth, and in the booth when no picture file exists.
    if (attachment.empty()) {
        attachment = lastScreenshotAsJpeg();
    }
    sendEmail(email->text, attachment);
}
