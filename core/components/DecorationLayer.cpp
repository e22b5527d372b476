/*
 * Lets the player put stickers on a base picture, drag them about and throw them off. The layer
 * either lies over a base node, whose opaque pixels it learns by rendering the node once into an
 * image, or is a plain rectangle. A sticker is held twice, as a child of the container and in its
 * category's list, and the methods that add or delete keep the two in step. One sticker at a time
 * can be dragged; where it is dropped decides whether it stays or is deleted.
 */
#include "core/components/DecorationLayer.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

#include <algorithm>

namespace {

const int STICKER_Z = 10;
// A position with both coordinates below this asks for a random spot: -1000,-1000 does, while
// -999,-999 is taken as a real position.
const float NO_SPOT = -999;

KXBase* mixinOf(pl::Node* node) {
    return KXBase::convertToKXBase(node);
}

} // namespace

DecorationLayer* DecorationLayer::create(pl::Node* base, bool turnable, bool zoomable) {
    // The cast picks the overload of init, which the plain name would leave ambiguous.
    return pl::create<DecorationLayer>(
        static_cast<bool (DecorationLayer::*)(pl::Node*, bool, bool)>(&DecorationLayer::init), base,
        turnable, zoomable);
}

DecorationLayer* DecorationLayer::create(const pl::Size& size, bool turnable, bool zoomable) {
    return pl::create<DecorationLayer>(
        static_cast<bool (DecorationLayer::*)(const pl::Size&, bool, bool)>(&DecorationLayer::init),
        size, turnable, zoomable);
}

bool DecorationLayer::init(pl::Node* base, bool turnable, bool zoomable) {
    // The base must already have a parent, since this layer becomes its sibling. The picture is
    // taken before the layer joins that parent, so a failure leaves the parent untouched.
    if (!KXLayer::init() || !CORE_CHECK(base && base->getParent(), "no base in a parent") ||
        !takeBasePicture(base)) {
        return false;
    }
    rectangleMode = false;
    this->turnable = turnable;
    this->zoomable = zoomable;
    // Size, anchor and position follow the base, so that a point in this layer is the same point
    // in the base's picture.
    setContentSize(base->getContentSize());
    setIgnoreAnchorPointForPosition(base->isIgnoreAnchorPointForPosition());
    setAnchorPoint(base->getAnchorPoint());
    setPosition(base->getPosition());
    base->getParent()->addChild(this, base->getLocalZOrder() + 1);
    addContainer();
    return true;
}

bool DecorationLayer::init(const pl::Size& size, bool turnable, bool zoomable) {
    if (!KXLayer::init()) {
        return false;
    }
    // Without a base there is no picture to test and no parent to join, so the caller adds the
    // layer itself.
    rectangleMode = true;
    this->turnable = turnable;
    this->zoomable = zoomable;
    setContentSize(size);
    setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    addContainer();
    return true;
}

void DecorationLayer::addContainer() {
    // Stickers get a node of their own, so that counting or clearing them leaves the layer's other
    // children alone, such as the render texture and the finger tip. Zero anchor and position make
    // its coordinates equal the layer's, so points converted by the layer can be used in it
    // directly.
    container = KXLayer::create();
    container->setContentSize(getContentSize());
    container->setAnchorPoint(pl::Vec2::ZERO);
    container->setIgnoreAnchorPointForPosition(false);
    container->setPosition(pl::Vec2::ZERO);
    addChild(container);
}

// Draws the base alone, at the middle of a transparent picture of its size, and reads it back.
bool DecorationLayer::takeBasePicture(pl::Node* base) {
    const pl::Size& size = base->getContentSize();
    pl::RenderTexture* render = pl::RenderSystem::isReady()
                                    ? pl::RenderTexture::create(int(size.width), int(size.height))
                                    : nullptr;
    if (!render) {
        CORE_LOG(pl::LOG_WARN, "no picture of a base of %gx%g", double(size.width),
                 double(size.height));
        return false;
    }
    render->setPosition(size.width / 2, size.height / 2);
    // The texture stays a child of the layer but is hidden, as just its pixels are wanted.
    render->setVisible(false);
    addChild(render);
    // The base is moved to the middle of the texture for the drawing, so its placement is saved
    // here and put back afterwards.
    pl::Vec2 position = base->getPosition();
    bool ignoreAnchor = base->isIgnoreAnchorPointForPosition();
    pl::Vec2 anchor = base->getAnchorPoint();
    base->setIgnoreAnchorPointForPosition(false);
    base->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    base->setPosition(size.width / 2, size.height / 2);
    pl::Renderer* renderer = pl::RenderSystem::getRenderer();
    render->beginWithClear(0, 0, 0, 0);
    renderer->visitAsRoot(base);
    render->end();
    // Draws what was recorded, which has to happen before the base is moved back and before the
    // pixels are read.
    renderer->render();
    base->setPosition(position);
    base->setAnchorPoint(anchor);
    base->setIgnoreAnchorPointForPosition(ignoreAnchor);
    pl::Image* picture = render->newImage(true);
    // basePicture takes its hold before the reference from newImage is released; the other way
    // round the picture could be freed in between.
    basePicture = picture;
    if (picture) {
        picture->release();
    }
    return basePicture != nullptr;
}

