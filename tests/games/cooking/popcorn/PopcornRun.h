#pragma once

#include "core/flow/PBase.h"
#include "games/cooking/popcorn/CornSprite.h"
#include "tests/games/cooking/CookingRun.h"

#include <string>

class KXSprite;

// The cooking run taken into a step of the popcorn activity, with what the steps add: the
// opening dialogue skipped, the step's own change to the next one, and the child's gestures on
// each step.
class PopcornRun : public CookingRun {
protected:
    void SetUp() override;

    // The game started and the scene of that number shown, or null (and a failure).
    PBase* startScene(int number);
    // The game started on a fresh install and taken to the main map as a child goes there (the
    // host's walk of that road, its screenshots under <build>/games_screens/popcorn_road/),
    // then a tap on the popcorn's room: the loading scene, then the peeling; null (and a
    // failure) otherwise.
    PBase* startFromTheRoom();
    GameRunner& game() { return *runner; }
    // Frames until the opening dialogue can be skipped, and a tap on its skip button.
    bool skipDialogue();
    // Frames until the loading scene has started a change to that number and the scene shows.
    bool waitForChangeTo(int number, double limit = 12);
    // The middle of the shown scene's layout node in world space.
    pl::Vec2 layoutCentre(const std::string& name);
    // "001" for 1.
    static std::string zoneName(int number);

    // A finger down at `from`, one move to `to`, and up again there.
    void stroke(const pl::Vec2& from, const pl::Vec2& to);
    // The slicing: frames until a kernel of that kind flies inside the screen, or null.
    CornSprite* waitForKernel(cornType kind);
    // A finger moving over the middle of the kernel; the next frame takes a sliced kernel away.
    void sliceOver(CornSprite* corn);
    // The cup: items of its two menus.
    KXSprite* cupItem(int number);
    KXSprite* decoItem(int number);
    // Opens the second menu's category (0 candy, 1 decorations, 2 flags) and waits until its
    // items have shown their end and scrolled back.
    void openCategory(int index);
};
