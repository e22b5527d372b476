#pragma once

#include "framework/nodes/KXLayer.h"

#include <cstdint>
#include <functional>
#include <string>

class KXButton;

namespace pl {
class Event;
class EventListenerKeyboard;
} // namespace pl

// A layer of framework buttons whose clicks all go to one callback. It also owns the music
// button (tag MUSIC_BUTTON_TAG), whose picture follows the process-wide music mute switch, and
// the back and menu keys: every toolbar listens for key releases, and one press of each key is
// accepted per KEY_THROTTLE_MS across all toolbars, so the first visible toolbar in the
// dispatcher's scene-graph order that takes a press handles it. Engine thread only.
class OVToolbar : public KXLayer {
public:
    using ClickCallback = std::function<void(pl::Node*, KXTouchEvent*)>;
    using BackKeyCallback = std::function<void()>;

    enum : int {
        MUSIC_BUTTON_TAG = 3102,
        // The back key clicks the first of these found among the toolbar's direct children.
        BACK_BUTTON_TAG = 3103,
        BACK_BUTTON_TAG_SECOND = 3105,
        BACK_BUTTON_TAG_THIRD = 3104
    };
    static constexpr std::int64_t KEY_THROTTLE_MS = 800;
    static const char* const DEFAULT_MUSIC_ON_FILE;
    static const char* const DEFAULT_MUSIC_OFF_FILE;

    // Null when the layer cannot be initialised.
    static OVToolbar* create(const ClickCallback& callback);
    // A toolbar without buttons whose back key only calls `callback`.
    static OVToolbar* createBackKey(const BackKeyCallback& callback);

    // Turns the back key off or on for every toolbar; the menu key is not affected.
    static void setBackKeyEnabled(bool on) { s_backKeyEnabled = on; }
    static bool isBackKeyEnabled() { return s_backKeyEnabled; }
    // Back to the state of a fresh process (keys enabled, no press seen), for tests.
    static void resetKeyStateForTests();

    // A button from `file` at (x, y) and local z `z`, its clicks reported through
    // `onMenuButtonClick`; null, with a log line, when the picture cannot be loaded. The
    // separator must outlive the button (a literal).
    KXButton* addButton(const char* file, float x, float y, int tag, float scale,
                        const char* separator, const char* suffix, int z, int touchPriority);
    // The direct child with the tag when it is a framework button.
    KXButton* getButtonByTag(int tag) const;

    // The music button's click inverts the music mute switch and sets the effects one to the
    // same value; then every click goes to the click callback. `record` is null for a click
    // made by the back key.
    virtual void onMenuButtonClick(pl::Node* node, KXTouchEvent* record);
    // Reloads the music button's picture from the current mute state.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }
    // Empty or null names stand for the default pictures; used from the next refresh on.
    void setMusicButtonFile(const char* onFile, const char* offFile);

    // Lets the back key click a back button that is hidden.
    void setInvisibleBackKey(bool on) { invisibleBackKey = on; }
    void setOnBackKey(const BackKeyCallback& callback) { backKeyCallback = callback; }

    void onEnter() override;

protected:
    OVToolbar() = default;

    // Makes, initialises and hands to the release pool a toolbar of kind T; null on failure.
    template <typename T> static T* createWith(const ClickCallback& callback) {
        auto* bar = new T();
        if (!bar->init(callback)) {
            delete bar;
            return nullptr;
        }
        bar->autorelease();
        return bar;
    }

    using KXLayer::init;
    virtual bool init(const ClickCallback& callback);
    virtual void onKeyReleased(int keyCode, pl::Event* event);

    bool invisibleBackKey = false;

private:
    static bool s_backKeyEnabled;
    static std::int64_t s_keyBackClickedTime;
    static std::int64_t s_keyMenuClickedTime;

    // Takes a press of a throttled key when more than KEY_THROTTLE_MS passed since `stamp`, or
    // when the wall clock went back since then, and stamps it.
    static bool takeThrottledPress(std::int64_t& stamp);

    KXButton* backButton() const;
    void onBackKey();
    void onMenuKey();

    std::string musicOnFile;
    std::string musicOffFile;
    ClickCallback clickCallback;
    BackKeyCallback backKeyCallback;
    pl::EventListenerKeyboard* keyListener = nullptr;
};
