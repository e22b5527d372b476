/*
 * Gives one balloon its skeleton, plays its idle and blast animations, and takes the skeleton off
 * the pet again when the balloon is deleted. A balloon whose skeleton did not load stays usable:
 * it still answers for its texts, while leaning and blasting do nothing.
 */
#include "games/play/balloons/PetBallon.h"

#include "core/helpers/SkeletonDuration.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "games/GamesLog.h"

#include <cstdio>

namespace {

const float SKELETON_SCALE = 0.5f;

} // namespace

PetBallon* PetBallon::create(petNpcType kind, int tag) {
    auto* balloon = new PetBallon(kind, tag);
    balloon->autorelease();
    return balloon;
}

PetBallon::PetBallon(petNpcType kind, int tag) : kind(kind), tag(tag) {}

PetBallon::~PetBallon() {
    if (!skeleton) {
        return;
    }
    skeleton->stopAllAnimation();
    // The parent is asked for before removeFromParent clears it; a pet's skeleton must drop its
    // binding to this node as well as the child itself.
    if (auto* pet = dynamic_cast<KXSkeletonAnimation*>(skeleton->getParent())) {
        pet->removeBindNode(skeleton);
    }
    skeleton->removeFromParent();
}

void PetBallon::setPetBallonSk(const char* file, const std::string& skin) {
    skeleton = KXSkeletonAnimation::createWithFile(file, 1.0f);
    if (!skeleton) {
        GAMES_LOG(pl::LOG_WARN, "no balloon skeleton %s", file);
        return;
    }
    skeleton->setScale(SKELETON_SCALE);
    if (!skeleton->setSkin(skin)) {
        GAMES_LOG(pl::LOG_WARN, "no balloon skin %s in %s", skin.c_str(), file);
    }
    skeleton->playAnimation("aniIdle", true);
}

bool PetBallon::bears(const std::string& text) const {
    return text == firstSymbol || text == secondSymbol;
}

void PetBallon::lean(float degrees) {
    if (!skeleton) {
        return;
    }
    skeleton->setBoneRotation(LEAN_BONE, degrees);
    skeleton->setRotation(degrees);
}

float PetBallon::blast(int number) {
    if (!skeleton) {
        return 0;
    }
    char name[16];
    // Number 3 plays "aniBlast03"; the returned length lets the caller wait for the end.
    std::snprintf(name, sizeof(name), "aniBlast%02d", number);
    skeleton->playAnimation(name, false);
    return SkeletonDuration::of(skeleton, name);
}
