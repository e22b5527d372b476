/*
 * Builds a grid of text items, one per game, and shows it in a modal dialog over the running
 * scene. The positions are computed from the game numbers and the window's size. A click on a game
 * goes through the loading scene if that game is registered, and the back item closes the dialog
 * that holds the menu.
 */
#include "core/app/TestGameMenu.h"

#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/Label.h"
#include "platform/render/Menu.h"

#include <vector>

int DEBUG_APP = 0;

namespace {

constexpr float TITLE_FONT_SIZE = 28;
constexpr int COLUMNS = 4;
constexpr float COLUMN_WIDTH = 250;
constexpr float ROW_HEIGHT = 60;

// The place of a game's item: four columns from the left, rows from the top.
pl::Vec2 itemPosition(int game, float left, float top) {
    // Numbers start at 1 and the index at 0. Game 6 has index 5, so column 1 and row 1, at left +
    // 250 and top - 60; game 21 has index 20, so column 0 and row 5, at top - 300.
    int index = game - TestGameMenu::FIRST_GAME;
    return pl::Vec2(left + float(index % COLUMNS) * COLUMN_WIDTH,
                    top - float(index / COLUMNS) * ROW_HEIGHT);
}

} // namespace

void TestGameMenu::show() {
    pl::Scene* running = pl::Director::getInstance().getRunningScene();
    TestGameMenu* menu = pl::create<TestGameMenu>();
    if (!running || !menu) {
        return;
    }
    if (OVModalDialog* dialog = OVModalDialog::create(menu, true)) {
        running->addChild(dialog);
        dialog->show(OVModalDialogAnimationTypeEase);
    }
}

bool TestGameMenu::init() {
    if (!KXLayer::init()) {
        return false;
    }
    pl::Size window = pl::Director::getInstance().getWinSize();
    // The rows of the 21 games and the back item, centred on the window's height.
    float top = window.height - (window.height - 360) * 0.5f;
    // The four columns of 250 make 1000, centred on the window, and 125 is half a column. A window
    // 1363 wide gives 306.5.
    float left = 125 + (window.width - 1000) * 0.5f;

    if (pl::Label* title = pl::Label::createWithSystemFont(
            "Test Menu", pl::MenuItemFont::getFontName(), TITLE_FONT_SIZE)) {
        title->setPosition(window.width * 0.5f, top + 100);
        addChild(title);
    }

    std::vector<pl::MenuItem*> items;
    for (int i = FIRST_GAME; i <= LAST_GAME; ++i) {
        GameNumber n = GameNumber(i);
        pl::MenuItemFont* item = pl::MenuItemFont::create(
            Common::getGameName(n), [this, n](pl::Ref* sender) { onMenuItemClick(sender, n); });
        if (!item) {
            // The game's place stays blank, as the positions come from the game number and not
            // from the count of items made.
            continue;
        }
        item->setPosition(itemPosition(i, left, top));
        item->setName(Common::getGameName(n));
        items.push_back(item);
    }
    if (pl::MenuItemFont* back = pl::MenuItemFont::create(
            "Back", [this](pl::Ref* sender) { onMenuItemBackClick(sender); })) {
        back->setPosition(window.width * 0.5f, itemPosition(LAST_GAME, left, top).y - 100);
        back->setName("Back");
        items.push_back(back);
    }
    pl::Menu* menu = pl::Menu::createWithArray(items);
    if (!menu) {
        return false;
    }
    // Puts the menu's origin on the layer's, so that the items' positions count in layer
    // coordinates.
    menu->setPosition(0, 0);
    addChild(menu);
    return true;
}

void TestGameMenu::onMenuItemClick(pl::Ref*, GameNumber n) {
    // A number without a registered loader does nothing when clicked.
    if (PLoader::getLoader(n)) {
        Loading::gotoScene(n, nullptr);
    }
}

void TestGameMenu::onMenuItemBackClick(pl::Ref*) {
    // The cast gives null when the parent is not such a dialog, and the click then has no effect.
    if (auto* dialog = dynamic_cast<OVModalDialog*>(getParent())) {
        dialog->close(-1);
    }
}
