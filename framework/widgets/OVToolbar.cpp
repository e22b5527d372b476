/*
 * Runs framework buttons and the shared back and menu keys. Clicks on a button and clicks made by
 * the back key both pass through onMenuButtonClick, which handles the music button itself before
 * telling the owner. The key switch and the time stamps are static and so common to all toolbars:
 * onKeyReleased drops out if its toolbar is not visible, and takeThrottledPress then lets one
 * toolbar use the press. The music picture is refreshed on entry and after each music click.
 */
#include "framework/widgets/OVToolbar.h"

#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"

const char* const OVToolbar::DEFAULT_MUSIC_ON_FILE = "button/music_def_on.png";
const char* const OVToolbar::DEFAULT_MUSIC_OFF_FILE = "button/music_def_off.png";

bool OVToolbar::s_backKeyEnabled = true;
std::int64_t OVToolbar::s_keyBackClickedTime = 0;
std::int64_t OVToolbar::s_keyMenuClickedTime = 0;

namespace {
// Registered during static initialisation; the constant exists only to run the call.
const bool keyStateReset = pl::ProcessReset::add(pl::ProcessReset::SERVICES, "toolbar keys",
                                                 [] { OVToolbar::resetKeyStateForTests(); });
} // namespace

OVToolbar* OVToolbar::create(const ClickCallback& callback) {
    return createWith<OVToolbar>(callback);
}

OVToolbar* OVToolbar::createBackKey(const BackKeyCallback& callback) {
    OVToolbar* bar = create(ClickCallback());
    if (bar) {
        bar->setOnBackKey(callback);
    }
    return bar;
}

void OVToolbar::resetKeyStateForTests() {
    s_backKeyEnabled = true;
    s_keyBackClickedTime = 0;
    s_keyMenuClickedTime = 0;
}

bool OVToolbar::init(const ClickCallback& callback) {
    if (!KXLayer::init()) {
        return false;
    }
    // Guards against a second listener if init runs again, which would handle each key release
    // twice.
    if (!keyListener) {
        keyListener = pl::EventListenerKeyboard::create();
        keyListener->onKeyReleased = [this](int keyCode, pl::Event* event) {
            onKeyReleased(keyCode, event);
        };
        pl::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            keyListener, this);
    }
    clickCallback = callback;
    return true;
}

void OVToolbar::onEnter() {
    KXLayer::onEnter();
    musicButtonStatus();
}

// --- Buttons

KXButton* OVToolbar::addButton(const char* file, float x, float y, int tag, float scale,
                               const char* separator, const char* suffix, int z,
                               int touchPriority) {
    KXButton* button = KXButton::create(file);
    if (!button) {
        pl::logPrint(pl::LOG_ERROR, "KXUtils", "toolbar button %d: no picture %s", tag,
                     file ? file : "(null)");
        return nullptr;
    }
    button->setPosition(pl::Vec2(x, y));
    button->setScale(scale);
    button->setTag(tag);
    button->setSelectedSpriteSuffix(separator, suffix, false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    // Looked up through the parent, so a button kept alive elsewhere never reaches a toolbar
    // that is gone.
    button->setOnClick([](pl::Node* node, KXTouchEvent* record) {
        if (auto* bar = dynamic_cast<OVToolbar*>(node->getParent())) {
            bar->onMenuButtonClick(node, record);
        }
    });
    addChild(button, z);
    return button;
}

KXButton* OVToolbar::getButtonByTag(int tag) const {
    return dynamic_cast<KXButton*>(getChildByTag(tag));
}

void OVToolbar::onMenuButtonClick(pl::Node* node, KXTouchEvent* record) {
    if (node && node->getTag() == MUSIC_BUTTON_TAG) {
        bool mute = !KXUtils::getIsBGMusicMute();
        KXUtils::setIsBGMusicMute(mute);
        KXUtils::setIsEffectMute(mute);
        musicButtonStatus();
    }
    if (clickCallback) {
        clickCallback(node, record);
    }
}

// --- Music button

void OVToolbar::musicButtonStatus() {
    KXButton* music = getButtonByTag(MUSIC_BUTTON_TAG);
    if (!music) {
        return;
    }
    const std::string& chosen = KXUtils::getIsBGMusicMute() ? musicOffFile : musicOnFile;
    const char* fallback =
        KXUtils::getIsBGMusicMute() ? DEFAULT_MUSIC_OFF_FILE : DEFAULT_MUSIC_ON_FILE;
    music->loadSpriteTexture(chosen.empty() ? fallback : chosen.c_str(), false, true);
}

void OVToolbar::setMusicButtonFile(const char* onFile, const char* offFile) {
    musicOnFile = onFile ? onFile : "";
    musicOffFile = offFile ? offFile : "";
}

// --- Keys

bool OVToolbar::takeThrottledPress(std::int64_t& stamp) {
    std::int64_t now = KXUtils::millisecond();
    std::int64_t passed = now - stamp;
    // A press is refused from 0 to 800 ms after the last accepted one: with a stamp of 10000,
    // 10800 is refused and 10801 taken. A negative difference means the clock went back; without
    // that case the key would stay dead until the clock caught up. A refused press leaves the
    // stamp alone, so rapid pressing cannot extend the wait.
    if (passed >= 0 && passed <= KEY_THROTTLE_MS) {
        return false;
    }
    stamp = now;
    return true;
}

void OVToolbar::onKeyReleased(int keyCode, pl::Event*) {
    if (!KXUtils::isVisibleInParent(this)) {
        return;
    }
    if (keyCode == int(pl::KeyCode::BACK)) {
        onBackKey();
    } else if (keyCode == int(pl::KeyCode::MENU)) {
        onMenuKey();
    }
}

KXButton* OVToolbar::backButton() const {
    // The order of this list decides when several are present: 3103, then 3105, then 3104.
    for (int tag : {BACK_BUTTON_TAG, BACK_BUTTON_TAG_SECOND, BACK_BUTTON_TAG_THIRD}) {
        if (KXButton* button = getButtonByTag(tag)) {
            return button;
        }
    }
    return nullptr;
}

void OVToolbar::onBackKey() {
    KXButton* button = backButton();
    // The throttle comes last because it stamps the press when it succeeds; a toolbar with the key
    // switched off or nothing to call must not use up a press that another toolbar could take.
    if (!s_backKeyEnabled || (!button && !backKeyCallback) ||
        !takeThrottledPress(s_keyBackClickedTime)) {
        return;
    }
    // The click callback may remove this toolbar; it stays alive until the key is handled.
    retain();
    // A back button that fails this test is skipped, yet the press is already spent and the
    // back-key callback still runs.
    if (button && button->isEnabled() && (invisibleBackKey || KXUtils::isVisibleInParent(button))) {
        onMenuButtonClick(button, nullptr);
    }
    if (backKeyCallback) {
        // Calls a copy, so the callback may replace or clear backKeyCallback while it runs.
        BackKeyCallback callback = backKeyCallback;
        callback();
    }
    release();
}

void OVToolbar::onMenuKey() {
    if (takeThrottledPress(s_keyMenuClickedTime)) {
        KXUtils::callaction_void(KXJavaAction::BACK_KEY, "");
    }
}
