/*
 * Turns a skeleton and an animation name into a length, with null arguments and an unknown name
 * sharing one failure path, whose log swaps nulls for text because %s needs a string.
 */
#include "core/helpers/SkeletonDuration.h"

#include "core/helpers/CoreLog.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/skeleton/Animation.h"

float SkeletonDuration::of(const KXSkeletonAnimation* skeleton, const char* animation) {
    const pl::Animation* found =
        skeleton && animation ? skeleton->getAnimation(animation) : nullptr;
    if (!found) {
        CORE_LOG(pl::LOG_WARN, "no animation %s in %s", animation ? animation : "(null)",
                 skeleton ? skeleton->getSkeletonDataFile().c_str() : "(no skeleton)");
        return 0;
    }
    return found->getDuration();
}
