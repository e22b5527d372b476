#pragma once

#include "framework/nodes/KXBase.h"

#include "platform/render/Bounds3D.h"
#include "platform/render/Sprite3D.h"

#include <cstdint>
#include <string>

class DrawNode3D;

namespace pl {
class Action;
class Camera;
} // namespace pl

// The engine's 3D model sprite with the touch mixin. A model has no flat content rectangle, so a
// touch hits it when the ray from the touched point through the camera meets the model's box
// (the visible meshes' boxes, or a custom box) carried into the world by the node's transform.
// It plays the model's mesh animations by file and name, and can show its touch box as a green
// wire cube (a DrawNode3D child) for debugging.
//
// Touches and the camera's unprojection both work in design units of the window, so the hit test
// holds at any view scale. The camera is held by reference; none means the default camera of the
// running scene. Engine thread only.
class KXSprite3D : public pl::Sprite3D, public KXBase {
public:
    // Null when the model cannot be loaded. The content size is the model box's width and height.
    static KXSprite3D* create(const std::string& modelFile, pl::Camera* camera);
    // The same, with every mesh textured from `textureFile`.
    static KXSprite3D* create(const std::string& modelFile, const std::string& textureFile,
                              pl::Camera* camera);
    ~KXSprite3D() override;

    virtual bool initWithFile(const std::string& modelFile, pl::Camera* camera);
    virtual pl::Camera* getCamera3d() const { return camera3d; }
    virtual void setCamera3d(pl::Camera* camera);
    // The file's default animation (the first by name) from the model file.
    virtual pl::Action* playAnimation(float fromTime, float duration, int repeatCount,
                                      bool stopOthers);
    // Runs the named animation of `animationFile` (the model file when empty) from `fromTime`
    // for `duration` seconds, `repeatCount` times (forever below 1), after stopping every other
    // action with `stopOthers`. Null when there is no such animation.
    virtual pl::Action* playAnimation(const std::string& animationFile,
                                      const std::string& animationName, float fromTime,
                                      float duration, int repeatCount, bool stopOthers);

    const std::string& getModelFileName() const { return modelFileName; }
    const std::string& getModelTextureFileName() const { return modelTextureFileName; }

    // The custom box while it is on; otherwise the box of the visible meshes, in model space
    // (empty when none is visible).
    const pl::AABB& getTouchAABB();
    void setCustomizeTouchAABB(const pl::AABB& box);
    void cancelCustomizeTouchAABB() { customTouchAABBEnabled = false; }
    bool isCustomizeTouchAABBEnabled() const { return customTouchAABBEnabled; }

    void setDebugDrawEnabled(bool on);
    bool isDebugDrawEnabled() const { return debugDrawEnabled; }
    DrawNode3D* getDebugDrawNode() const { return debugDrawNode; }

    int getKXInstanceType() const override { return KXSprite3DType; }
    bool containsTouchLocation(pl::Touch* touch) override;
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}
    pl::Size getContentScaleSize() override;
    // The node's bounding box in world space; a node without a parent is its own world.
    pl::Rect getContentRectInWorld() override;
    pl::Rect getContentRectInNode() override;
    // Made from the same model (and texture file) without a camera of its own.
    KXBase* clone(bool withTouch, bool cloneOthers) override;

    void onEnter() override;
    void onExit() override;
    // Redraws the debug cube around the current touch box.
    void update(float dt) override;

protected:
    KXSprite3D() = default;

private:
    // The camera of the hit test, or null when there is none.
    pl::Camera* hitTestCamera() const;

    std::string modelFileName;
    std::string modelTextureFileName;
    bool debugDrawEnabled = false;
    // A child while debug drawing is on; the tree owns it.
    DrawNode3D* debugDrawNode = nullptr;
    pl::AABB touchAABB;
    pl::AABB customTouchAABB;
    bool customTouchAABBEnabled = false;
    pl::Camera* camera3d = nullptr;
};
