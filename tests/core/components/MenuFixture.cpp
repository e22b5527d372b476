/*
 * Gives menu tests a scrolling item menu to find, tap and drag, together with a record of the
 * sounds it starts. SetUp hooks the audio player's play listener to heard, which timesHeard counts
 * over, and TearDown unhooks it. Touches are aimed at the world-space centre of a node and
 * followed by stepped frames, so the game has moved on when a helper returns.
 */
#include "tests/core/components/MenuFixture.h"

#include "core/components/ScrollLayer.h"
#include "framework/widgets/KXScrollItem.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Scene.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ScrollItemsConfig.h"
#include "tests/support/NodeLookup.h"

#include <algorithm>

void MenuFixture::SetUp() {
    CorePackFixture::SetUp();
    pl::AudioPlayer::getInstance().setPlayListener(
        [this](const pl::AudioPlayer::PlayStart& start) { heard.push_back(start.file); });
}

void MenuFixture::TearDown() {
    // The listener captures this, so it has to go before the fixture does; left in place, a later
    // sound would write into a destroyed heard.
    pl::AudioPlayer::getInstance().setPlayListener(nullptr);
    CorePackFixture::TearDown();
}

ScrollLayer* MenuFixture::oneColumn(const std::string& category) {
    ScrollLayer* menu = ScrollLayer::create(eDirectionRight, category, scene());
    EXPECT_NE(menu, nullptr) << category;
    if (menu) {
        menu->show(false, 0);
        waitUntilScrolling(menu);
    }
    return menu;
}

void MenuFixture::waitUntilScrolling(ScrollBaseLayer* menu) {
    // Gives up after 600 frames, so a column that stays paused fails the expectation below instead
    // of hanging the run.
    for (int frame = 0; frame < 600 && menu->itemColumn->isScrollPaused(); ++frame) {
        step();
    }
    EXPECT_FALSE(menu->itemColumn->isScrollPaused());
}

ScrollItemsConfig& MenuFixture::changeRow(const std::string& key) {
    ScrollItemsConfig* row = ConfigDataTemplate<ScrollItemsConfig>::Tem(key);
    EXPECT_NE(row, nullptr) << key;
    return *row;
}

KXSprite* MenuFixture::icon(ScrollBaseLayer* menu, int number) {
    KXSprite* found = menu->getItemIconFramCache(number);
    EXPECT_NE(found, nullptr) << "item " << number;
    return found;
}

KXSprite* MenuFixture::frameOf(ScrollBaseLayer* menu, int number) {
    KXSprite* found = icon(menu, number);
    // Null both when the icon is missing and when its parent is not a KXSprite.
    return found ? dynamic_cast<KXSprite*>(found->getParent()) : nullptr;
}

pl::Vec2 MenuFixture::centre(pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

void MenuFixture::tap(pl::Node* node) {
    pl::Vec2 at = centre(node);
    touchDown(1, at);
    touchUp(1, at);
    step();
    run(0.4f);
}

void MenuFixture::dragBy(pl::Node* node, const pl::Vec2& offset, int id) {
    fingerAt = centre(node);
    touchDown(id, fingerAt);
    step();
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
        // Eight equal moves, one per frame: an offset of (80, 0) goes 10 units at a time. fingerAt
        // ends where the finger still rests, ready for a further move or the lift.
        fingerAt += offset * (1.0f / steps);
        touchMove(id, fingerAt);
        step();
    }
}

int MenuFixture::timesHeard(const std::string& file) const {
    return int(std::count(heard.begin(), heard.end(), file));
}

std::vector<int> MenuFixture::numbers(ScrollBaseLayer* menu) {
    std::vector<int> found;
    for (KXScrollItem* widget : menu->itemWidgets) {
        found.push_back(int(widget->getContentBase()->getUserTag()));
    }
    return found;
}

pl::Node* MenuFixture::dialogNode(ScrollBaseLayer* menu, const char* name) {
    for (pl::Node* child : menu->getParent()->getChildren()) {
        auto* dialog = dynamic_cast<OVModalDialog*>(child);
        // A dialog that is present but not showing is passed over, and the search goes on to the
        // next child.
        pl::Node* found =
            dialog && dialog->isShowing() ? node_lookup::findNamed(dialog, name) : nullptr;
        if (found) {
            return found;
        }
    }
    return nullptr;
}
