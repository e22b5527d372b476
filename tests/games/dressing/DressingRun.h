#pragma once

#include "host/runner/GameRunner.h"
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class KXScrollLayer;
class KXSprite;
class ScrollBaseLayer;
class ScrollDoubleLayer;
namespace pl {
class Node;
}

// What the dressing scenes' tests share: the game run through the host's runner with its frames
// undrawn, a child's finger on nodes and on the item menus (categories opened, the list dragged
// until an item shows, items tapped or dragged out), and the log checked when the test ends: a
// warning or error line the test did not declare fails it. Screenshots go to
// <build>/dressing_screens/.
class DressingRun : public testing::Test {
protected:
    void TearDown() override;

    // A new runner on `options` with its frames undrawn, whose failures fail the test; not
    // started. The one before it, if any, ends first.
    GameRunner& newRunner(RunnerOptions options = {});
    GameRunner& game() { return *runner; }
    // The main map as after a first day's play: today's gift had and every medal announced, so
    // the map takes a tap on a room at once.
    static void quietenTheMap();

    // Taps the node's centre.
    void tapNode(pl::Node* node);
    static pl::Vec2 centreOf(pl::Node* node);

    // Opens a category of the two-column menu and waits for its items' scroll demonstration.
    void openCategory(ScrollDoubleLayer* menu, const std::string& category);
    // The item's icon in the menu's open category, or null.
    static KXSprite* itemIcon(ScrollBaseLayer* menu, const std::string& category, int number);
    // Brings the item into view and taps it, or drags it to `to` (world) and lets go; no frame
    // runs after the finger is off.
    void touchItem(ScrollBaseLayer* menu, const std::string& category, int number);
    void dropItem(ScrollBaseLayer* menu, const std::string& category, int number,
                  const pl::Vec2& to);

    // Particle systems of that file in the running scene.
    int particlesPlaying(const std::string& file) const;
    bool screenshot(const std::string& name);

    void expectLog(const std::string& part) { logExpectations.expect(part); }
    void allowLog(const std::string& part) { logExpectations.allow(part); }
    // Checks the log of the runner so far against what the test declared, and forgets the parts.
    void verifyLog();

    std::unique_ptr<GameRunner> runner;

private:
    static pl::Rect shownPartOf(KXScrollLayer* column);
    void scrollIntoView(pl::Node* node, KXScrollLayer* column);

    LogExpectations logExpectations;
};
