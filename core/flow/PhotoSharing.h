#pragma once

#include "core/flow/GameNumber.h"

#include <string>

// What the snapshot's buttons do with the last screenshot: the share e-mail, the social
// network, the device album, and the photo contest's e-mail with its once-per-scene tip. The
// e-mails go to the Java side as action code 2 with the attachment's path appended to the text.
// Engine thread only.
class PhotoSharing {
public:
    static constexpr const char* ALBUM_NAME = "Moonquilt";
    static constexpr int PHOTO_BOOTH = 11;

    PhotoSharing() = delete;

    // The share e-mail's template with each "%s" replaced by the long store address, in one pass
    // from left to right (an address holding "%s" stays as it is).
    static std::string shareEmailText();
    // `text` with each `from` replaced by `to` once, left to right; an empty `from` changes
    // nothing.
    static std::string replaceEachOnce(const std::string& text, const std::string& from,
                                       const std::string& to);

    static void emailScreenshot();
    static void shareScreenshot();
    static void saveScreenshotToAlbum();

    // "game%03i_contest_tip".
    static std::string contestTipKey(GameNumber gameNumber);
    // True the first time for the scene number, and from then on false: the flag is stored
    // and flushed at once.
    static bool takeContestTipTurn(GameNumber gameNumber);
    // The contest e-mail with the last screenshot, or in the photo booth with its own picture
    // (`HVUtils::getTempPhotoPath`) when there is one.
    static void sendContestEmail(GameNumber gameNumber);
};
