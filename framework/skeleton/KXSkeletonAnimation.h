#pragma once

#include "framework/nodes/KXBase.h"

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonAnimation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KXSkeletonData;

namespace pl {
class Animation;
class Image;
struct EventData;
} // namespace pl

// The framework's skeleton node: the runtime's skeleton node with the touch mixin, so that a
// character can be tapped and dragged. It adds playback by name (forward, queued, reversed), the
// name last started on each track, event times, mixes, slot and bone positions, nodes that follow
// a bone or a slot's attachment each frame, slot opacity and timed slot fades, textures put into
// slots at run time, a bounding box that honours flips and rotation, and cloning.
//
// Made on data the skeleton data cache shares (holding a reference on it), on bare data someone
// else keeps alive, or on data it loaded itself. Times are seconds, angles degrees, positions in
// the node's space unless a name says world. Engine thread only.
class KXSkeletonAnimation : public pl::SkeletonAnimation, public KXBase {
public:
    // name + ".json" with name + ".atlas", through the cache; `scale` has no effect.
    static KXSkeletonAnimation* createWithFile(const char* name, float scale);
    // Through the cache; null (after the cache's log lines) when the pair cannot be loaded.
    static KXSkeletonAnimation* createWithFile(const char* jsonFile, const char* atlasFile,
                                               float scale);
    // Takes one reference on the shared data while the node lives.
    static KXSkeletonAnimation* createWithData(KXSkeletonData* data);
    // On bare data the caller keeps alive for the node's life.
    static KXSkeletonAnimation* createWithData(const pl::SkeletonData* data);
    // Loads and owns the skeleton data, on an atlas the caller keeps alive.
    static KXSkeletonAnimation* createWithFile(const char* jsonFile, const pl::Atlas& atlas,
                                               float scale);
    // Loads and owns both files, outside the cache, and keeps both paths.
    static KXSkeletonAnimation* createOwningFiles(const char* jsonFile, const char* atlasFile,
                                                  float scale);

    ~KXSkeletonAnimation() override;

    const std::string& getSkeletonDataFile() const { return skeletonDataFile; }
    void setSkeletonDataFile(const std::string& file) { skeletonDataFile = file; }
    const std::string& getAtlasFile() const { return atlasFile; }
    void setAtlasFile(const std::string& file) { atlasFile = file; }
    bool isOwnsSkeletonData() const { return ownsSkeletonData(); }

    // --- Playback. Null entries and "" names when a name or track is unknown.
    // Turns a reversed node's time scale forward again first.
    pl::TrackEntry* playAnimation(const char* name, bool loop, int trackIndex = 0);
    // Queues behind the track's last entry; `delay` as the runtime's queue delay.
    pl::TrackEntry* addAnimation(const char* name, bool loop, int trackIndex, float delay = 0);
    using pl::SkeletonAnimation::addAnimation;
    // Plays track 0 backwards from just before the end (of the ten-thousandth loop when looping).
    pl::TrackEntry* playAnimationReverse(const char* name, bool loop);
    void stopAnimation(int trackIndex);
    void stopAllAnimation();
    void pauseAllAnimation();
    void resumeAllAnimation(float timeScale = 1);
    void pauseAnimation(pl::TrackEntry* entry);
    void resumeAnimation(pl::TrackEntry* entry, float timeScale = 1);
    void seekAnimation(pl::TrackEntry* entry, float time);
    bool isAnimationLoop(int trackIndex) const;
    // True for an empty track, else whether the entry has played its animation's length.
    bool isSkeletonAniCompleted(int trackIndex) const;
    const pl::Animation* getAnimation(const char* name) const;
    const pl::EventData* getEvent(const char* name) const;
    // The animation the track plays now.
    std::string getPlayingAnimationName(int trackIndex) const;
    // The animation last started on the track, kept after it ends or the track is cleared.
    std::string getAnimationName(int trackIndex) const;
    // Time of the first key of `eventName` (carrying `eventString` when given) in one timeline
    // of the animation, or in all when `timelineIndex` is -1; -1 when none matches.
    float getAnimationEventTime(const char* animationName, const char* eventName,
                                const char* eventString = nullptr, int timelineIndex = -1) const;
    // The trailing integers are not used.
    void setAnimationMix(const char* from, const char* to, float duration, int = 0);
    // Every ordered pair of two different names of the list.
    void setAnimationMix(const char** names, int count, float duration, int = 0);

