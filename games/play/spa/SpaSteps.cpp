/*
 * Works on the foot's skeleton for the spa's steps and holds no state of its own. Slot, bone and
 * picture names are built by numbered, and the toenail functions pass theirs to putPicture. The
 * turn of the reactions belongs to the caller and is only advanced here.
 */
#include "games/play/spa/SpaSteps.h"

#include "core/flow/Common.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "games/GamesLog.h"

#include <array>
#include <cstdio>

namespace {

const std::array<const char*, 3> REACTIONS = {"aniClick", "aniClick002", "aniShake"};

} // namespace

std::vector<KXSprite*> SpaSteps::addDrops(KXSkeletonAnimation* foot, const char* picture,
                                          int opacity) {
    std::vector<KXSprite*> drops;
    // Bones are counted from 1 and the list from 0. A drop that can't be made ends the loop, so
    // callers must not rely on DROP_COUNT entries.
    for (int i = 1; i <= DROP_COUNT; ++i) {
        KXSprite* drop = KXSprite::create(picture, true);
        if (!drop) {
            GAMES_LOG(pl::LOG_WARN, "no drop picture %s", picture);
            break;
        }
        foot->addChild(drop);
        foot->bindNodeToBone(drop, numbered("shuizhu%02i", i).c_str(), pl::Vec2::ZERO, false, 0,
                             false, 1);
        drop->setOpacity(std::uint8_t(opacity));
        drops.push_back(drop);
    }
    return drops;
}

std::string SpaSteps::leftToenail(int toe) {
    return numbered("lzj%02i", toe);
}

std::string SpaSteps::rightToenail(int toe) {
    return numbered("rzj%02i", toe);
}

bool SpaSteps::putPicture(KXSkeletonAnimation* foot, const std::string& slot,
                          const char* attachment, const std::string& picture) {
    if (picture == NO_PICTURE) {
        // The cast picks the overload that takes an image; a bare nullptr would fit the one for a
        // path as well.
        return foot->setSlotAttachmentTexture(slot.c_str(), attachment,
                                              static_cast<const pl::Image*>(nullptr));
    }
    return GAMES_CHECK(foot->setSlotAttachmentTexture(slot.c_str(), attachment, picture.c_str()),
                       "%s does not fit the slot %s", picture.c_str(), slot.c_str());
}

void SpaSteps::clearToenails(KXSkeletonAnimation* foot) {
    for (int toe = 1; toe <= TOE_COUNT; ++toe) {
        putPicture(foot, leftToenail(toe), nullptr, NO_PICTURE);
        putPicture(foot, rightToenail(toe), nullptr, NO_PICTURE);
    }
}

bool SpaSteps::playNextReaction(KXSkeletonAnimation* foot, int& turn) {
    if (!foot || foot->getAnimationName(0) != "aniIdle") {
        return false;
    }
    // From -1 the turn goes to 0, 1, 2 and back to 0. It moves only when a reaction is really
    // played.
    turn = (turn + 1) % int(REACTIONS.size());
    const char* reaction = REACTIONS[std::size_t(turn)];
    foot->playAnimation(reaction, false, 0);
    // Queued behind the reaction by its duration; until idle is back on track 0, further calls
    // return false.
    foot->addAnimation("aniIdle", true, 0, SkeletonDuration::of(foot, reaction));
    return true;
}

void SpaSteps::playLater(const char* key, float delay) {
    Common::sound.play(key, 0, delay, false, nullptr, 1.0f);
}

std::string SpaSteps::numbered(const char* format, int number) {
    char name[96];
    // Longer results are cut to 95 characters.
    std::snprintf(name, sizeof(name), format, number);
    return name;
}

pl::Vec2 SpaSteps::worldOf(pl::Node* node) {
    // A node without a parent has no outer space to convert from, so its position is used as it
    // is.
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
