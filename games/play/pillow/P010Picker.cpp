// The pillow picker of the pillow fight: the sliding list of eight pillows, their star badges
// and the star-price dialog.

#include "games/play/pillow/P010.h"

#include "core/flow/Common.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/widgets/KXScrollLayer.h"
#include "framework/widgets/OVModalDialog.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"
#include "platform/render/Label.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Price kind of pillows 1 to 8: 3 costs stars until bought, 0 is free.
const std::array<int, P010::PILLOW_COUNT> PRICE_KINDS = {0, 0, 3, 0, 0, 3, 0, 0};
// The badge is the star picture with the price written on it, and these values shape it. showBadge
// and createBadgeLabel use the look, dropBadge the two times.
const char* const BADGE_PICTURE = "game/01_common/ui/starBig.png";
const float BADGE_FONT_SIZE = 40;
const int BADGE_OUTLINE = 2;
const float BADGE_FADE_SECONDS = 0.2f;
const float BADGE_WAIT_SECONDS = 0.2f;
const int UNLOCK_PARTICLE_Z = 200;
const int DIALOG_Z = 10000;
const float SELECT_FADE_DELAY = 0.3f;
const float SELECT_FADE_SECONDS = 0.3f;
// The list hint: a pause, the slide out at this speed, a rest, and back at twice the speed.
const float HINT_DELAY = 1;
const float HINT_SPEED = 1400;
const float HINT_REST = 0.25f;

// The buffer holds 63 characters and the terminator, and snprintf cuts a longer result instead of
// overrunning it. The format must take exactly one int: number 3 gives "003" from "%03i" and
// "pillow_3" from "pillow_%i".
std::string pillowNumber(const char* format, int number) {
    char text[64];
    std::snprintf(text, sizeof(text), format, number);
    return text;
}

} // namespace

void P010::loadSelectLayer() {
    loadPillowScrollView();
    loadLeftButton();
    loadRightButton();
}

// Numbers the sprites in page order, running on from item to item: if the first page holds four,
// the second starts at 5. Children that are not a KXSprite use up no number, and an item without a
// content node adds nothing.
void P010::loadPillowScrollView() {
    pillowScrollView->setVisible(false);
    int number = 0;
    for (KXScrollItem* item : pillowScrollView->getItems()) {
        if (KXBase* content = item->getContentBase()) {
            content->setTouchSwallowsTouches(false);
        }
        pl::Node* page = item->getContentNode();
        for (pl::Node* child : page ? page->getChildren() : std::vector<pl::Node*>()) {
            if (auto* pillow = dynamic_cast<KXSprite*>(child)) {
                setUpPillowPicture(pillow, ++number);
            }
        }
    }
}

void P010::setUpPillowPicture(KXSprite* pillow, int number) {
    pillow->initWithFile(pillowNumber("game/03_minigame/p010/pillow/%03d.png", number).c_str(),
                         true);
    pillow->setTouchSwallowsTouches(false);
    pillow->noClickMoveEffect();
    // A pillow takes a touch only while the list is free to scroll and the finger is inside the
    // list's own area, so a pillow that has slid out of that area can't be picked.
    pillow->setOnTouchAble([this](pl::Node*, KXTouchEvent* event) {
        return !pillowScrollView->isScrollPaused() &&
               pillowScrollView->containsTouchLocation(event->touch);
    });
    pillow->setOnWillMoveTo(
        [this](pl::Node*, KXTouchEvent*) { return pillowScrollView->isScrollPaused(); });
    pillow->setOnTouchEnded([this, pillow](pl::Node*, KXTouchEvent* event) {
        if (event->isClick()) {
            onPillowPicked(pillow);
        }
    });
}

void P010::onPillowPicked(KXSprite* pillow) {
    Common::sound.play("P010:007");
    // Kept before the badge is read, because both routes end in loadSelectedPillow, which takes
    // the pillow from here. The star route gets there later, through buyPillow, refreshPillow and
    // dropBadge. After a cancelled dialog the next pick overwrites it.
    chosenItem = pillow;
    int badge = int(pillow->getUserTag());
    if (badge == BADGE_NONE) {
        loadSelectedPillow();
    } else if (badge == BADGE_STARS) {
        const char* layout = DataManager::getTotalStars() >= PILLOW_PRICE ? "game/json/usestar.json"
                                                                          : "game/json/nostar.json";
        showDialog(layout, pillow->getUserString(),
                   [this](const std::string& key, const std::string&) { buyPillow(key); });
    }
}