std::string DecorationLayer::categoryOf(const char* category) {
    // Null stands for the common category here, so callers that pass null and callers that name
    // that category share one list.
    return category ? category : COMMON_CATEGORY;
}

const KXRefList<pl::Node>& DecorationLayer::getDecorations(const char* category) const {
    // Returned for an unknown category, so that the reference stays valid and a lookup creates no
    // entry. For a known category the caller gets the live list, which later additions and
    // deletions change.
    static const KXRefList<pl::Node> none;
    auto found = stickersByCategory.find(categoryOf(category));
    return found == stickersByCategory.end() ? none : found->second;
}

// --- The base test

bool DecorationLayer::isOnBase(const pl::Vec2& local) const {
    return !HVUtils::isPointTransparentInImage(local, basePicture);
}

bool DecorationLayer::isAddDecorationEnable(const pl::Vec2& worldPosition) const {
    pl::Vec2 local = convertToNodeSpace(worldPosition);
    if (rectangleMode) {
        return pl::Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(local);
    }
    if (isOnBase(local)) {
        return true;
    }
    // Near misses count too: the test walks outwards left, right, up and down, one unit at a time.
    // A radius of 3 makes at most 12 further tests. Diagonals are not looked at, so an opaque
    // pixel at 2,2 from the point does not count by itself.
    for (int i = 1; i <= hitRadius; ++i) {
        float d = float(i);
        if (isOnBase(local + pl::Vec2(-d, 0)) || isOnBase(local + pl::Vec2(d, 0)) ||
            isOnBase(local + pl::Vec2(0, d)) || isOnBase(local + pl::Vec2(0, -d))) {
            return true;
        }
    }
    return false;
}

// A random whole point on the base (anywhere in rectangle mode); the middle after a bounded
// number of draws, so a base with nothing opaque cannot hang the game.
pl::Vec2 DecorationLayer::randomSpot() const {
    const pl::Size& size = getContentSize();
    auto draw = [&size] {
        return pl::Vec2(float(KXUtils::randomInt(int(size.width))),
                        float(KXUtils::randomInt(int(size.height))));
    };
    if (rectangleMode) {
        return draw();
    }
    for (int i = 0; i < SPOT_DRAWS; ++i) {
        pl::Vec2 spot = draw();
        if (isOnBase(spot)) {
            return spot;
        }
    }
    CORE_LOG(pl::LOG_WARN, "no opaque spot found on the base in %i draws: the middle instead",
             SPOT_DRAWS);
    return pl::Vec2(size.width / 2, size.height / 2);
}

// --- Stickers

pl::Node* DecorationLayer::addDecoration(const char* file, const pl::Vec2& worldPosition,
                                         bool enabled, const char* category) {
    std::string name = categoryOf(category);
    KXRefList<pl::Node>& stickers = stickersByCategory[name];
    // A full category refuses the new sticker and does not drop an old one. With a limit of 3, the
    // fourth call returns null.
    if (int(stickers.size()) >= getMaxDecosCount(name.c_str()) || !file) {
        return nullptr;
    }
    bool anywhere = worldPosition.x < NO_SPOT && worldPosition.y < NO_SPOT;
    pl::Vec2 position = anywhere ? randomSpot() : convertToNodeSpace(worldPosition);
    pl::Node* sticker = nullptr;
    // The file's ending chooses the kind: a picture for ".png", a skeleton animation for anything
    // else.
    if (KXUtils::endWith(file, ".png")) {
        sticker = KXSprite::create(file, true);
    } else {
        sticker = KXSkeletonAnimation::createWithFile(file, 1);
    }
    if (!sticker) {
        CORE_LOG(pl::LOG_WARN, "cannot make a sticker of %s", file);
        return nullptr;
    }
    KXBase* mixin = mixinOf(sticker);
    mixin->setEnabled(enabled, false);
    // The sticker carries its category's name, by which decoTouchEnded finds its list again and
    // addDecorationsFromAnother files its copy.
    mixin->setUserString(name);
    mixin->noClickMoveEffect();
    HVActionHelper::playClockSwingAction(sticker, swingPeriod, 1);
    if (HVUtils::canClick("Common:014", 500)) {
        Common::sound.play("Common:014");
    }
    // New stickers go to the end, so index 0 is the oldest and the last index the newest.
    // deleteLatestDecoration and delteFirstDecoration rely on this order.
    stickers.pushBack(sticker);
    sticker->setPosition(position);
    container->addChild(sticker, STICKER_Z);
    addDecoEvent(sticker);
    return sticker;
}

