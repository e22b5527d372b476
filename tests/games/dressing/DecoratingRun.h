#pragma once

#include "tests/games/dressing/DressingRun.h"

#include <functional>
#include <string>
#include <vector>

class PBase;

// The room decoration and the photo booth played as a child plays them: the game started
// through the host's runner on the asset pack (in a folder of the test's own, so a second start
// is a relaunch on the same device), the scene entered from its room on the main map through the
// loading scene, its dialogue skipped, menu categories and items tapped or dragged out where they
// stand, frames stepped.
class DecoratingRun : public DressingRun {
protected:
    void TearDown() override;

    // Starts (or starts again) the game and enters the scene of that number from its room on
    // the main map, with its dialogue skipped; null (and a failure) when it does not show.
    // `beforeEntry` runs once the game has started, before the scene is asked for.
    PBase* enterScene(int number, const std::function<void()>& beforeEntry = nullptr);
    PBase* scene() const;
    // The writable folder of the device, the same for every start of the test.
    std::string writableFolder() const { return runner->writableFolder(); }

    // Brings the item into view, taps it and lets the tap's effects play.
    void tapItem(ScrollBaseLayer* menu, const std::string& category, int number);
    static bool isItemSelected(ScrollBaseLayer* menu, const std::string& category, int number);
    // Drags the item out of the menu to `to` (world) and lets go.
    void dragItemTo(ScrollBaseLayer* menu, const std::string& category, int number,
                    const pl::Vec2& to);

    // The Java calls with that action code so far.
    std::vector<pl::JavaCall> callsWithCode(int code) const;
    // A picture the device's camera took, where its Java side keeps it: a plain colour of that
    // size; its path.
    std::string devicePhoto(int width, int height);

    // Frames until the star dialog shows; the stars it gives, or -1 when it does not show.
    int waitForStarDialog(double limit = 15);
    // Frames until the main map shows.
    bool waitForMainMap(double limit = 15);

private:
    void skipDialogue();
    // The child taps the room on the main map, which goes through the loading scene.
    bool comeInFromTheMap(int number);

    std::string folder;
};