    // --- Skins, setup pose and bones
    // Null or "" takes the skin off; an unknown name changes nothing and gives false.
    bool setSkin(const char* name);
    bool setSkin(const std::string& name);
    // Writes the bone's local rotation and updates the world transforms; false when missing.
    // An animation keying that bone overrides it on its next frame.
    bool setBoneRotation(const char* boneName, float degrees);
    // Whether the world point lies in the polygon of the slot's bounding-box attachment, in the
    // current pose; false when the slot is missing or shows another kind of attachment.
    bool isPointInBoundingBox(const pl::Vec2& worldPoint, const char* slotName) const;

    // --- Slots and bones. A missing slot or bone gives (0.5, 0.5) anchors and zero positions.
    // Where the slot bone's origin lies inside the slot's region attachment, 0..1 per axis.
    pl::Vec2 getSlotAnchorPoint(const char* slotName) const;
    pl::Vec2 getSlotAnchorPoint(const pl::Slot* slot) const;
    // Anchor, position (the node's position plus root and bone world positions), attachment
    // size and the bone's local rotation; false (outputs untouched) when the slot is missing.
    bool getSlotInfo(const char* slotName, pl::Vec2& anchor, pl::Vec2& position, pl::Size& size,
                     float& rotation) const;
    bool getSlotInfo(const pl::Slot* slot, pl::Vec2& anchor, pl::Vec2& position, pl::Size& size,
                     float& rotation) const;
    pl::Vec2 getSlotPosition(const char* slotName) const;
    pl::Vec2 getSlotPosition(const pl::Slot* slot) const;
    pl::Vec2 getBonePosition(const char* boneName) const;
    pl::Vec2 getBonePosition(const pl::Bone* bone) const;
    pl::Vec2 getSlotWorldPosition(const char* slotName) const;
    pl::Vec2 getSlotWorldPosition(const pl::Slot* slot) const;
    pl::Vec2 getBoneWorldPosition(const char* boneName) const;
    pl::Vec2 getBoneWorldPosition(const pl::Bone* bone) const;
    void setSlotOpacity(const char* slotName, std::uint8_t opacity);
    void setSlotOpacity(pl::Slot* slot, std::uint8_t opacity);
    // 255 when the slot is missing.
    std::uint8_t getSlotOpacity(const char* slotName) const;
    std::uint8_t getSlotOpacity(const pl::Slot* slot) const;
    // A fade of the slot's alpha to `opacity` over `duration`, replacing a running one.
    void slotFadeTo(const char* slotName, float duration, std::uint8_t opacity);
    void slotFadeTo(pl::Slot* slot, float duration, std::uint8_t opacity);
    void slotFadeIn(const char* slotName, float duration);
    void slotFadeIn(pl::Slot* slot, float duration);
    void slotFadeOut(const char* slotName, float duration);
    void slotFadeOut(pl::Slot* slot, float duration);
    // The alpha stays where the fade left it.
    void stopSlotFadeTo(const char* slotName);
    void stopSlotFadeTo(const pl::Slot* slot);
    void clearSlotFadeTo();

    // --- Nodes that follow a bone each frame, in their parent's space. The node is held by
    // reference while bound; one without a parent is skipped until it has one.
    bool bindNodeToBone(pl::Node* node, const char* boneName, const pl::Vec2& offset,
                        bool followRotation, float rotationOffset, bool followScale, float scale);
    bool bindNodeToBone(pl::Node* node, pl::Bone* bone, const pl::Vec2& offset, bool followRotation,
                        float rotationOffset, bool followScale, float scale);
    // Follows a region attachment of the slot: the named one, else the one shown, else the
    // setup one.
    bool bindNodeToSlotAttachment(pl::Node* node, const char* slotName, const char* attachmentName,
                                  bool followRotation, bool followScale, const pl::Vec2& offset,
                                  float rotationOffset, float scale);
    bool bindNodeToSlotAttachment(pl::Node* node, const char* slotName, bool followRotation,
                                  bool followScale, const pl::Vec2& offset, float rotationOffset,
                                  float scale);
    void removeBindNode(pl::Node* node);

    // --- Textures in slots
    // Makes the slot show the image file (or the texture registered under that name) in the
    // geometry of its setup attachment; `format` names the atlas page format and `flipY` draws
    // the picture upside down. A missing image changes nothing. Replaces this node's earlier
    // texture on that slot.
    void setSlotTexture(const char* slotName, const char* imageFile, const char* format,
                        bool flipY);
    void setSlotTexture(const char* slotName, pl::Texture2D* texture, bool flipY);
    // Drops this node's texture on the slot and leaves the slot without attachment.
    void clearSlotTexture(const char* slotName);
    // Writes the image's pixels over the attachment's region in its shared atlas page (every
    // node drawing that page shows them); without an image, transparent black. The image must
    // have the region's pixel size and the page's alpha kind; rotated regions are refused.
    bool setSlotAttachmentTexture(const char* slotName, const char* attachmentName,
                                  const pl::Image* image);
    bool setSlotAttachmentTexture(const char* slotName, const char* attachmentName,
                                  const char* imageFile);
    bool setSlotAttachmentTexture(const char* slotName, const char* imageFile);
    // Writes back, from the page files, the regions this node has written into shared pages, so
    // that every node drawing those pages shows them as loaded again. A page whose file cannot
    // be read keeps what was written (with a log line).
    void restoreSlotAttachmentTextures();

