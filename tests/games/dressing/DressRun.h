#pragma once

#include "games/dressing/DressLayer.h"
#include "platform/base/Value.h"
#include "tests/games/dressing/DressingRun.h"

#include <functional>
#include <string>

class KXSprite;
class Model;

// A piece of the menu: the menu category that lists it, its own category and number.
struct Piece {
    const char* menuCategory;
    const char* category;
    int number;
};

// A dress-up scene played as a child plays it: the game started through the host's runner on
// the asset pack, the scene entered from its room on the main map through the loading scene, its
// mode icons, menu items, guest icons and buttons tapped or dragged where they stand on screen,
// frames stepped.
class DressRun : public DressingRun {
protected:
    // Starts the game and goes from the main map, by a tap on the room, to the dress-up scene of
    // that number (1 or 2); null (and a failure) when it does not show. Its entry transition is
    // over on return. `beforeEntry` runs once the game has started, before the map.
    DressLayer* enterScene(int number, const std::function<void()>& beforeEntry = nullptr);
    // Back to the main map (unless it shows) and into the room again, as a child comes back.
    DressLayer* enterAgain(int number);
    DressLayer* scene() const;

    // Taps a mode icon once it has landed, and waits until dressing has begun (menu in).
    void chooseMode(bool challenge);
    // Opens a category of the menu (waiting for its items' first scroll demonstration).
    void openCategory(const std::string& category);
    // The item's icon in the open category, or null.
    KXSprite* itemIcon(const std::string& itemCategory, int number) const;
    // Scrolls the item column until the item shows, taps it and lets the tap's effects play.
    void tapItem(const std::string& itemCategory, int number);
    // Drags the item out of the menu to `to` (world) and lets go.
    void dragItemTo(const std::string& itemCategory, int number, const pl::Vec2& to);

    // The judge of the challenge, once it stands at the judge's place; null before.
    static Model* judgeOf(DressLayer* dress);
    // Frames until the star dialog shows that many stars; false after 15 s.
    bool waitForStarDialog(int stars);
    // After the star dialog the game goes back to the main map, which gives the room its stars.
    void expectReturnToMap(int room, int stars);

    // The outfit file of the character, as a map (empty when there is none).
    pl::ValueMap savedOutfit(const std::string& modelKey) const;
    void saveOutfit(const std::string& modelKey, const pl::ValueMap& outfit) const;
};