void DecorationLayer::addDecoEvent(pl::Node* sticker) {
    KXBase* mixin = mixinOf(sticker);
    if (!mixin) {
        return;
    }
    mixin->setMoveAble(true);
    mixin->setRotateAble(turnable, true);
    mixin->setZoomAble(zoomable, true);
    mixin->setZoomMinScale(0.5f);
    mixin->setZoomMaxScale(1.5f);
    // The handlers capture this layer. They are set on stickers that live in its container, and
    // addDecorationsFromAnother clears them on copies.
    mixin->setOnTouchAble(
        [this](pl::Node* node, KXTouchEvent* event) { return decoTouchBegan(node, event); });
    mixin->setOnTouchEnded(
        [this](pl::Node* node, KXTouchEvent* event) { decoTouchEnded(node, event); });
    // A cancelled drag frees the layer for the next sticker.
    mixin->setOnTouchCancelled([this](pl::Node* node, KXTouchEvent*) { forgetDragged(node); });
}

bool DecorationLayer::decoTouchBegan(pl::Node* sticker, KXTouchEvent*) {
    // A second finger on another sticker is refused while a drag is going on, because there is one
    // draggedSticker and one drop to judge.
    if (draggedSticker || !sticker) {
        return false;
    }
    draggedSticker = sticker;
    KXBase* mixin = mixinOf(sticker);
    // The order is saved before the sticker is raised for the drag, so that a drop or a cancel can
    // restore it.
    mixin->saveCurrentGlobalZOrder();
    sticker->setGlobalZOrder(float(dragZ));
    HVTipHelper::stopFingerDragTip(sticker);
    removeChildByName("fingerTips");
    return true;
}

void DecorationLayer::decoTouchEnded(pl::Node* sticker, KXTouchEvent* event) {
    if (!draggedSticker || sticker != draggedSticker) {
        return;
    }
    pl::Node* dropped = draggedSticker;
    KXBase* mixin = mixinOf(dropped);
    // The sticker's position is in its parent's space, while the base test expects world
    // coordinates.
    pl::Vec2 world = dropped->getParent()
                         ? dropped->getParent()->convertToWorldSpace(dropped->getPosition())
                         : dropped->getPosition();
    // A dropTest, when set, replaces the base test entirely.
    bool stays = dropTest ? dropTest(dropped, event) : isAddDecorationEnable(world);
    if (stays) {
        // Whatever two-finger gesture was half done ends with the listeners; new ones follow.
        mixin->touchesEnded({}, nullptr);
        mixin->removeTouchEventListener();
        mixin->autoAddTouchEventListener();
        mixin->setSavedRotation(dropped->getRotation());
        HVActionHelper::playClockSwingAction(dropped, swingPeriod, 1);
        mixin->restoreSavedGlobalZOrder();
        container->reorderChild(dropped, STICKER_Z);
    } else {
        // deleteDecoration works by index, so the sticker's place is first looked up in the list
        // of the category it carries. One that is no longer in the list is left alone.
        const KXRefList<pl::Node>& stickers = getDecorations(mixin->getUserString().c_str());
        const auto& list = stickers.get();
        auto found = std::find(list.begin(), list.end(), dropped);
        if (found != list.end()) {
            deleteDecoration(mixin->getUserString().c_str(), int(found - list.begin()), true);
        }
    }
    draggedSticker = nullptr;
}

void DecorationLayer::forgetDragged(pl::Node* sticker) {
    // A cancel for a sticker that is not the dragged one changes nothing. The dragged one stays
    // where it is, without a test against the base.
    if (sticker && sticker == draggedSticker) {
        mixinOf(sticker)->restoreSavedGlobalZOrder();
        draggedSticker = nullptr;
    }
}

