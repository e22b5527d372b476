#pragma once

namespace pl {
class Node;
}
class KXLayerJson;
class OVModalDialog;

// The dialog that ends an activity: the stars won (1 to 3) and three dancing friends over a
// dimmed scene, with fanfare and fireworks. The dialog is hidden until `delay` has passed; the
// back key does not close it. Engine thread only.
class StarDialog {
public:
    static constexpr const char* LAYOUT = "game/json/stars.json";
    // The scene goes on this long for each star shown, and SHOWN_SECONDS more, after the delay.
    static constexpr float SECONDS_PER_STAR = 0.7f;
    static constexpr float SHOWN_SECONDS = 5;
    // Seconds after the dialog appears when the cheer sounds.
    static constexpr float CHEER_DELAY = 1;

    StarDialog() = delete;

    static int clampStars(int stars);
    // Whether the analytics hear of this finish count (the 5th, the 10th, every 10th to 90).
    static bool isFinishCountReported(int count);
    // The dialog with `stars` (1 to 3) in `scene`, appearing `delay` seconds later; null when
    // its layout does not load.
    static OVModalDialog* open(pl::Node* scene, int stars, float delay);

private:
    static void appear(OVModalDialog* dialog, KXLayerJson* layout, int stars);
    static void playFriends(KXLayerJson* layout, int stars);
};
