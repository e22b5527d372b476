#pragma once

#include "games/dressing/DressLayer.h"

// The mascot's dress-up (game 1, room 1): the dress-up frame on the mascot with her saved
// outfit. Every change is saved in her outfit file and tells the main map that she changed.
// Engine thread only.
class P001 : public DressLayer {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p001_posy_dress.json";

    static pl::Node* createSceneNode(void* data);
    // Queues the layout and the mascot's skeleton for background loading.
    static void asyncLoadSceneResource();

    using DressLayer::init;
    bool init() override;
    GameNumber getGameNumber() const override { return GameNumber(1); }
    // The menu, the star bar and the hint icon stay out of the snapshot.
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    // The buttons and the star bar come in, then the mode icons.
    void onEnterTransitionDidFinish() override;

private:
    P001() = default;
};
