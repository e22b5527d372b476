/*
 * Builds a pet's skeleton with its balloons hung on one bone, and drives the pet through sad,
 * surprised and falling. Each state sets the skeleton's one complete listener and starts an
 * animation; the listener then picks the next one by the name of the animation that ended. A fall
 * runs as a chain, "aniDown", "aniDrop", "aniWalk", and ends with the call to the owner. Popped
 * balloons move to a second list, so they live as long as the pet.
 */
#include "games/play/balloons/PetNpc.h"

#include "core/flow/Common.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"

#include <algorithm>
#include <cstdio>

namespace {

const int BALLOON_Z = -1;
const float WALK_PAUSE = 0.5f;
const float WALK_SECONDS = 5;
const pl::Vec2 WALK_OFFSET(1500, 0);

// The skins of the bad (13) and good (14) balloons, each with the two texts that pop it.
struct SpecialSkin {
    const char* skin;
    int first;
    int second;
};
// The text numbers are shared with ordinary balloons: skin "14" has 1 and 15, the same pair as
// symbol 1, so one stroke text can fit both.
const SpecialSkin BAD_SKINS[] = {{"13", 13, 27}, {"14", 1, 15}, {"15", 4, 18}};
const SpecialSkin GOOD_SKINS[] = {{"16", 14, 28}, {"17", 2, 16}, {"18", 3, 17}};
const int BAD_SYMBOL = 13;
const int GOOD_SYMBOL = 14;
const int SYMBOL_COUNT = 14;

std::string symbolText(int id) {
    char text[16];
    std::snprintf(text, sizeof(text), "%03d_s", id);
    return text;
}

std::string twoDigits(int number) {
    char text[8];
    std::snprintf(text, sizeof(text), "%02d", number);
    return text;
}

} // namespace

PetNpc* PetNpc::create(KXLayerJson* layout, const std::string& petName, const pl::Vec2& position,
                       const std::vector<int>& symbols) {
    return pl::Creation::make<PetNpc>(layout, petName, position, symbols);
}

bool PetNpc::init(KXLayerJson* parentLayout, const std::string& name, const pl::Vec2& place,
                  const std::vector<int>& balloonSymbols) {
    layout = parentLayout;
    petName = name;
    position = place;
    symbols = balloonSymbols;
    setPetSk();
    // The steps below use the skeleton without a check, so a failed load has to end here.
    if (!skeleton) {
        return false;
    }
    setPetNpcState(petNpcStateSad);
    setPetBallon();
    cheerOnLanding = true;
    return true;
}

PetNpc::~PetNpc() {
    if (!skeleton) {
        return;
    }
    // The listener and the walk's last action both capture this pet, so they are removed before it
    // goes, in case the skeleton is still held elsewhere.
    skeleton->setCompleteListener(nullptr);
    skeleton->stopAllActions();
    // The balloons go first: each takes its skeleton off this one.
    balloons.clear();
    poppedBallons.clear();
    skeleton->removeFromParent();
}

void PetNpc::setPetSk() {
    std::string file = SKELETON_FOLDER + petName;
    skeleton = KXSkeletonAnimation::createWithFile(file.c_str(), 1.0f);
    if (!skeleton) {
        GAMES_LOG(pl::LOG_WARN, "no pet skeleton %s", file.c_str());
        return;
    }
    skeleton->setPosition(position);
    if (layout) {
        layout->addChild(skeleton, LAYOUT_Z);
    }
}

// Spreads the balloons evenly about the upright: two lean by -20 and 20 degrees, three by -35, 0
// and 35. Other counts all get 0, so four balloons would overlap.
float PetNpc::ballonAngle(int index, int count) {
    switch (count) {
    case 2:
        return index == 0 ? -20.0f : 20.0f;
    case 3:
        return (index - 1) * 35.0f;
    default:
        return 0;
    }
}

PetBallon* PetNpc::createBallon(int symbol) {
    if (symbol < 1 || symbol > SYMBOL_COUNT) {
        GAMES_LOG(pl::LOG_WARN, "no balloon of symbol %d", symbol);
        return nullptr;
    }
    std::string skin = twoDigits(symbol);
    int first = symbol;
    // Symbol 3 gets the texts "003_s" and "017_s", as its second template lies SYMBOL_COUNT
    // further on.
    int second = symbol + SYMBOL_COUNT;
    petNpcType kind = petNpcTypeNormal;
    if (symbol == BAD_SYMBOL || symbol == GOOD_SYMBOL) {
        kind = symbol == BAD_SYMBOL ? petNpcTypeBad : petNpcTypeGood;
        // The 3 is the number of rows in either table and must change with them.
        const SpecialSkin& chosen =
            (symbol == BAD_SYMBOL ? BAD_SKINS : GOOD_SKINS)[KXUtils::randomInt(3)];
        skin = chosen.skin;
        first = chosen.first;
        second = chosen.second;
    }
    PetBallon* balloon = PetBallon::create(kind, symbol);
    balloon->setSymbolFileNameFirst(symbolText(first));
    balloon->setSymbolFileNameSecond(symbolText(second));
    balloon->setPetBallonSk(PetBallon::SKELETON_FILE, skin);
    return balloon;
}

