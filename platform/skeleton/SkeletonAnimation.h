#pragma once

#include "platform/engine/Node.h"
#include "platform/render/ProgramHolder.h"
#include "platform/render/RenderTypes.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonClipping.h"
#include "platform/skeleton/TwoColorTriangles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl {

class Atlas;
class AtlasAttachmentLoader;
class AtlasTextureLoader;
class MeshAttachment;
class RegionAttachment;
class SkeletonData;
class Texture2D;

// The skeleton node: a skeleton and its animation state drawn as a node. Each frame it advances
// the state by the frame's time times its time scale, poses the skeleton and draws its region
// and mesh attachments through the renderer, clipped by its clipping attachments and tinted by
// the node's displayed colour and opacity; slots with a dark colour draw in two colours, unless
// the node draws through a program of its own. Page textures sample as their atlas pages say.
// It either shares skeleton data someone else keeps alive or owns data (and atlas) it loaded.
// Engine thread only.
class SkeletonAnimation : public Node, public ProgramHolder {
public:
    using TrackListener = std::function<void(int trackIndex)>;
    using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
    using EventListener = std::function<void(int trackIndex, const SkeletonEvent& event)>;

    // On data the caller keeps alive for the node's life.
    static SkeletonAnimation* createWithData(const SkeletonData* data);
    // Loads and owns both files; the atlas pages take their textures as pageTextureLoader says.
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile,
                                                 const std::string& atlasFile, float scale = 1);
    // Loads and owns the skeleton data on an atlas the caller keeps alive for the node's life.
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, const Atlas& atlas,
                                                 float scale = 1);

    bool initWithData(const SkeletonData* data);
    bool initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale);
    bool initWithJsonFile(const std::string& jsonFile, const Atlas& atlas, float scale);

    // Page textures from the per-slot attachment texture registry first, else the engine's
    // texture cache (which off the GL thread hands out only what it has already).
    static std::shared_ptr<AtlasTextureLoader> pageTextureLoader();

    const SkeletonData& getSkeletonData() const { return *data; }
    bool ownsSkeletonData() const { return ownedData != nullptr; }
    Skeleton& getSkeleton() { return *skeleton; }
    const Skeleton& getSkeleton() const { return *skeleton; }
    AnimationState& getState() { return *state; }
    AnimationStateData& getStateData() { return *stateData; }

    float getTimeScale() const { return timeScale; }
    void setTimeScale(float value) { timeScale = value; }

    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0) const { return state->getCurrent(track); }
    void clearTrack(int track = 0) { state->clearTrack(track); }
    void clearTracks() { state->clearTracks(); }
    bool setMix(const std::string& from, const std::string& to, float duration);

    Bone* findBone(const std::string& name) const { return skeleton->findBone(name); }
    Slot* findSlot(const std::string& name) const { return skeleton->findSlot(name); }
    bool setSkin(const std::string& name) { return skeleton->setSkin(name); }
    void setSkin(const Skin* skin) { skeleton->setSkin(skin); }
    const Attachment* getAttachment(const std::string& slot, const std::string& name) const {
        return skeleton->getAttachment(slot, name);
    }
    bool setAttachment(const std::string& slot, const std::string& name) {
        return skeleton->setAttachment(slot, name);
    }
    void setToSetupPose() { skeleton->setToSetupPose(); }
    void setBonesToSetupPose() { skeleton->setBonesToSetupPose(); }
    void setSlotsToSetupPose() { skeleton->setSlotsToSetupPose(); }
    void updateWorldTransform() { skeleton->updateWorldTransform(); }

    // Each replaces the one set before; the full listener hears every event.
    void setStartListener(TrackListener listener) { listeners.start = std::move(listener); }
    void setInterruptListener(TrackListener listener) { listeners.interrupt = std::move(listener); }
    void setEndListener(TrackListener listener) { listeners.end = std::move(listener); }
    void setDisposeListener(TrackListener listener) { listeners.dispose = std::move(listener); }
    void setCompleteListener(CompleteListener listener) {
        listeners.complete = std::move(listener);
    }
    void setEventListener(EventListener listener) { listeners.event = std::move(listener); }
    void setAnimationListener(AnimationStateListener listener) {
        listeners.all = std::move(listener);
    }
    // Hears one entry's events, through onTrackEntryEvent.
    void setTrackEntryListener(TrackEntry* entry, AnimationStateListener listener);

    // What the state reports; the default calls the listeners above.
    virtual void onAnimationStateEvent(const AnimationStateEvent& event);
    // What an entry given a listener reports; the default calls that listener.
    virtual void onTrackEntryEvent(const AnimationStateEvent& event,
                                   const AnimationStateListener& listener);

    // Advances by `dt` times the time scale: the state, then the pose and world transforms.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    // The box of the shown region and mesh attachments, scaled by the node's scale and moved
    // by its position, in the parent's space; a point at the position when none is shown.
    Rect getBoundingBox() const override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    ~SkeletonAnimation() override;

protected:
    friend class Creation;
    SkeletonAnimation() = default;

private:
    struct Listeners {
        TrackListener start, interrupt, end, dispose;
        CompleteListener complete;
        EventListener event;
        AnimationStateListener all;
    };
    // What draws in one go: quads of one colour, or two-colour triangles.
    struct Batch {
        Texture2D* texture = nullptr;
        BlendFunc blend{0, 0};
        bool twoColor = false;
        std::vector<V3F_C4B_T2F_Quad> quads;
        TwoColorTriangles triangles;
    };

    void setUp();
    void drawSlot(const Slot& slot, Renderer* renderer, const Mat4& transform);
    void drawRegion(const Slot& slot, const RegionAttachment& region, Renderer* renderer,
                    const Mat4& transform);
    void drawMesh(const Slot& slot, const MeshAttachment& mesh, Renderer* renderer,
                  const Mat4& transform);
    // Clipped when a clipping attachment clips the slot; in two colours for a slot with a dark
    // colour.
    void drawTriangles(Texture2D* texture, const Slot& slot, const Color4F& attachmentColor,
                       const std::vector<float>& vertices, const std::vector<float>& uvs,
                       const unsigned short* triangles, size_t indexCount, Renderer* renderer,
                       const Mat4& transform);
    // Starts a new batch when texture, blending or the number of colours change.
    void startBatch(Texture2D* texture, const Slot& slot, Renderer* renderer,
                    const Mat4& transform);
    void flush(Renderer* renderer, const Mat4& transform);
    bool drawsInTwoColors(const Slot& slot) const;
    Color4B vertexColor(const Slot& slot, const Color4F& attachmentColor, bool premultiplied) const;
    static Color4B darkColor(const Slot& slot, const Color4B& light, bool premultiplied);

    std::unique_ptr<Atlas> ownedAtlas;
    std::unique_ptr<AtlasAttachmentLoader> ownedLoader;
    std::unique_ptr<SkeletonData> ownedData;
    const SkeletonData* data = nullptr;
    std::shared_ptr<AnimationStateData> stateData;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
    float timeScale = 1;
    Listeners listeners;
    Batch batch;
    SkeletonClipping clipper;
    std::vector<float> worldVertices;
    std::vector<float> regionUVs;
};

} // namespace pl
