#pragma once

#include "framework/nodes/KXProtectedNode.h"

#include "platform/render/Layer.h"

// The engine's layer with the touch mixin: hit where its framework children are, optionally
// clipped by a scissor rectangle, with a protected node drawn among its children, and texture
// loads and suffix swaps passed on to its framework children. Cascading opacity and colour are
// on. Engine thread; the scissor steps run on the renderer, on the same thread.
class KXLayer : public KXProtectedNodeOwner<pl::Layer> {
public:
    static KXLayer* create();

    bool init() override;
    int getKXInstanceType() const override { return KXLayerType; }

    void visit(pl::Renderer* renderer, const pl::Mat4& parentTransform,
               std::uint32_t parentFlags) override;

    // Lets a subclass seed the running extremes of `getContentRectInWorld` before the children
    // are measured (world space); the layer's own leaves them.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    // Shows the layer and loads every direct framework child's texture.
    void loadSpriteTexture(bool async) override;
    // Hides the layer and unloads every direct framework child's texture.
    void unloadSpriteTexture() override;
    pl::Size getContentScaleSize() override;
    // The box around the framework children in world space; the layer's own rectangle when it
    // has none. Plain engine children do not count.
    pl::Rect getContentRectInWorld() override;
    pl::Rect getContentRectInNode() override;
    virtual pl::Rect getSelfRectInWorld();
    virtual pl::Rect getSelfRectInNode();
    KXBase* clone(bool withTouch, bool cloneOthers) override;
    void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* separator, bool async) override;

    // --- Clipping: `area` in the layer's own space, or its parent's with `inParentSpace`.
    void setClipArea(const pl::Rect& area, bool inParentSpace);
    void setClipEnabled(bool on) { clipEnabled = on; }
    bool isClipAreaEnabled() const { return clipEnabled; }
    // The scissor box of the last clipped drawing, in frame-buffer pixels.
    const pl::Rect& getScissorRect() const { return scissorRect; }

protected:
    KXLayer() = default;

    virtual void onBeforeVisitScissor(pl::Renderer* renderer);
    virtual void onAfterVisitScissor(pl::Renderer* renderer);
    void spriteTexture(bool load, bool async);

private:
    pl::Rect clipBoxInFramebuffer() const;
    pl::Rect captureClipBox() const;

    bool clipEnabled = false;
    pl::Rect clipArea;
    bool clipInParentSpace = false;
    pl::Rect scissorRect;
    bool scissorWasEnabled = false;
    pl::Rect previousScissorRect;
    pl::Rect previousViewport;
};