void DecorationLayer::onExit() {
    // A drag cut short by leaving the scene may get no end event, and a leftover pointer would
    // make decoTouchBegan refuse every later touch.
    draggedSticker = nullptr;
    KXLayer::onExit();
}

int DecorationLayer::getDecorationsCount(const char* category) const {
    // Unlike in the other methods, null means all stickers here and not the common category. The
    // total also includes thrown stickers that are still in the container, though deleteDecoration
    // has taken them out of their lists.
    if (!category) {
        return int(container->getChildrenCount());
    }
    return int(getDecorations(category).size());
}

void DecorationLayer::setMaxDecorations(int limit, const char* category) {
    limitsByCategory[categoryOf(category)] = limit;
}

int DecorationLayer::getMaxDecosCount(const char* category) {
    // The lookup creates a missing entry with 0, so a category accepts no stickers until
    // setMaxDecorations has given it a limit.
    return limitsByCategory[categoryOf(category)];
}

void DecorationLayer::deleteDecoration(const char* category, int index, bool throwAway) {
    auto found = stickersByCategory.find(categoryOf(category));
    if (found == stickersByCategory.end() || index < 0 || index >= int(found->second.size())) {
        return;
    }
    // Held here because the next line drops the list's reference, while the sticker is still used
    // below.
    pl::RefPtr<pl::Node> sticker = found->second.at(std::size_t(index));
    found->second.erase(std::size_t(index));
    if (sticker == draggedSticker) {
        draggedSticker = nullptr;
    }
    KXBase* mixin = mixinOf(sticker);
    mixin->noClickMoveEffect();
    mixin->setEnabled(false, true);
    // Selected marks a sticker as on its way out: setDecorationsDeletingIsVisible picks such
    // stickers, and addDecorationsFromAnother skips them.
    mixin->setIsSelected(true);
    sticker->setGlobalZOrder(float(dragZ));
    if (!throwAway) {
        sticker->removeFromParent();
        return;
    }
    HVUtils::setNodeNewAnchorPoint(sticker, pl::Vec2(0.5f, 0.5f));
    if (HVUtils::canClick("throw_sound", 300)) {
        Common::sound.play("Common:011");
    }
    pl::Vec2 middle(getContentSize().width / 2, getContentSize().height / 2);
    // The direction points from the layer's middle to the sticker. In a layer of 400 by 300, a
    // sticker at 300,100 is thrown along 100,-50, down and to the right.
    HVActionHelper::playThrowAction(sticker, sticker->getPosition() - middle, 2);
}

void DecorationLayer::deleteLatestDecoration(const char* category) {
    // An empty category gives index -1, which deleteDecoration ignores.
    deleteDecoration(category, int(getDecorations(category).size()) - 1, true);
}

void DecorationLayer::delteFirstDecoration(const char* category, bool throwAway) {
    deleteDecoration(category, 0, throwAway);
}

void DecorationLayer::deleteAllDecorations() {
    // Takes the stickers still being thrown as well, with no throw or sound. The limits set per
    // category stay.
    container->removeAllChildrenWithCleanup(true);
    stickersByCategory.clear();
    draggedSticker = nullptr;
}

void DecorationLayer::setDecorationsDeletingIsVisible(bool visible) {
    for (pl::Node* child : container->getChildren()) {
        KXBase* mixin = mixinOf(child);
        if (mixin && mixin->isSelected()) {
            child->setVisible(visible);
        }
    }
}

void DecorationLayer::addDecorationsFromAnother(DecorationLayer* other) {
    // This layer's own stickers go first, even when other is null, so other has to be a different
    // layer for anything to be copied.
    deleteAllDecorations();
    if (!other) {
        return;
    }
    for (pl::Node* child : std::vector<pl::Node*>(other->container->getChildren())) {
        KXBase* mixin = mixinOf(child);
        if (!mixin || mixin->isSelected()) {
            continue;
        }
        KXBase* copied = mixin->clone(true, false);
        pl::Node* copy = copied ? copied->nodeInstance() : nullptr;
        if (!copy) {
            continue;
        }
        // The copy keeps the look and touch settings, not the other layer's handlers.
        copied->setOnTouchAble(nullptr);
        copied->setOnTouchEnded(nullptr);
        copied->setOnTouchCancelled(nullptr);
        copied->setUserString(mixin->getUserString());
        // The copy goes into the same category as its source. The limits are not consulted here,
        // so a list can come out longer than its limit allows.
        stickersByCategory[mixin->getUserString()].pushBack(copy);
        container->addChild(copy, STICKER_Z);
    }
}