void PetNpc::setPetBallon() {
    int count = int(symbols.size());
    for (int i = 0; i < count; ++i) {
        PetBallon* balloon = createBallon(symbols[std::size_t(i)]);
        if (!balloon) {
            // A refused symbol leaves its place empty: the others keep the angles worked out from
            // the full count.
            continue;
        }
        if (KXSkeletonAnimation* balloonSkeleton = balloon->getPetBallonSk()) {
            balloon->lean(ballonAngle(i, count));
            skeleton->addChild(balloonSkeleton, BALLOON_Z);
            skeleton->bindNodeToBone(balloonSkeleton, BALLOON_BONE, pl::Vec2(), false, 0, false, 1);
        }
        // A balloon without a skeleton joins the list too, so it still counts as carrying the pet
        // and can be popped.
        balloons.pushBack(balloon);
    }
}

void PetNpc::removePetBallon(PetBallon* balloon) {
    auto found = std::find(balloons.begin(), balloons.end(), balloon);
    if (found == balloons.end()) {
        return;
    }
    // Added to the second list before it leaves the first, so a list holds it throughout. Its
    // destructor would pull the skeleton off the pet in the middle of the blast.
    poppedBallons.pushBack(balloon);
    balloons.erase(std::size_t(found - balloons.begin()));
}

void PetNpc::setPetNpcState(int state) {
    switch (state) {
    case petNpcStateSad:
        petNpcState1Event();
        break;
    case petNpcStateSurprised:
        petNpcState2Event();
        break;
    case petNpcStateFalling:
        petNpcState3Event();
        break;
    default:
        break;
    }
}

std::string PetNpc::completedAnimation() const {
    return skeleton->getAnimationName(0);
}

void PetNpc::petNpcState1Event() {
    // Without this, a listener left by an earlier state would go on hearing the ends of this loop.
    skeleton->setCompleteListener(nullptr);
    skeleton->playAnimation("aniSadidle", true);
}

void PetNpc::petNpcState2Event() {
    skeleton->setCompleteListener([this](int track, int) {
        // The listener stays set after the switch to "aniSadidle"; the name check makes it ignore
        // the end of each idle loop.
        if (track == 0 && completedAnimation() == "aniWow") {
            skeleton->playAnimation("aniSadidle", true);
        }
    });
    skeleton->playAnimation("aniWow", false);
}

void PetNpc::petNpcState3Event() {
    skeleton->stopAllActions();
    // Replaces the surprised listener, so a cut-off "aniWow" cannot send a falling pet back to
    // sad.
    skeleton->setCompleteListener([this](int track, int) {
        if (track != 0) {
            return;
        }
        std::string name = completedAnimation();
        if (name == "aniDown") {
            onLanded();
        } else if (name == "aniDrop") {
            Common::sound.play("P008:012");
            skeleton->playAnimation("aniWalk", true);
            // After the pause the pet covers 1500 units in 5 seconds, 300 a second. The owner may
            // let the pet go inside the callback, so nothing may follow it in the sequence.
            skeleton->runAction(pl::Sequence::create(pl::DelayTime::create(WALK_PAUSE),
                                                     pl::MoveBy::create(WALK_SECONDS, WALK_OFFSET),
                                                     pl::CallFunc::create([this] {
                                                         if (onWalkedOff) {
                                                             onWalkedOff(this);
                                                         }
                                                     })));
        }
    });
    skeleton->playAnimation("aniDown", false);
}

// The end of "aniDown": the drop to the ground.
void PetNpc::onLanded() {
    HVUtils::playVoice("P008:006", 0, 0);
    if (cheerOnLanding) {
        Common::sound.play("P008:011");
    }
    skeleton->playAnimation("aniDrop", false);
    // The move takes as long as the animation, so the pet reaches GROUND_Y just as "aniDrop" ends
    // and the listener starts the walk.
    float seconds = SkeletonDuration::of(skeleton, "aniDrop");
    skeleton->runAction(pl::MoveTo::create(seconds, pl::Vec2(skeleton->getPositionX(), GROUND_Y)));
}
