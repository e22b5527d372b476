#pragma once

#include "framework/nodes/KXRefList.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace pl {
class CallFunc;
class FiniteTimeAction;
class Image;
class Node;
class ParticleSystem;
class RenderTexture;
} // namespace pl
class KXLayerJson;
class KXSkeletonAnimation;
class KXSprite;

// A screen side. The finger point hint also takes the diagonal.
enum _eDirection {
    eDirectionLeft = 0,
    eDirectionRight = 1,
    eDirectionTop = 2,
    eDirectionBottom = 3,
    eDirectionDiagonal = 4
};

// The game's shared static helpers. Their tables (last voice, particle turns, last positions)
// live for the whole process; the tap throttle's is the framework's. Engine thread only.
class HVUtils {
public:
    HVUtils() = delete;

    // --- Particles and skeletons

    // "particles/" is put in front of a name that lacks it and ".plist" after one that lacks
    // it; the system removes itself when finished and sits at the middle of the parent's
    // content size. Null for a null name or parent, or a file that does not load.
    static pl::ParticleSystem* playParticle(const char* name, pl::Node* parent, int z);
    // Plays the first `count` names in turn, one per call, at z 200: successive calls with the
    // same names (in the same order) go round them.
    template <typename... Names>
    static pl::ParticleSystem* orderPlayParticle(pl::Node* parent, int count, Names... names) {
        return orderPlayParticleList(parent,
                                     firstNames(count, {static_cast<const char*>(names)...}));
    }
    static pl::ParticleSystem* orderPlayParticleList(pl::Node* parent,
                                                     const std::vector<const char*>& names);
    // Every direct particle child keeps itself (no removal when finished) and is shown and
    // restarted, or hidden with its emission stopped.
    static void setIsParticlesInNodeVisible(pl::Node* node, bool visible);
    // Whether the world point lies in the polygon of the slot's bounding-box attachment in the
    // skeleton's current pose; false for a missing slot or another kind of attachment.
    static bool isPointInSkeletonBoundbox(const pl::Vec2& point, KXSkeletonAnimation* skeleton,
                                          const char* slot);
    // Plays the first `count` names one after another on track 0 (null names skipped), only the
    // last one with `loop`; the summed durations in seconds.
    template <typename... Names>
    static float playSkeletonAnimationQueue(KXSkeletonAnimation* skeleton, bool loop, int count,
                                            Names... names) {
        return playSkeletonAnimationList(skeleton, loop,
                                         firstNames(count, {static_cast<const char*>(names)...}));
    }
    static float playSkeletonAnimationList(KXSkeletonAnimation* skeleton, bool loop,
                                           const std::vector<const char*>& names);
    // Shuffles `bones` in place, then puts a sprite of a randomly chosen picture on each of the
    // first `count` bones at `offset` (following neither rotation nor scale), as children of
    // the skeleton one z above its own. The list holds the caller's reference on each sprite.
    static KXRefList<KXSprite> bindSpriteToSkeleton(KXSkeletonAnimation* skeleton,
                                                    const std::vector<std::string>& pictures,
                                                    std::vector<std::string>& bones, int count,
                                                    const pl::Vec2& offset);

    // --- Node placement

    // Moves the node under `parent` at `z` (-1: its own local z) keeping its place, scale and
    // rotation on screen; its actions go on.
    static void reorderNodeToOtherParent(pl::Node* node, pl::Node* parent, int z = -1);
    // Just outside the visible screen on that side (one coordinate set), shown at opacity 255.
    // A node narrower than 5 counts as 600 x 600.
    static void setNodeOutScreen(pl::Node* node, _eDirection side);
    // A framework node's drag limit so that its whole content rectangle stays on screen. The
    // second node plays no part.
    static void setNodeJustMoveAbleInScreen(pl::Node* node, pl::Node* unused = nullptr);
    // Changes the anchor without moving the node on screen (a node without a parent just takes
    // the anchor).
    static void setNodeNewAnchorPoint(pl::Node* node, const pl::Vec2& anchor);
    // Slides the node in 0.2 s to the nearest middle of one of `other`'s edges (nearer than
    // 1000) unless the two already touch; a framework node is disabled while it slides. The
    // rectangle plays no part.
    static void adjustNodePostion(pl::Node* node, pl::Node* other,
                                  const pl::Rect& unused = pl::Rect());
    // Shows or hides each of the first `count` named sub-nodes that the layout has.
    template <typename... Names>
    static void setIsShowLayerJsonNodes(KXLayerJson* layout, bool visible, int count,
                                        Names... names) {
        setIsShowLayerJsonNodeList(layout, visible,
                                   firstNames(count, {static_cast<const char*>(names)...}));
    }
    static void setIsShowLayerJsonNodeList(KXLayerJson* layout, bool visible,
                                           const std::vector<const char*>& names);
    // On: the grey program of "shader/gray.vsh" and "shader/gray.fsh", built once; off: the
    // standard program. Only sprite-like nodes (sprites, nine-slices, labels, skeletons) draw
    // through a program.
    static void setNodeGrayEffect(pl::Node* node, bool on);
    // Loads the picture into the sprite at once (premultiplied), then drops unused textures.
    static void replaceSpritePic(KXSprite* sprite, const char* file);
    // A translucent red layer over the node's content, at z 100, to see touch areas.
    static void addTestLayerColorToNode(pl::Node* node);
    // Once per direct child, on a copy of the child list (a child removed by an earlier call is
    // still called, and stays alive for it).
    static void makeNodeChildrenPerformCallback(pl::Node* node,
                                                const std::function<void(pl::Node*)>& callback);