// The order matters. The stars are taken first, and a refusal leaves the pillow priced.
// setItemGetted must come before refreshPillow, which then finds the key owned, drops the badge
// and so selects the pillow.
void P010::buyPillow(const std::string& key) {
    // Checked again here: the dialog shown may not be the one the total asked for.
    if (DataManager::getTotalStars() < PILLOW_PRICE ||
        !DataManager::addStars(-PILLOW_PRICE, true)) {
        GAMES_LOG(pl::LOG_WARN, "%s costs %d stars; the child has %d", key.c_str(), PILLOW_PRICE,
                  DataManager::getTotalStars());
        return;
    }
    DataManager::setItemGetted(key);
    refreshPillow(0);
}

void P010::loadLeftButton() {
    leftButton->setVisible(false);
    leftButton->setOnClick([this](pl::Node*, KXTouchEvent*) { turnListPage(-1); });
}

void P010::loadRightButton() {
    rightButton->setVisible(false);
    rightButton->setOnClick([this](pl::Node*, KXTouchEvent*) { turnListPage(1); });
}

void P010::turnListPage(int step) {
    Common::sound.play("Common:006");
    // The page can be a fraction while the list is sliding. At 1.4 it rounds to 1 and a step of 1
    // asks for page 2; without rounding the list would be sent to 2.4.
    float page = std::round(pillowScrollView->getCurrentPage());
    pillowScrollView->showPage(page + float(step), true, true);
}

void P010::playListHint() {
    sceneLayout->setEnabled(false, true);
    HVUtils::playVoice("P010:005", 0, 0);
    // If the offset is -2800 after the subtraction, the way out takes 2800 / 1400 = 2 seconds.
    // Subtracting the negative offset from home moves the list 2800 to the right, and the way back
    // takes 1 second.
    listHintOffset -= pillowScrollView->getContentSize().width;
    float out = std::fabs(listHintOffset) / HINT_SPEED;
    pl::Vec2 home = pillowScrollView->getPosition();
    // Only the last step enables the layout again, so stopping this action early would leave the
    // scene without input.
    pillowScrollView->runAction(
        pl::Sequence::create(pl::DelayTime::create(HINT_DELAY),
                             pl::MoveTo::create(out, home - pl::Vec2(listHintOffset, 0)),
                             pl::DelayTime::create(HINT_REST), pl::MoveTo::create(out / 2, home),
                             pl::CallFunc::create([this] {
                                 sceneLayout->setEnabled(true, true);
                                 HVUtils::playVoice("P010:006", 0, 0);
                             })));
}

// --- Badges

void P010::refreshPillow(float) {
    for (int number = 1; number <= PILLOW_COUNT; ++number) {
        KXSprite* pillow = sceneLayout->getSubSprite(pillowNumber("%03i", number).c_str());
        if (!pillow) {
            continue;
        }
        std::string key = pillowNumber("pillow_%i", number);
        pillow->setUserString(key);
        // Pillow n is at index n - 1, so only pillows 3 and 6 can be priced, and each only until
        // its key is recorded as bought.
        bool priced =
            PRICE_KINDS[std::size_t(number - 1)] == BADGE_STARS && !DataManager::isItemGetted(key);
        int state = priced ? BADGE_STARS : BADGE_NONE;
        // Only a change of state goes further, so a purchase drops the one badge it paid for, and
        // pillows still priced keep theirs without a rebuild.
        if (state == int(pillow->getUserTag())) {
            continue;
        }
        pillow->setUserTag(float(state));
        if (state == BADGE_STARS) {
            showBadge(pillow);
        } else {
            dropBadge(pillow);
        }
    }
}

// An old badge goes first, so a repeated call leaves one. When the picture fails to load, the
// pillow keeps its priced tag and still asks for stars, only without a badge.
void P010::showBadge(KXSprite* pillow) {
    pillow->removeChildByName(BADGE_NODE);
    KXSprite* badge = KXSprite::create(BADGE_PICTURE, true);
    if (!badge) {
        GAMES_LOG(pl::LOG_WARN, "no badge picture %s", BADGE_PICTURE);
        return;
    }
    badge->setName(BADGE_NODE);
    // Makes the price label fade together with the star in dropBadge.
    badge->setCascadeOpacityEnabled(true);
    const pl::Size& size = pillow->getContentSize();
    badge->setPosition(size.width * 0.5f, size.height * 2 / 5);
    pillow->addChild(badge);
    if (pl::Label* price = createBadgeLabel()) {
        const pl::Size& badgeSize = badge->getContentSize();
        price->setPosition(badgeSize.width * 0.3f, badgeSize.height * 0.43f);
        badge->addChild(price);
    }
}

