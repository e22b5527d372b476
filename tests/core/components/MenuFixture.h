#pragma once

#include "core/components/ScrollBaseLayer.h"
#include "tests/core/CorePackFixture.h"

#include <string>
#include <vector>

class ScrollLayer;
struct ScrollItemsConfig;

// Item menus in the running scene over the asset pack, with the sound files started recorded.
// Rows a test changes are read afresh after it (the process reset reloads the tables).
class MenuFixture : public CorePackFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A one-column menu on the right, shown at once and standing still (its scroll demo over).
    ScrollLayer* oneColumn(const std::string& category);
    // Frames until the column scrolls again.
    void waitUntilScrolling(ScrollBaseLayer* menu);
    // An item-table row to change for one test.
    static ScrollItemsConfig& changeRow(const std::string& key);

    static KXSprite* icon(ScrollBaseLayer* menu, int number);
    static KXSprite* frameOf(ScrollBaseLayer* menu, int number);
    static pl::Vec2 centre(pl::Node* node);
    // A finger on the node's centre and off again; then 0.4 s, beyond the tap throttles.
    void tap(pl::Node* node);
    // A finger down on the node and moving `offset` in steps of a frame; it stays down.
    void dragBy(pl::Node* node, const pl::Vec2& offset, int id = 1);
    // How many times the sound file started since the test began.
    int timesHeard(const std::string& file) const;
    // The numbers of the widgets of the current category, in order.
    static std::vector<int> numbers(ScrollBaseLayer* menu);
    // The dialog content shown over the menu's parent, when there is one.
    static pl::Node* dialogNode(ScrollBaseLayer* menu, const char* name);

    std::vector<std::string> heard;
    pl::Vec2 fingerAt;
};
