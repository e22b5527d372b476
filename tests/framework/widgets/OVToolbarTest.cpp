/*
 * Puts one or more toolbars in the scene, sends key presses or taps, and compares the lines their
 * callbacks leave in heard with the expected ones, in order. Menu key presses are counted on the
 * Java side instead. Key throttling goes by a clock the tests move by hand with wait(), and its
 * state is static, so loops that start afresh reset it each round.
 */
#include "framework/widgets/OVToolbar.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "tests/framework/widgets/OVToolbarFixture.h"

#include "platform/base/Clock.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"

#include <string>
#include <vector>

namespace {

const int BACK = int(pl::KeyCode::BACK);
const int MENU = int(pl::KeyCode::MENU);

// Toolbars named in the order they join the scene (the last one is drawn on top); each writes
// "<name> click <tag>" and "<name> back" to `heard`.
class OVToolbarTest : public OVToolbarFixture {
protected:
    OVToolbar* addToolbar(const std::string& name, bool withBackCallback) {
        OVToolbar* bar = OVToolbar::create([this, name](pl::Node* node, KXTouchEvent*) {
            heard.push_back(name + " click " + std::to_string(node->getTag()));
        });
        if (withBackCallback) {
            bar->setOnBackKey([this, name]() { heard.push_back(name + " back"); });
        }
        scene()->addChild(bar);
        return bar;
    }
    static KXButton* addButton(OVToolbar* bar, int tag) {
        return bar->addButton("item.png", 20, 20, tag, 1, "_", "s", 0, 0);
    }
    // Clock::advance counts in microseconds, so wait(801) moves it by 801000; a negative value
    // sets it back.
    static void wait(std::int64_t milliseconds) { pl::Clock::advance(milliseconds * 1000); }

