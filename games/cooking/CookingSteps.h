#pragma once

#include "platform/base/Geometry.h"

class KXSprite;
class PBase;
class StarProgressBar;

namespace pl {
class Node;
}

// What the cookie steps do alike: their star bars and layout, places in world space, the
// switch that asks to be tapped. Engine thread only.
class CookingSteps {
public:
    enum : int { TAG_SWITCH_VOICE = 61231 };

    CookingSteps() = delete;

    // The star bar (slot 1), the star progress bar on the left and the layout; null with a
    // log line when one of them cannot be made.
    static StarProgressBar* initStarsAndLayout(PBase* scene, const char* layout);
    static pl::Vec2 worldOf(pl::Node* node);
    // The place the node's touch mixin saved, else where it stands.
    static pl::Vec2 savedPositionOf(pl::Node* node);
    // The switch bounces once under a finger turned to point at it from below, takes taps, and
    // the scene asks for a tap now and every 6 s (its action of TAG_SWITCH_VOICE) until stopped.
    static void askForSwitch(PBase* scene, KXSprite* button, const pl::Vec2& fingerAt);
    // Stops the asking: the voice, the bounce and the finger; the switch takes no more taps.
    static void stopAskingForSwitch(PBase* scene, KXSprite* button);
};
