/*
 * Loads a 3D model as a scene node, plays its mesh animations and decides whether a touch hits it.
 * The hit test turns the touch into a world-space ray through the camera and checks it against the
 * box from getTouchAABB, carried along by the node's transform. While debug drawing is on, update
 * draws its cube from that same box, so the cube shows what the hit test uses. The model and
 * texture file names are kept from creation, because clone and playAnimation depend on them.
 */
#include "framework/nodes/KXSprite3D.h"

#include "framework/nodes/DrawNode3D.h"

#include "platform/base/Ref.h"
#include "platform/engine/CompositeActions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "platform/render/Animation3D.h"
#include "platform/render/Camera.h"

namespace {

const pl::Color4F DEBUG_BOX_COLOR(0, 1, 0, 1);

} // namespace

// --- Creation

KXSprite3D* KXSprite3D::create(const std::string& modelFile, pl::Camera* camera) {
    auto* sprite = new KXSprite3D();
    if (!sprite->initWithFile(modelFile, camera)) {
        // The sprite is not in the autorelease pool yet, so a failed load deletes it at once; the
        // destructor gives back the camera reference that initWithFile took before loading.
        delete sprite;
        return nullptr;
    }
    pl::Vec3 size = sprite->getAABB().getSize();
    sprite->setContentSize(pl::Size(size.x, size.y));
    sprite->autorelease();
    return sprite;
}

KXSprite3D* KXSprite3D::create(const std::string& modelFile, const std::string& textureFile,
                               pl::Camera* camera) {
    KXSprite3D* sprite = create(modelFile, camera);
    if (sprite) {
        sprite->setTexture(textureFile);
        // clone reads this name to choose the textured create; an empty name makes the copy from
        // the model file alone.
        sprite->modelTextureFileName = textureFile;
    }
    return sprite;
}

KXSprite3D::~KXSprite3D() {
    pl::releaseAndClear(camera3d);
}

bool KXSprite3D::initWithFile(const std::string& modelFile, pl::Camera* camera) {
    setCamera3d(camera);
    if (!pl::Sprite3D::initWithFile(modelFile)) {
        return false;
    }
    modelFileName = modelFile;
    return true;
}

void KXSprite3D::setCamera3d(pl::Camera* camera) {
    if (camera != camera3d) {
        pl::retainAssign(camera3d, camera);
    }
}

// --- Animations

pl::Action* KXSprite3D::playAnimation(float fromTime, float duration, int repeatCount,
                                      bool stopOthers) {
    return playAnimation("", "", fromTime, duration, repeatCount, stopOthers);
}

pl::Action* KXSprite3D::playAnimation(const std::string& animationFile,
                                      const std::string& animationName, float fromTime,
                                      float duration, int repeatCount, bool stopOthers) {
    pl::Animation3D* animation = pl::Animation3D::create(
        animationFile.empty() ? modelFileName : animationFile, animationName);
    pl::Animate3D* animate =
        animation ? pl::Animate3D::create(animation, fromTime, duration) : nullptr;
    if (!animate) {
        return nullptr;
    }
    // The count is tested before the cast: -1 turned into unsigned would be a huge number, so 0
    // and below take the endless branch.
    pl::Action* action = repeatCount < 1 ? pl::RepeatForever::create(animate)
                                         : pl::Repeat::create(animate, unsigned(repeatCount));
    if (!action) {
        return nullptr;
    }
    // Other actions stop only once the new one exists, so a missing animation leaves the running
    // ones playing.
    if (stopOthers) {
        stopAllActions();
    }
    return runAction(action);
}

// --- Touch box

const pl::AABB& KXSprite3D::getTouchAABB() {
    if (customTouchAABBEnabled) {
        return customTouchAABB;
    }
    // Merging adds to what the box already holds, so it starts empty here. The result is a
    // reference to a member that a later call may rewrite, so a caller that wants to keep the box
    // must copy it.
    touchAABB.reset();
    for (pl::Mesh* mesh : getMeshes()) {
        if (mesh->isVisible()) {
            mesh->calculateAABB();
            touchAABB.merge(mesh->getAABB());
        }
    }
    return touchAABB;
}

