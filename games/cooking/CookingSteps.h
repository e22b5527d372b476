#pragma once

#include "platform/base/Geometry.h"

#include <functional>
#include <initializer_list>

class KXSprite;
class KXTouchEvent;
class PBase;
class ScrollLayer;
class StarProgressBar;

namespace pl {
class Node;
}

// What the cookie steps do alike: their star bars and layout, their buttons coming in, places
// in world space, the switch that asks to be tapped, the item menu on the right. Engine thread
// only.
class CookingSteps {
public:
    enum : int { TAG_SWITCH_VOICE = 61231 };
    using ItemHook = std::function<void(KXSprite* item, KXTouchEvent* event)>;

    CookingSteps() = delete;

    // The star bar (slot 1), the star progress bar on the left and the layout; null with a
    // log line when one of them cannot be made.
    static StarProgressBar* initStarsAndLayout(PBase* scene, const char* layout);
    // The home and camera buttons fly in, the star bar and the star progress bar show.
    static void showButtonsAndStars(PBase* scene, StarProgressBar* progress);
    // Shows or hides each node given; null ones are skipped.
    static void setVisible(std::initializer_list<pl::Node*> nodes, bool visible);
    static pl::Vec2 worldOf(pl::Node* node);
    // The place the node's touch mixin saved, else where it stands.
    static pl::Vec2 savedPositionOf(pl::Node* node);
    // The switch bounces once under a finger turned to point at it from below, takes taps, and
    // the scene asks for a tap now and every 6 s (its action of TAG_SWITCH_VOICE) until stopped.
    static void askForSwitch(PBase* scene, KXSprite* button, const pl::Vec2& fingerAt);
    // Stops the asking: the voice, the bounce and the finger; the switch takes no more taps.
    static void stopAskingForSwitch(PBase* scene, KXSprite* button);

    // The menu of `category` on the right of the scene; an item it lets the finger take runs
    // `onTaken` (the scene's hints stop), its taps and drops go to the scene's hooks. Null when
    // the menu cannot be made.
    static ScrollLayer* createMenu(PBase* scene, const char* category,
                                   std::function<void()> onTaken, ItemHook onClicked,
                                   ItemHook onDropped);
    // The node dragged out of the menu for the item, or null.
    static pl::Node* dragNodeOf(KXSprite* item);
    // The dragged node flies back to the item, which the menu then takes again.
    static void returnToMenu(ScrollLayer* menu, pl::Node* dragNode, KXSprite* item);
    // The finger drags from the menu to the target, after `delay`, once.
    static void playMenuDragTip(PBase* scene, ScrollLayer* menu, pl::Node* target, float delay);
};
