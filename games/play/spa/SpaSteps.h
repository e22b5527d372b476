#pragma once

#include "platform/base/Geometry.h"

#include <string>
#include <vector>

class KXSkeletonAnimation;
class KXSprite;

namespace pl {
class Node;
} // namespace pl

// What the two steps of the foot spa do alike: the foot's water drops on the bones "shuizhu01"
// to "shuizhu33", the pictures in its toenail slots and its reactions in turn; sounds started
// later and places in world space. Engine thread only.
class SpaSteps {
public:
    SpaSteps() = delete;

    static constexpr int DROP_COUNT = 33;
    static constexpr int TOE_COUNT = 5;
    // The picture that stands for nothing: writing it clears the region instead, whatever the
    // region's size.
    static constexpr const char* NO_PICTURE = "base/none.png";

    // A drop sprite of the picture added to the foot on each drop bone, at that opacity; the
    // foot owns them.
    static std::vector<KXSprite*> addDrops(KXSkeletonAnimation* foot, const char* picture,
                                           int opacity);
    // The toenail slots of toe 1 to 5: the left foot's "lzj%02i" and the right foot's "rzj%02i".
    static std::string leftToenail(int toe);
    static std::string rightToenail(int toe);
    // Writes the picture over the region of the slot's attachment (the shown one when
    // `attachment` is null); NO_PICTURE clears it. False with a log line when the picture does
    // not fit the region.
    static bool putPicture(KXSkeletonAnimation* foot, const std::string& slot,
                           const char* attachment, const std::string& picture);
    // Every toenail bare.
    static void clearToenails(KXSkeletonAnimation* foot);
    // Only while track 0 plays "aniIdle": the next of "aniClick", "aniClick002", "aniShake"
    // after `turn` (which starts at -1), once, and then "aniIdle" looped again. False when the
    // foot was busy.
    static bool playNextReaction(KXSkeletonAnimation* foot, int& turn);

    // The sound key after `delay` seconds, once.
    static void playLater(const char* key, float delay);
    // The format with one number, as the layouts, slots and pictures are named.
    static std::string numbered(const char* format, int number);
    // Where the node's anchor is on screen.
    static pl::Vec2 worldOf(pl::Node* node);
};
