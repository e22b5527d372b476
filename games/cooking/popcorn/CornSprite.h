#pragma once

#include "framework/nodes/KXLayer.h"

class KXSkeletonAnimation;
class KXSprite;

enum cornType { eCornNormal = 0, eCornBomb = 1 };

// A kernel thrown up in the popcorn slicing: four in five a corn picture, one in five a bomb
// skeleton. A plain framework layer, so kernels coming and going never touch the scene's music,
// caches or banner. An exploded bomb carries the user tag EXPLODED. Engine thread only.
class CornSprite : public KXLayer {
public:
    static constexpr float EXPLODED = 200;
    static constexpr const char* KERNEL_PICTURE = "game/03_minigame/p007/corn001.png";
    static constexpr const char* BOMB_SKELETON = "game/skeleton/p007/boom/boom";

    // A new kernel of a random kind, in the release pool.
    static CornSprite* create();
    // A new kernel of that kind, in the release pool.
    static CornSprite* createOfType(cornType kind);

    virtual cornType getCornType() const { return cornKind; }
    virtual void setCornType(cornType kind) { cornKind = kind; }
    // How many slicing moves went over the kernel.
    virtual int getAcrossNumber() const { return acrossNumber; }
    virtual void setAcrossNumber(int count) { acrossNumber = count; }

    // Null for a bomb.
    KXSprite* getKernelSprite() const { return kernelSprite; }
    // Null for a kernel.
    KXSkeletonAnimation* getBombSkeleton() const { return bombSkeleton; }

protected:
    CornSprite() = default;

private:
    void makeKernel();
    void makeBomb();

    cornType cornKind = eCornNormal;
    int acrossNumber = 0;
    KXSprite* kernelSprite = nullptr;
    KXSkeletonAnimation* bombSkeleton = nullptr;
};