    // --- Geometry and touch
    // With a rotation, the node-space box carried through the node's transform; else the
    // runtime's box (which honours flips) in the parent's space.
    pl::Rect getBoundingBox() const override;
    // The attachments' box in the node's own unscaled space.
    pl::Rect getSpContentRectInNode() const;
    void setTouchAbleSize(const pl::Size& size);

    // --- The mixin's operations
    int getKXInstanceType() const override { return KXSkeletonType; }
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}
    pl::Size getContentScaleSize() override;
    pl::Rect getContentRectInWorld() override;
    pl::Rect getContentRectInNode() override;
    // A node on the same data: shared data gets one more reference, data this node loaded is
    // taken from the cache by the file paths.
    KXBase* clone(bool withTouch, bool cloneOthers) override;
    // A node on this node's skeleton data without sub-nodes; it keeps that data alive too.
    KXBase* cloneWithSkeletonData(bool withProperties, bool withTouch);

    void onAnimationStateEvent(const pl::AnimationStateEvent& event) override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

protected:
    KXSkeletonAnimation();

private:
    // An attachment this node made for a slot, with the one-page atlas and the loader behind
    // it. Members go in reverse: the attachment, the loader, then the atlas and its texture.
    struct SlotTexture {
        const pl::Slot* slot;
        std::unique_ptr<pl::Atlas> atlas;
        std::unique_ptr<pl::AtlasAttachmentLoader> loader;
        std::unique_ptr<pl::RegionAttachment> attachment;
    };
    // A region of a shared page that setSlotAttachmentTexture wrote, in page pixels.
    struct WrittenRegion {
        const pl::AtlasPage* page;
        int x, y, width, height;
    };
    // A node following a bone; it is retained by the record.
    struct BoundNode {
        pl::Node* node;
        pl::Bone* root;
        pl::Bone* bone;
        pl::Vec2 offset;
        bool followRotation;
        float rotationOffset;
        bool followScale;
        float scaleFactor;
        // The region attachment followed, or null for the bone alone.
        const pl::RegionAttachment* attachment;
    };
    struct SlotFade {
        pl::Slot* slot;
        float speed;
        float target;
    };
    // The summed rotations and multiplied scales of a node and its ancestors.
    struct Chain {
        bool known = false;
        float rotation = 0;
        pl::Vec2 scale{1, 1};
    };

    static KXSkeletonAnimation* finish(KXSkeletonAnimation* node, bool ok);
    void useSharedData(KXSkeletonData* data);
    void copyLook(KXSkeletonAnimation* target, bool withTouch);
    // A node on this node's skeleton data, keeping whatever keeps that data alive.
    KXSkeletonAnimation* nodeOnThisData();

    // The slot's attachment of that name, else the one it shows, else its setup one.
    const pl::Attachment* chooseAttachment(const pl::Slot& slot, const char* attachmentName) const;
    const pl::Attachment* chooseAttachment(const char* slotName, const char* attachmentName) const;
    bool addBinding(pl::Node* node, pl::Bone* bone, const pl::Vec2& offset, bool followRotation,
                    float rotationOffset, bool followScale, float scale,
                    const pl::RegionAttachment* attachment);
    void updateBoundNodes();
    void follow(const BoundNode& bound, Chain& chain);
    void updateSlotFades(float dt);
    void disposeSlotTexture(const pl::Slot* slot, const pl::RegionAttachment* replacement);
    std::unique_ptr<SlotTexture> makeSlotTexture(const pl::Slot& slot, const char* imageFile,
                                                 const char* format, bool flipY) const;

    std::string skeletonDataFile;
    std::string atlasFile;
    KXSkeletonData* sharedData = nullptr;
    // The node whose loaded data a data-only clone draws, held while the clone lives.
    pl::Ref* dataSource = nullptr;
    std::vector<std::unique_ptr<SlotTexture>> slotTextures;
    std::vector<WrittenRegion> writtenRegions;
    std::vector<BoundNode> boundNodes;
    std::vector<SlotFade> slotFades;
    std::map<int, std::string> startedAnimationNames;
};
