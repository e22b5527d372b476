#include "core/helpers/SkeletonDuration.h"

#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/base/Log.h"
#include "platform/skeleton/Animation.h"

namespace {
const char* const TAG = "Game";
}

float SkeletonDuration::of(const KXSkeletonAnimation* skeleton, const char* animation) {
    const pl::Animation* found =
        skeleton && animation ? skeleton->getAnimation(animation) : nullptr;
    if (!found) {
        pl::logPrint(pl::LOG_WARN, TAG, "SkeletonDuration: no animation %s in %s",
                     animation ? animation : "(null)",
                     skeleton ? skeleton->getSkeletonDataFile().c_str() : "(no skeleton)");
        return 0;
    }
    return found->getDuration();
}
