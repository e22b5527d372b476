#pragma once

#include <functional>

namespace pl {
class Node;
}
class KXLayerJson;
class OVModalDialog;

// The small modal dialogs every scene can open, each a layout at the window's centre: the info
// dialog (contact, rating), the crowd notice and the photo contest's tip. Sounds play through
// the game's sound controller. Engine thread only.
class CommonDialogs {
public:
    enum : int { INFO_Z = 12000, CROWD_Z = 1001, CONTEST_TIP_Z = 9010 };

    struct LayoutDialog {
        KXLayerJson* layout = nullptr;
        OVModalDialog* dialog = nullptr;
    };

    CommonDialogs() = delete;

    // The layout centred in the window inside a hidden modal dialog, added to `parent` at `z`;
    // both null, with a log line, when the layout does not load.
    static LayoutDialog open(const char* file, bool autoRemove, pl::Node* parent, int z);

    static void showInfoDialog(pl::Node* parent);
    static void showCrowdDialog(pl::Node* parent);
    // The tip shown before the first contest e-mail of a scene: "go" calls `go`.
    static void showContestTip(pl::Node* parent, std::function<void()> go);
};
