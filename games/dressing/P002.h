#pragma once

#include "games/dressing/DressLayer.h"
#include "platform/base/RefPtr.h"

#include <map>
#include <string>
#include <vector>

// The guests' dress-up (game 2, room 2): the dress-up frame on one guest at a time, with a
// column of four guest icons that switch the guest being dressed until a challenge ends. Each
// guest keeps her own outfit file. Engine thread only.
class P002 : public DressLayer {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p002_guest_dress.json";
    static constexpr const char* ICON_FOLDER = "game/03_minigame/p001/ui/";

    static pl::Node* createSceneNode(void* data);
    // Queues the layout; the guests' skeletons load as their characters are made.
    static void asyncLoadSceneResource();

    ~P002() override;

    using DressLayer::init;
    bool init() override;
    GameNumber getGameNumber() const override { return GameNumber(2); }
    // The guest icon column, flying in from the left.
    void showModelsUI() override;
    // The guest behind the icon becomes the one dressed (made on first use).
    void changeModel(pl::Node* icon, KXTouchEvent* event);
    // Ends the challenge; the guest icons leave to the left.
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    void onEnterTransitionDidFinish() override;

    // The guests made so far, by key; the characters are children of the layout's
    // "free_skeleton" parent, which owns them.
    std::map<std::string, Model*> guestModels;
    // In creation order, the lowest first; one reference each.
    std::vector<pl::RefPtr<KXSprite>> guestIcons;

private:
    P002() = default;

    void setGuestIconsVisible(bool visible);
};