// Tries the badge font, then the system font. The result is null only when both fail, and
// showBadge then leaves the star without a number.
pl::Label* P010::createBadgeLabel() {
    std::string text = std::to_string(PILLOW_PRICE);
    pl::TTFConfig config;
    config.fontFilePath = BADGE_FONT;
    config.fontSize = BADGE_FONT_SIZE;
    pl::Label* label = pl::Label::createWithTTF(config, text);
    if (!label) {
        GAMES_LOG(pl::LOG_WARN, "no badge font %s: the system font shows the price", BADGE_FONT);
        label = pl::Label::createWithSystemFont(text, BADGE_FALLBACK_FONT, BADGE_FONT_SIZE);
    }
    if (label) {
        label->enableOutline(pl::Color4B::WHITE, BADGE_OUTLINE);
        label->setTextColor(pl::Color4B(255, 0, 0, 255));
    }
    return label;
}

void P010::dropBadge(KXSprite* pillow) {
    pl::Node* badge = pillow->getChildByName(BADGE_NODE);
    if (!badge) {
        return;
    }
    // The pillow is selected 0.4 seconds after the purchase: 0.2 of fading plus 0.2 of waiting.
    // The sequence runs on the badge itself, so RemoveSelf has to stay last; taking the badge away
    // earlier would put the selection at risk.
    badge->runAction(pl::Sequence::create(
        pl::FadeOut::create(BADGE_FADE_SECONDS), pl::DelayTime::create(BADGE_WAIT_SECONDS),
        pl::CallFunc::create([this] { loadSelectedPillow(); }), pl::RemoveSelf::create()));
    HVUtils::playParticle("unlockend.plist", pillow, UNLOCK_PARTICLE_Z);
    if (HVUtils::canClick("Common:058", 500)) {
        Common::sound.play("Common:058");
    }
}

// --- The dialog and taking the pillow

void P010::showDialog(const char* layout, const std::string& key, const DialogCallback& callback) {
    KXLayerJson* content = KXLayerJson::create(layout);
    if (!content) {
        GAMES_LOG(pl::LOG_ERROR, "no dialog layout %s", layout);
        return;
    }
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    content->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
    OVModalDialog* dialog = OVModalDialog::create(content, true);
    if (!dialog) {
        GAMES_LOG(pl::LOG_ERROR, "no dialog for %s", layout);
        return;
    }
    addChild(dialog, DIALOG_Z);
    dialog->show(OVModalDialogAnimationTypeEase);
    HVUtils::playVoice("Common:popup", 0, 0);
    content->setSubNodeOnClick(
        "cancel",
        [dialog](pl::Node*, KXTouchEvent*) {
            HVUtils::playVoice("Common:close", 0, 0);
            dialog->close(-1);
        },
        1, 0, true);
    if (content->getSubNode("sure")) {
        // The key and the callback are captured by value because the click comes after showDialog
        // has returned, when its reference parameters may be gone.
        content->setSubNodeOnClick(
            "sure",
            [dialog, key, callback](pl::Node*, KXTouchEvent*) {
                HVUtils::playVoice("Common:button", 0, 0);
                callback(key, "YES");
                dialog->close(-1);
            },
            1, 0, true);
    }
}

void P010::closeSelectLayer() {
    // Input stops at once, while the fade waits 0.3 seconds and then takes 0.3, so no second
    // pillow can be picked in between.
    selectLayer->setEnabled(false, true);
    selectLayer->runActionFadeOut(SELECT_FADE_SECONDS, SELECT_FADE_DELAY, true, 0, false);
}

// Clearing chosenItem at the end makes each pick count once. If a tap selects a pillow while its
// paid badge is still fading, the badge's later callback finds null here and does nothing.
void P010::loadSelectedPillow() {
    if (!chosenItem) {
        return;
    }
    HVActionHelper::playBounceAction(chosenItem, 1, false);
    setPlayerPillowName(chosenItem->getSpriteFileName());
    closeSelectLayer();
    showArrowTip();
    chosenItem = nullptr;
}