    // --- Tests

    // Whether segments a-b and c-d meet, touching ends and collinear overlaps included.
    static bool isSegmentIntersect(const pl::Vec2& a, const pl::Vec2& b, const pl::Vec2& c,
                                   const pl::Vec2& d);
    // Whether the content rectangles overlap with every transform applied; false for null.
    static bool isNodeIntersectsAnotherNode(pl::Node* a, pl::Node* b);
    // The point is in image pixels with y up; true outside the image (and without one) or where
    // the pixel's alpha is below 5.
    static bool isPointTransparentInImage(const pl::Vec2& point, const pl::Image* image);
    static bool isCameraEnable() { return true; }

    // --- Timing, sound and scene flow

    // The global tap throttle: true for a new key, after more than `milliseconds` since the
    // key's last accepted call, or when the clock went back; a refused call moves nothing.
    static bool canClick(const std::string& key, std::int32_t milliseconds);
    // Starts the key as the one current voice, after `delay` seconds; refused (false) while the
    // previous voice still plays or waits to start, and, with `minGap` of 0.01 s or more, within
    // `minGap` of the last voice accepted by the gap. False too when the sound controller
    // refuses the key.
    static bool playVoice(const std::string& key, float delay, float minGap);
    // Runs the call on the node after `delay` seconds; it ends with the node.
    static void delayExecuteWithNode(pl::Node* node, float delay, pl::CallFunc* call);
    static void delayExecuteWithNode(pl::Node* node, float delay, std::function<void()> call);
    // A white fade over the running scene after `delay`: `first` at full white, `second` once
    // it has cleared. Touches on the scene are held back while it lasts.
    static void changeScene(std::function<void()> first, std::function<void()> second, float delay);
    // For `duration` seconds, turns the node every 0.05 s to face the way it moves, the side
    // giving the picture's own facing. A new call on the node replaces the running one.
    static void updateAngleWhenMove(pl::Node* node, const std::string& key, _eDirection side,
                                    float duration);
    // first..last in random order; empty when first > last.
    static std::vector<int> getShuffleVector(int first, int last);
    // The pieces between runs of separator characters; none for an empty text.
    static std::vector<std::string> split(const std::string& text, const char* separators);
    // The one place of "temp_photo.png": the temporary folder the Java side names (the
    // writable folder when it names none). Every writer of the photo writes there and every
    // reader looks there.
    static std::string getTempPhotoPath();
    // Saves the render texture as the temporary photo (`getTempPhotoPath`) and asks the Java
    // side to add it to the album (actions 17 and 34); false (nothing asked) when it cannot be
    // read or written.
    static bool saveRenderPhotoToAlbum(pl::RenderTexture* render);

    static constexpr const char* TEMP_PHOTO_FILE = "temp_photo.png";
    // Action tag of the turning of `updateAngleWhenMove`.
    static constexpr int kTurnActionTag = 9921;
    // The grey program's name in the program cache.
    static const char* const GRAY_PROGRAM;

    // Empties the tables (not the framework's tap table), for tests.
    static void resetStateForTests();

private:
    // The first `count` names (fewer when fewer are given).
    static std::vector<const char*> firstNames(int count, std::initializer_list<const char*> names);
};
