#pragma once

class KXSkeletonAnimation;

// How long an animation of a skeleton lasts, for steps that wait for one to end.
class SkeletonDuration {
public:
    SkeletonDuration() = delete;

    // Seconds; 0 with a log line when the skeleton is null or has no animation of that name,
    // so a step waiting for it goes on at once.
    static float of(const KXSkeletonAnimation* skeleton, const char* animation);
};
