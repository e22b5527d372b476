/*
 * Makes a popcorn layer and gives it the look of its kind: create draws the kind at random,
 * createOfType initialises the layer and then builds either the kernel or the bomb. A picture or
 * skeleton that fails to load still yields a layer, with the matching pointer left null.
 */
#include "games/cooking/popcorn/CornSprite.h"

#include "core/flow/Common.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"

namespace {

// The bomb skeleton's box, and its picture's offset from the box's middle.
const pl::Size BOMB_SIZE(114, 122);
constexpr float BOMB_SHIFT_LEFT = 10;

} // namespace

CornSprite* CornSprite::create() {
    return createOfType(KXUtils::randomInt(5) != 0 ? eCornNormal : eCornBomb);
}

CornSprite* CornSprite::createOfType(cornType kind) {
    auto* corn = new CornSprite();
    if (!corn->init()) {
        delete corn;
        return nullptr;
    }
    corn->autorelease();
    if (kind == eCornNormal) {
        corn->makeKernel();
    } else {
        corn->makeBomb();
    }
    return corn;
}

void CornSprite::makeKernel() {
    cornKind = eCornNormal;
    kernelSprite = KXSprite::create(KERNEL_PICTURE, true);
    // Without its picture the kernel gets no content size either, since the size comes from the
    // picture.
    if (!kernelSprite) {
        return;
    }
    pl::Size size = kernelSprite->getContentSize();
    kernelSprite->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(kernelSprite);
    setContentSize(size);
}

void CornSprite::makeBomb() {
    cornKind = eCornBomb;
    setContentSize(BOMB_SIZE);
    bombSkeleton = KXSkeletonAnimation::createWithFile(BOMB_SKELETON, 1);
    if (bombSkeleton) {
        bombSkeleton->playAnimation("aniIdle", true, 0);
        // The skeleton sits left of the box's middle: 114 * 0.5 - 10 = 47 across and 61 up.
        bombSkeleton->setPosition(BOMB_SIZE.width * 0.5f - BOMB_SHIFT_LEFT,
                                  BOMB_SIZE.height * 0.5f);
        addChild(bombSkeleton);
    }
    Common::sound.play("P007:013");
}
