#pragma once

#include "framework/layout/KXLayerJson.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

// The platform fixture with headless GL (200 x 200 design units equal to pixels) and the layout
// fixtures found by relative name: "n1.json", "img/a.png", and "kxskeleton/kid.json" for the
// skeleton pair.
class KXLayoutFixture : public PlatformFixture {
protected:
    static constexpr int FRAME = 200;

    void SetUp() override;

    // The lines logged with the framework's tag.
    static std::vector<std::string> frameworkLog();
    // The names of the layout's table, in order.
    static std::vector<std::string> tableNames(const KXLayerJson& layout);
    // The folder of the layout fixtures, ending with "/".
    static std::string fixtureFolder();
};
