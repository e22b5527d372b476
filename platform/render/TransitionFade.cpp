/*
 * Drives the fade from one clock: onEnter() resets it, update() advances it, and visit() derives
 * from it both the scene to draw and the cover's opacity. finish() is called once per entry, when
 * the duration has run out.
 */
#include "platform/render/TransitionFade.h"

#include "platform/render/Layer.h"

#include <algorithm>
#include <cmath>

namespace pl {

TransitionFade* TransitionFade::create(float seconds, Scene* incoming, const Color3B& color) {
    auto* transition = new TransitionFade();
    if (!transition->initWithDuration(seconds, incoming, color)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

TransitionFade::~TransitionFade() {
    releaseAndClear(cover);
}

bool TransitionFade::initWithDuration(float seconds, Scene* incoming, const Color3B& color) {
    if (!TransitionScene::initWithDuration(seconds, incoming)) {
        return false;
    }
    retainAssign(cover, LayerColor::create(Color4B(color, 0)));
    return cover != nullptr;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    elapsed = 0;
    finished = false;
    scheduleUpdate();
}

void TransitionFade::update(float dt) {
    elapsed += dt;
    if (!finished && elapsed >= duration) {
        finished = true;
        finish();
    }
}

std::uint8_t TransitionFade::getCoverOpacity() const {
    float progress = duration > 0 ? std::min(elapsed / duration, 1.f) : 1.f;
    // Rises to 1 at the midpoint, then falls: at a quarter of the time covered is 0.5, which
    // rounds to 128. A duration of 0 counts as done and gives 0.
    float covered = progress < 0.5f ? progress * 2 : (1 - progress) * 2;
    return std::uint8_t(std::lround(covered * 255));
}

void TransitionFade::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t flags) {
    // The scenes swap at the midpoint, when the cover is opaque and hides the change.
    Scene* shown = elapsed < duration / 2 ? outScene : inScene;
    if (shown) {
        shown->visit(renderer, parentTransform, flags);
    }
    cover->setOpacity(getCoverOpacity());
    cover->visit(renderer, parentTransform, flags);
}

} // namespace pl