    std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST_F(OVToolbarTest, TheFirstVisibleToolbarTakesTheBackKey) {
    OVToolbar* lower = addToolbar("lower", false);
    OVToolbar* upper = addToolbar("upper", false);
    addButton(lower, OVToolbar::BACK_BUTTON_TAG);
    addButton(upper, OVToolbar::BACK_BUTTON_TAG);

    pressKey(BACK);
    EXPECT_EQ(heard, Heard({"upper click 3103"}));

    // 801 ms gets past the throttle started by the first press; hiding the upper toolbar then
    // hands the key to the lower one.
    wait(801);
    upper->setVisible(false);
    pressKey(BACK);
    EXPECT_EQ(heard, Heard({"upper click 3103", "lower click 3103"}));
}

TEST_F(OVToolbarTest, OnePressOfEachKeyPer800Milliseconds) {
    struct Case {
        int key;
        std::int64_t gapMs; // negative: the wall clock is set back
        int handled;
    };
    // The limit itself still blocks: a second press 800 ms after the first is dropped, one after
    // 801 ms is handled. A clock set back by 10 s does not block the key.
    const std::vector<Case> cases = {
        {BACK, 0, 1}, {BACK, 800, 1}, {BACK, 801, 2}, {BACK, -10'000, 2},
        {MENU, 0, 1}, {MENU, 800, 1}, {MENU, 801, 2}, {MENU, -10'000, 2},
    };
    addToolbar("bar", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " after " + std::to_string(c.gapMs) + " ms");
        OVToolbar::resetKeyStateForTests();
        heard.clear();
        // Java calls add up over the rounds, unlike heard, so menu presses are counted as a
        // difference.
        int menuBefore = menuKeyCalls();
        pressKey(c.key);
        wait(c.gapMs);
        pressKey(c.key);
        int handled = c.key == BACK ? int(heard.size()) : menuKeyCalls() - menuBefore;
        EXPECT_EQ(handled, c.handled);
        // Makes up for the rounds that set the clock back 10 s, so no round ends earlier than it
        // began.
        wait(10'000);
    }
}

TEST_F(OVToolbarTest, TheTwoKeysAreThrottledApart) {
    addToolbar("bar", true);
    pressKey(BACK);
    pressKey(MENU);
    // This press is dropped because of the first BACK; the MENU press in between has a throttle of
    // its own.
    pressKey(BACK);
    pressKey(MENU);
    EXPECT_EQ(heard, Heard({"bar back"}));
    EXPECT_EQ(menuKeyCalls(), 1);
}

TEST_F(OVToolbarTest, AToolbarWithNothingForTheBackKeyLeavesItToTheNext) {
    addToolbar("lower", true);
    // Drawn on top but with neither back button nor callback, so the press goes on to the lower
    // one.
    addToolbar("upper", false);
    pressKey(BACK);
    EXPECT_EQ(heard, Heard({"lower back"}));
}

TEST_F(OVToolbarTest, ADisabledBackButtonTakesThePressWithoutAClick) {
    addToolbar("lower", true);
    OVToolbar* upper = addToolbar("upper", true);
    addButton(upper, OVToolbar::BACK_BUTTON_TAG)->setEnabled(false, false);
    pressKey(BACK);
    // The disabled button gives no click, yet the upper toolbar's callback still runs and the
    // lower toolbar hears nothing.
    EXPECT_EQ(heard, Heard({"upper back"}));
}

TEST_F(OVToolbarTest, TheBackKeySwitchOffLeavesTheMenuKey) {
    OVToolbar* bar = addToolbar("bar", true);
    addButton(bar, OVToolbar::BACK_BUTTON_TAG);
    OVToolbar::setBackKeyEnabled(false);
    pressKey(BACK);
    pressKey(MENU);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(menuKeyCalls(), 1);

    OVToolbar::setBackKeyEnabled(true);
    // No time has passed since the ignored press, so a press made while the switch is off does not
    // start the throttle. The button's click comes before the callback.
    pressKey(BACK);
    EXPECT_EQ(heard, Heard({"bar click 3103", "bar back"}));
}

TEST_F(OVToolbarTest, TheBackKeyClicksTheFirstBackTagThatIsThere) {
    struct Case {
        std::vector<int> tags;
        bool hideButtons;
        bool invisibleBackKey;
        Heard heard;
    };
    // The order of preference is 3103, 3105, 3104, whatever the order of adding; 7 is no back tag.
    // A hidden button is clicked only with setInvisibleBackKey(true).
    const std::vector<Case> cases = {
        {{3104, 3105}, false, false, {"bar click 3105"}},
        {{3104, 3103, 3105}, false, false, {"bar click 3103"}},
        {{3104}, false, false, {"bar click 3104"}},
        {{3103}, true, false, {"bar back"}},
        {{3103}, true, true, {"bar click 3103", "bar back"}},
        {{7}, false, false, {"bar back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard.front());
        OVToolbar::resetKeyStateForTests();
        heard.clear();
        OVToolbar* bar = addToolbar("bar", c.heard.back() == "bar back");
        bar->setInvisibleBackKey(c.invisibleBackKey);
        for (int tag : c.tags) {
            addButton(bar, tag)->setVisible(!c.hideButtons);
        }
        pressKey(BACK);
        EXPECT_EQ(heard, c.heard);
        bar->removeFromParent();
    }
}

TEST_F(OVToolbarTest, ABackKeyToolbarOnlyCallsItsCallback) {
    int calls = 0;
    OVToolbar* bar = OVToolbar::createBackKey([&calls]() { ++calls; });
    scene()->addChild(bar);
    pressKey(BACK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar->getChildrenCount(), 0u);
}

TEST_F(OVToolbarTest, AButtonWithAMissingPictureIsNotAdded) {
    expectLog("no texture: file \"missing.png\" not found");
    OVToolbar* bar = addToolbar("bar", false);
    EXPECT_EQ(bar->addButton("missing.png", 0, 0, 5, 1, "_", "s", 0, 0), nullptr);
    EXPECT_EQ(bar->addButton(nullptr, 0, 0, 5, 1, "_", "s", 0, 0), nullptr);
    EXPECT_EQ(bar->getChildByTag(5), nullptr);
    EXPECT_TRUE(logged("toolbar button 5"));
}

TEST_F(OVToolbarTest, TheMusicButtonFollowsTheMuteSwitch) {
    expectLog("no texture: file \"button/music_def_s.png\" not found");
    expectLog("KXSprite: cannot load \"button/music_def_s.png\", not loaded");
    expectLog("no texture: file \"button/music_def.png\" not found");
    expectLog("KXSprite: cannot load \"button/music_def.png\", not loaded");
    // The mute flags outlive the toolbar, so both are set before the button enters the scene.
    KXUtils::setIsBGMusicMute(false);
    KXUtils::setIsEffectMute(false);
    OVToolbar* bar = OVToolbar::create([this](pl::Node* node, KXTouchEvent*) {
        heard.push_back("click " + std::to_string(node->getTag()));
    });
    KXButton* music = addButton(bar, OVToolbar::MUSIC_BUTTON_TAG);
    scene()->addChild(bar);
    // item.png is 8 x 8, so 4 x 4 shows that entering the scene replaced the button's picture.
    EXPECT_EQ(music->getContentSize(), pl::Size(4, 4)) << "the default picture on entry";

    tap(pl::Vec2(20, 20));
    EXPECT_TRUE(KXUtils::getIsBGMusicMute());
    EXPECT_TRUE(KXUtils::getIsEffectMute());
    EXPECT_EQ(music->getContentSize(), pl::Size(6, 6));
    EXPECT_EQ(heard, Heard({"click 3102"}));

    bar->setMusicButtonFile("b.png", "a_d.png");
    bar->resetMusicButtonStatus();
    // Sound is still muted, so this is the new muted picture; the tap below unmutes and brings the
    // 10 x 10 one.
    EXPECT_EQ(music->getContentSize(), pl::Size(8, 8));
    seconds(0.5f);
    tap(pl::Vec2(20, 20));
    EXPECT_FALSE(KXUtils::getIsBGMusicMute());
    EXPECT_FALSE(KXUtils::getIsEffectMute());
    EXPECT_EQ(music->getContentSize(), pl::Size(10, 10));
}

} // namespace
