#pragma once

#include "core/flow/PBase.h"

// The level menu of spot the difference: five level buttons "001" to "005"; a tap stores its
// level for the game and opens it. No scene of the game leads here; it is reached through the
// loading scene under its number like every scene. Engine thread only.
class P004Menu : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p004_menu.json";

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumber(22); }
    bool init() override;
    void onEnterTransitionDidFinish() override;

protected:
    P004Menu() = default;

private:
    void initButton();
    void onLevelClicked(pl::Node* button);
};
