/*
 * Builds two star widgets, each from a layer lifted out of a layout copy. Both take their
 * on-screen place first, save it and only then move off screen, so showing them is a move back to
 * the saved position. StarBar redraws its label from the stored total when the change event
 * arrives, and must drop its listener before it goes away because the handler holds a raw pointer
 * to it. StarProgressBar keeps a lit count beside its star sprites; a change sets the count first
 * and then redraws from it.
 */
#include "core/components/StarBar.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "platform/base/RefPtr.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/render/Label.h"
#include "platform/render/ParticleSystem.h"

#include <string>

namespace {

const char* const STAR_CHANGE_EVENT = "star_change_notify";

pl::Director& director() {
    return pl::Director::getInstance();
}

// Moves the named layer of a fresh copy of the shared layout into `bar` at its origin, the
// bar taking its size; the layout, or null with a log line.
KXLayerJson* takeLayerInto(KXLayer* bar, const char* layerName) {
    KXLayerJson* layout = KXLayerJson::create(StarBar::LAYOUT_FILE);
    KXLayer* layer = layout ? layout->getSubLayer(layerName) : nullptr;
    if (!layer) {
        pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, "init", "no layer \"%s\" in %s", layerName,
                    StarBar::LAYOUT_FILE);
        return nullptr;
    }
    // Removing the layer drops its old parent's hold on it, so this reference keeps it alive until
    // the bar has taken it as a child. Passing false leaves its running actions in place.
    pl::RefPtr<KXLayer> kept = layer;
    layer->removeFromParentAndCleanup(false);
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(pl::Vec2::ZERO);
    layer->setPosition(pl::Vec2::ZERO);
    bar->setContentSize(layer->getContentSize());
    bar->addChild(layer);
    return layout;
}

// The world point in the parent's space, with the bar added to it at `z`.
void placeInParent(pl::Node* bar, pl::Node* parent, int z, const pl::Vec2& world) {
    parent->addChild(bar, z);
    bar->setPosition(parent->convertToNodeSpace(world));
}

} // namespace

// --- StarBar

StarBar* StarBar::create(pl::Node* parent, float slot) {
    return pl::create<StarBar>(parent, slot);
}

StarBar::~StarBar() {
    stopListening();
}

bool StarBar::init(pl::Node* parent, float slot) {
    if (!parent || !KXLayer::init()) {
        return false;
    }
    setClickAble(true);
    noClickMoveEffect();
    KXLayerJson* layout = takeLayerInto(this, "star_bar_layer");
    if (!layout) {
        return false;
    }
    starIcon = layout->getSubSprite("star");
    countLabel = layout->getSubLabel("star_lbl");
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(pl::Vec2(0, 0.5f));
    pl::Vec2 origin = director().getVisibleOrigin();
    pl::Size visible = director().getVisibleSize();
    // The anchor is the middle of the left edge, so x is where the bar starts and y its centre
    // line. With the visible area starting at 0 and 640 high, slot 2 gives x = 10 + 2 * 130 = 270
    // and y = 640 - 60 = 580.
    placeInParent(this, parent, Z_ORDER,
                  pl::Vec2(origin.x + 10 + slot * SLOT_WIDTH, origin.y + visible.height - 60));
    // Saved while the bar still stands in its slot; after the next line the saved place would be
    // the parked one, and show would slide to nowhere.
    saveCurrentProperties();
    HVUtils::setNodeOutScreen(this, eDirectionTop);
    refresh(DataManager::getTotalStars());
    return true;
}

void StarBar::show(bool, float delay) {
    stopAllActions();
    runAction(pl::Sequence::create(pl::DelayTime::create(delay),
                                   pl::MoveTo::create(0.5f, getSavedPosition())));
}

void StarBar::refresh(int count) {
    if (countLabel) {
        countLabel->setString(std::to_string(count));
    }
}

void StarBar::hide(bool animate) {
    if (!getParent()) {
        return;
    }
    // World height of the bar's centre, one full bar height above the visible top. With the top at
    // 640 and a bar 80 high it is 720, which puts the lower edge at 680, out of view. The saved
    // position stays as it was for the next show.
    float top = director().getVisibleOrigin().y + director().getVisibleSize().height +
                getContentSize().height;
    pl::Vec2 above(getPositionX(), getParent()->convertToNodeSpace(pl::Vec2(0, top)).y);
    if (animate) {
        runAction(pl::MoveTo::create(0.3f, above));
    } else {
        setPosition(above);
    }
}

void StarBar::setOffsetX(float x) {
    setPositionX(x);
    setSavedPosition(pl::Vec2(x, getSavedPosition().y));
}

