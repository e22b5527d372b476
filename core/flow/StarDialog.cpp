/*
 * Ends an activity with a layout dialog that stays hidden for a delay and then plays its show.
 * Opening builds the dialog at once and leaves the rest to a delayed call, which shows it, starts
 * the particles and the skeletons, and times two later sounds. The skeletons each run through
 * three animations in turn, timed by the measured lengths of the clips.
 */
#include "core/flow/StarDialog.h"

#include "core/flow/Common.h"
#include "core/flow/CommonDialogs.h"
#include "core/flow/PBase.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The particles are made at 200 and then moved to -1, which draws them behind layout children with
// z 0 or more.
const int PARTICLE_Z = 200;
const int BEHIND_CONTENT_Z = -1;

// Plays the three animations of the layout's skeleton one after the other on track 0, each
// queued with the summed lengths of those before it as its delay.
void playInTurn(KXLayerJson* layout, const char* name, const std::string& first,
                const std::string& second, const std::string& third) {
    KXSkeletonAnimation* skeleton = layout->getSubSkeleton(name);
    if (!skeleton) {
        CORE_LOG(pl::LOG_WARN, "no skeleton %s in the star dialog", name);
        return;
    }
    float firstLength = SkeletonDuration::of(skeleton, first.c_str());
    float secondLength = SkeletonDuration::of(skeleton, second.c_str());
    // With lengths of 1.5 s and 2 s the second animation gets a delay of 1.5 and the third 3.5.
    skeleton->playAnimation(first.c_str(), false, 0);
    skeleton->addAnimation(second.c_str(), false, 0, firstLength);
    skeleton->addAnimation(third.c_str(), false, 0, firstLength + secondLength);
}

// "aniStars" with 2 stars gives "aniStars02", so the layout's star skeleton needs a set of clips
// for each star count.
std::string numbered(const char* name, int stars) {
    char text[32];
    std::snprintf(text, sizeof(text), "%s%02i", name, stars);
    return text;
}

} // namespace

int StarDialog::clampStars(int stars) {
    return std::clamp(stars, 1, 3);
}

bool StarDialog::isFinishCountReported(int count) {
    // 15 fails the remainder test and 100 the upper bound.
    return count == 5 || (count >= 10 && count <= 90 && count % 10 == 0);
}

OVModalDialog* StarDialog::open(pl::Node* scene, int stars, float delay) {
    CommonDialogs::LayoutDialog opened =
        CommonDialogs::open(LAYOUT, false, scene, PBase::STAR_DIALOG_Z);
    if (!opened.dialog) {
        return nullptr;
    }
    opened.dialog->setKeyEscapeClose(false);
    OVModalDialog* dialog = opened.dialog;
    KXLayerJson* layout = opened.layout;
    // The delayed call keeps plain pointers, so the dialog and its layout must still exist when
    // the delay ends.
    HVUtils::delayExecuteWithNode(dialog, delay,
                                  [dialog, layout, stars] { appear(dialog, layout, stars); });
    return dialog;
}

void StarDialog::appear(OVModalDialog* dialog, KXLayerJson* layout, int stars) {
    dialog->show(OVModalDialogAnimationTypeEase);
    Common::sound.play("Common:009");
    for (const char* particle : {"particles/opennning.plist", "particles/commonFirework.plist"}) {
        if (pl::ParticleSystem* system = HVUtils::playParticle(particle, layout, PARTICLE_Z)) {
            layout->reorderChild(system, BEHIND_CONTENT_Z);
        }
    }
    playFriends(layout, stars);
    Common::sound.play("Common:061", 0, CHEER_DELAY, false, nullptr, 1.0f);
    // The last sound waits for the length of the same clip that `playFriends` starts first, so it
    // falls where the stars have finished arriving.
    float starsLength =
        SkeletonDuration::of(layout->getSubSkeleton("star"), numbered("aniStars", stars).c_str());
    Common::sound.play("Common:059", 0, starsLength, false, nullptr, 1.0f);
}

void StarDialog::playFriends(KXLayerJson* layout, int stars) {
    playInTurn(layout, "star", numbered("aniStars", stars), numbered("aniIdle", stars),
               numbered("aniEnd", stars));
    // The friends' clips carry no number: they dance the same for one star as for three.
    for (const char* name : {"dog", "penguin", "pillow"}) {
        playInTurn(layout, name, "aniStars", "aniIdle", "aniEnd");
    }
}
