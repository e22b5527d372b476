#include "tests/core/app/FakeHubScenes.h"

#include "core/flow/PLoader.h"
#include "platform/engine/Node.h"

int FakeHubScenes::mapsBuilt = 0;
int FakeHubScenes::mapsDestroyed = 0;
int FakeHubScenes::welcomesBuilt = 0;
bool FakeHubScenes::welcomeBuilds = true;
std::function<void()> FakeHubScenes::duringMapBuild;
pl::Node* FakeHubScenes::lastWelcome = nullptr;

void FakeHubScenes::reset() {
    mapsBuilt = 0;
    mapsDestroyed = 0;
    welcomesBuilt = 0;
    welcomeBuilds = true;
    duringMapBuild = nullptr;
    lastWelcome = nullptr;
}

namespace {

class FakeMap : public pl::Node {
public:
    ~FakeMap() override { ++FakeHubScenes::mapsDestroyed; }
};

pl::Node* buildMap(void*) {
    ++FakeHubScenes::mapsBuilt;
    if (FakeHubScenes::duringMapBuild) {
        FakeHubScenes::duringMapBuild();
    }
    return pl::create<FakeMap>();
}

pl::Node* buildWelcome(void*) {
    if (!FakeHubScenes::welcomeBuilds) {
        return nullptr;
    }
    ++FakeHubScenes::welcomesBuilt;
    FakeHubScenes::lastWelcome = pl::Node::create();
    return FakeHubScenes::lastWelcome;
}

} // namespace

bool FakeHubScenes::install() {
    static const bool installed = [] {
        if (PLoader::getLoader(GameNumber(13)) || PLoader::getLoader(GameNumber(14))) {
            return false;
        }
        static PLoader welcomeEntry(GameNumber(13), buildWelcome, nullptr);
        static PLoader mapEntry(GameNumber(14), buildMap, nullptr);
        return true;
    }();
    return installed;
}
