/*
 * Runs a row of icons that switch particle effects on and off. `init` loads the layout, tags each
 * icon with its number, stops and hides its effect and parks the icon above the screen; `show`
 * then brings it to its saved position. A click finds the effect by the icon's tag, and the icon's
 * selected state is the record of whether that effect is on. `resetParticleButtonsPosition`
 * rewrites the saved positions, so calling it before `show` changes where the icons land.
 */
#include "core/views/ParticleLayer.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <string>

namespace {

const float SHOW_DELAY = 0.5f;
const float SHOW_SECONDS = 0.5f;
const float SPREAD_SECONDS = 0.3f;

std::string numbered(const char* prefix, int index) {
    return prefix + std::to_string(index);
}

float scaledWidth(const pl::Node* node) {
    return node->getContentSize().width * node->getScaleX();
}

} // namespace

ParticleLayer* ParticleLayer::create(GameNumber gameNumber) {
    return pl::create<ParticleLayer>(gameNumber);
}

bool ParticleLayer::init(GameNumber) {
    if (!KXLayer::init()) {
        return false;
    }
    layout = KXLayerJson::create(LAYOUT_FILE);
    if (!layout) {
        CORE_LOG(pl::LOG_ERROR, "no layout %s", LAYOUT_FILE);
        return false;
    }
    pl::Size window = pl::Director::getInstance().getWinSize();
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    layout->setPosition(window.width / 2, window.height / 2);
    addChild(layout);
    for (int index = 1; index <= EFFECT_COUNT; ++index) {
        KXSprite* icon = getIcon(index);
        if (!icon) {
            CORE_LOG(pl::LOG_WARN, "no particle icon %d", index);
            // A missing icon costs only its own effect; the loops in the other methods skip it as
            // well.
            continue;
        }
        icon->setUserTag(float(index));
        // Looks the same as 0, and gives the backward full turn in `show` an end at 0.
        icon->setRotation(360);
        HVActionHelper::playBreathAction(icon, false);
        icon->setSelectedSpriteSuffix("_", "s", false);
        icon->setIsSelected(false);
        icon->noClickMoveEffect();
        icon->setOnClick([this](pl::Node* node, KXTouchEvent* event) { clickedIcon(node, event); });
        setParticle(index, false, true);
        HVUtils::setNodeOutScreen(icon, eDirectionTop);
    }
    return true;
}

KXSprite* ParticleLayer::getIcon(int index) const {
    return layout->getSubSprite(numbered("particle_", index).c_str());
}

void ParticleLayer::show() {
    for (int index = 1; index <= EFFECT_COUNT; ++index) {
        KXSprite* icon = getIcon(index);
        if (!icon) {
            continue;
        }
        // The move's target is read now, so a saved position changed later does not reach a move
        // already under way. The last step sets the rotation to exactly 0, whatever the turn left
        // over.
        icon->runAction(pl::Sequence::create(
            pl::DelayTime::create(SHOW_DELAY),
            pl::Spawn::create(pl::MoveTo::create(SHOW_SECONDS, icon->getSavedPosition()),
                              pl::RotateBy::create(SHOW_SECONDS, -360)),
            pl::CallFunc::create([icon] { icon->setRotation(0); })));
    }
}

void ParticleLayer::resetParticleButtonsPosition(float left, float right, bool animated) {
    KXSprite* first = getIcon(1);
    if (!first) {
        return;
    }
    // The gap counts the first icon's width for all of them, so the spacing comes out even at the
    // right end only when the widths match. From 0 to 1000 with icons 100 wide, the gap is 600 / 5
    // = 120 and the centres fall at 170, 390, 610 and 830.
    float gap = (right - left - EFFECT_COUNT * scaledWidth(first)) / (EFFECT_COUNT + 1);
    float widthsBefore = 0;
    for (int index = 1; index <= EFFECT_COUNT; ++index) {
        KXSprite* icon = getIcon(index);
        if (!icon) {
            continue;
        }
        float width = scaledWidth(icon);
        float worldX = left + gap + widthsBefore + (index - 1) * gap + width / 2;
        widthsBefore += width;
        pl::Node* parent = icon->getParent();
        pl::Vec2 world = parent->convertToWorldSpace(icon->getPosition());
        float x = parent->convertToNodeSpace(pl::Vec2(worldX, world.y)).x;
        if (animated) {
            icon->runAction(pl::MoveTo::create(SPREAD_SECONDS, pl::Vec2(x, icon->getPositionY())));
        } else {
            icon->setPositionX(x);
        }
        // The y comes from the saved position, not the current one, because an icon still waiting
        // above the screen has its off-screen y there.
        icon->setSavedPosition(pl::Vec2(x, icon->getSavedPosition().y));
    }
}

void ParticleLayer::setParticleButtonsVisible(bool visible) {
    for (int index = 1; index <= EFFECT_COUNT; ++index) {
        if (KXSprite* icon = getIcon(index)) {
            icon->setVisible(visible);
        }
    }
}

int ParticleLayer::clickedCountOfDifferentParticles() const {
    // Counts icons, not clicks: switching the same one on and off again still counts once.
    return int(std::count(tried.begin(), tried.end(), true));
}

pl::Node* ParticleLayer::switchParticleLayer(KXLayerJson* layout, int index, bool on,
                                             bool hideWhenOff) {
    pl::Node* layer =
        layout ? layout->getSubNode(numbered("particle_layer_", index).c_str()) : nullptr;
    if (!layer) {
        return nullptr;
    }
    for (pl::Node* child : layer->getChildren()) {
        // Looks at direct children alone; a particle system nested deeper is not switched.
        if (auto* particle = dynamic_cast<pl::ParticleSystem*>(child)) {
            if (on) {
                particle->resetSystem();
            } else {
                particle->stopSystem();
            }
        }
    }
    // The sound plays on each call with `on`, even when the effect is running already.
    if (on) {
        Common::sound.play("Common:014");
        layer->setVisible(true);
    } else if (hideWhenOff) {
        layer->setVisible(false);
    }
    return layer;
}

void ParticleLayer::setParticle(int index, bool on, bool hideWhenOff) {
    switchParticleLayer(layout, index, on, hideWhenOff);
}

void ParticleLayer::clickedIcon(pl::Node* icon, KXTouchEvent*) {
    KXBase* base = KXBase::convertToKXBase(icon);
    // The four icons use one key here, so they share a single click limit and not one each.
    if (!base || !HVUtils::canClick("show_particle", 500)) {
        return;
    }
    Common::sound.play("Common:016");
    int index = int(base->getUserTag());
    // Keeps a tag outside 1 to 4 from indexing past the ends of `tried`.
    if (index < 1 || index > EFFECT_COUNT) {
        return;
    }
    bool selected = base->isSelected();
    tried[index - 1] = true;
    // Switching off leaves the layer visible, so particles already in the air can fade out.
    setParticle(index, !selected, false);
    base->setIsSelected(!selected);
    // Called last, so the owner already sees the new selection and the updated count of tried
    // icons.
    if (clickCallback) {
        clickCallback();
    }
}