void KXSprite3D::setCustomizeTouchAABB(const pl::AABB& box) {
    customTouchAABB = box;
    customTouchAABBEnabled = true;
}

pl::Camera* KXSprite3D::hitTestCamera() const {
    if (camera3d) {
        return camera3d;
    }
    return pl::Director::getInstance().getRunningScene() ? pl::Camera::getDefaultCamera() : nullptr;
}

bool KXSprite3D::containsTouchLocation(pl::Touch* touch) {
    pl::Camera* camera = hitTestCamera();
    if (!touch || !camera) {
        return false;
    }
    // Touches come in design units with y up; the view point and the window size given to the
    // unprojection are design units too, so no view scale enters between them.
    pl::Vec2 view = pl::Camera::designToView(touch->getLocation());
    pl::Size window = pl::Director::getInstance().getWinSize();
    // Depth 0 and depth 1 put the same view point on the near and far ends of the camera's range;
    // their difference is the ray's direction.
    pl::Vec3 nearPoint = camera->unproject(window, pl::Vec3(view.x, view.y, 0));
    pl::Vec3 farPoint = camera->unproject(window, pl::Vec3(view.x, view.y, 1));
    // The oriented box is a copy, so carrying it into the world leaves the model-space box as it
    // was, and a turned node is tested with a turned box.
    pl::OBB box(getTouchAABB());
    box.transform(getNodeToWorldTransform());
    return pl::Ray(nearPoint, farPoint - nearPoint).intersects(box);
}

// --- Debug drawing

void KXSprite3D::setDebugDrawEnabled(bool on) {
    if (on == debugDrawEnabled) {
        return;
    }
    debugDrawEnabled = on;
    if (on) {
        if (!debugDrawNode) {
            debugDrawNode = DrawNode3D::create();
            if (debugDrawNode) {
                addChild(debugDrawNode);
            }
        }
        scheduleUpdate();
    } else if (debugDrawNode) {
        // The parent's reference keeps the draw node alive, so the pointer is cleared together
        // with the removal.
        debugDrawNode->removeFromParentAndCleanup(true);
        debugDrawNode = nullptr;
    }
}

void KXSprite3D::update(float dt) {
    pl::Sprite3D::update(dt);
    if (!debugDrawEnabled || !debugDrawNode) {
        return;
    }
    // Cleared before the empty check, so the last cube disappears when no mesh is visible.
    debugDrawNode->clear();
    const pl::AABB& box = getTouchAABB();
    if (box.isEmpty()) {
        return;
    }
    pl::Vec3 corners[8];
    box.getCorners(corners);
    // The draw node is a child of the sprite, so model-space corners need no transform here.
    debugDrawNode->drawCube(corners, DEBUG_BOX_COLOR);
}

// --- Mixin operations

pl::Size KXSprite3D::getContentScaleSize() {
    return getBoundingBox().size;
}

pl::Rect KXSprite3D::getContentRectInWorld() {
    pl::Node* parent = getParent();
    return parent ? parent->getNodeToWorldTransform().transformRect(getBoundingBox())
                  : getBoundingBox();
}

pl::Rect KXSprite3D::getContentRectInNode() {
    return getWorldToNodeTransform().transformRect(getContentRectInWorld());
}

KXBase* KXSprite3D::clone(bool withTouch, bool cloneOthers) {
    KXSprite3D* copy = modelTextureFileName.empty()
                           ? create(modelFileName, nullptr)
                           : create(modelFileName, modelTextureFileName, nullptr);
    if (!copy) {
        return nullptr;
    }
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withTouch, cloneOthers);
    return copy;
}

// --- Scene entry and exit

void KXSprite3D::onEnter() {
    doOnEnter();
    pl::Sprite3D::onEnter();
}

void KXSprite3D::onExit() {
    doOnExit();
    pl::Sprite3D::onExit();
}