void StarBar::onEnterTransitionDidFinish() {
    KXLayer::onEnterTransitionDidFinish();
    // A bar that enters again after an exit registers anew, as stopListening cleared the pointer;
    // the test keeps a second listener from being added while one is held.
    if (!changeListener) {
        changeListener = director().getEventDispatcher()->addCustomEventListener(
            STAR_CHANGE_EVENT, [this](pl::EventCustom*) { refresh(DataManager::getTotalStars()); });
    }
}

void StarBar::onExit() {
    stopListening();
    KXLayer::onExit();
}

void StarBar::stopListening() {
    // Both onExit and the destructor come here; clearing the pointer makes the second call do
    // nothing.
    if (changeListener) {
        director().getEventDispatcher()->removeEventListener(changeListener);
        changeListener = nullptr;
    }
}

// --- StarProgressBar

StarProgressBar* StarProgressBar::create(pl::Node* parent, _eDirection side) {
    return pl::create<StarProgressBar>(parent, side);
}

bool StarProgressBar::init(pl::Node* parent, _eDirection onSide) {
    if (!parent || !KXLayer::init()) {
        return false;
    }
    side = onSide;
    litCount = 0;
    KXLayerJson* layout = takeLayerInto(this, "star_progress_layer");
    if (!layout) {
        return false;
    }
    if (KXSprite* bar = layout->getSubSprite("progress_bar"); bar && onTheRight()) {
        bar->setFlippedX(true);
    }
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(pl::Vec2(onTheRight() ? 1.f : 0.f, 0.5f));
    pl::Vec2 origin = director().getVisibleOrigin();
    float x = onTheRight() ? origin.x + director().getVisibleSize().width : 0;
    placeInParent(this, parent, Z_ORDER, pl::Vec2(x, director().getWinSize().height * 0.5f));
    for (int number = 1; number <= STAR_COUNT; ++number) {
        stars[number - 1] =
            layout->getSubSprite(("progress_star_" + std::to_string(number)).c_str());
    }
    updateStarLight(0, false);
    saveCurrentProperties();
    // Moves the bar by its whole width. The anchor sits on the edge nearest the screen side, so a
    // right bar 90 wide goes from x = 1136 to 1226 and its left edge ends at 1136, just out of
    // view.
    float outwards = onTheRight() ? getContentSize().width : -getContentSize().width;
    setPositionX(getPositionX() + outwards);
    return true;
}

void StarProgressBar::show(bool animate, float delay, bool sound) {
    if (!animate) {
        setPosition(getSavedPosition());
        return;
    }
    HVActionHelper::playEaseMoveInScreenAction(
        this, onTheRight() ? eDirectionRight : eDirectionLeft, getSavedPosition(), delay, nullptr);
    if (sound) {
        Common::sound.play("Common:002", 0, delay, false, nullptr, 1);
    }
}

void StarProgressBar::hide(bool) {
    HVActionHelper::playEaseMoveOutScreenAction(
        this, onTheRight() ? eDirectionRight : eDirectionLeft, 0, nullptr);
}

void StarProgressBar::lightStar(bool sound, bool particle) {
    if (litCount >= STAR_COUNT) {
        return;
    }
    // With one star lit, before is 1 and the count becomes 2, so the redraw covers stars 2 and 3
    // and leaves star 1 untouched.
    int before = litCount++;
    updateStarLight(before, sound && particle);
    celebrateStar(litCount, sound, particle);
}

void StarProgressBar::lightToStar(int count, bool sound, bool particle) {
    // Zero is refused here; clearStars is the way to an empty bar. The limits also keep the star
    // index used by celebrateStar inside the array.
    if (count < 1 || count > STAR_COUNT || count == litCount) {
        return;
    }
    int before = litCount;
    litCount = count;
    // From the lower of the two counts, so that a lower count also darkens the stars above it.
    updateStarLight(std::min(before, count), sound && particle);
    celebrateStar(count, sound, particle);
}

void StarProgressBar::clearStars() {
    litCount = 0;
    updateStarLight(0, false);
}

void StarProgressBar::updateStarLight(int from, bool animate) {
    for (int number = from + 1; number <= STAR_COUNT; ++number) {
        KXSprite* star = stars[number - 1];
        if (!star) {
            continue;
        }
        if (number > litCount) {
            star->setScale(0);
        } else if (animate) {
            HVActionHelper::playScaleRotateInAction(star, 0);
        } else {
            star->setScale(1);
        }
    }
}

// The number must be 1 to STAR_COUNT, which both callers have made sure of.
void StarProgressBar::celebrateStar(int number, bool sound, bool particle) {
    KXSprite* star = stars[number - 1];
    if (particle && star) {
        if (pl::ParticleSystem* sparkle =
                HVUtils::playParticle("particles/starRank002.plist", star->getParent(), 200)) {
            // The sparkle is played in the star's parent, so the star's position applies to it
            // unchanged and the star's scaling does not affect it.
            sparkle->setPosition(star->getPosition());
        }
    }
    if (sound) {
        Common::sound.play("Common:007");
    }
}
