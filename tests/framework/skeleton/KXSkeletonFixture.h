#pragma once

#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

namespace pl {
class Texture2D;
}

// The platform fixture with headless GL, a 100 x 100 frame in design units equal to pixels, and
// the skeleton fixture pair "kid" (page kid.png: body red, hand green, hand-blue blue, cape white,
// flat grey).
class KXSkeletonFixture : public PlatformFixture {
protected:
    static constexpr int FRAME = 100;

    void SetUp() override;

    static std::string fixture(const std::string& name);
    static std::string kidJson() { return fixture("kid.json"); }
    static std::string kidAtlas() { return fixture("kid.atlas"); }
    static KXSkeletonDataCache& cache() { return *KXSkeletonDataCache::getInstance(); }
    // A node on the cached kid pair, added to the scene at `position` when asked.
    KXSkeletonAnimation* addKid(const pl::Vec2& position);
    // The lines logged with the framework's tag.
    static std::vector<std::string> frameworkLog();
    // A pixel of a texture, row 0 being the first row uploaded.
    static pl::Color4B texturePixel(pl::Texture2D* texture, int x, int y);
};
