#include "core/flow/PLoader.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"

#include <map>

namespace {

struct Registry {
    std::map<GameNumber, PLoader*> entries;
    std::map<GameNumber, int> registrationCounts;
};

// Built on the first registration: the registering source files run their static initialisers
// in no defined order, so a plain static object might not exist yet when the first one runs.
// Never destroyed, since entries may still be looked up while the process exits.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

} // namespace

PLoader::PLoader(GameNumber gameNumber, CreateSceneSelector createScene,
                 AsyncLoadSceneSelector asyncLoadScene)
    : gameNumber(gameNumber), createScene(std::move(createScene)),
      asyncLoadScene(std::move(asyncLoadScene)) {
    Registry& all = registry();
    ++all.registrationCounts[gameNumber];
    all.entries.emplace(gameNumber, this);
}

PLoader* PLoader::getLoader(GameNumber gameNumber) {
    const auto& entries = registry().entries;
    auto found = entries.find(gameNumber);
    return found == entries.end() ? nullptr : found->second;
}

PLoader* PLoader::requireLoader(GameNumber gameNumber, const char* caller) {
    PLoader* loader = getLoader(gameNumber);
    if (loader != nullptr && loader->getCreateSceneSelector()) {
        return loader;
    }
    pl::logFrom(pl::LOG_WARN, CORE_LOG_TAG, caller, "no scene is registered for game %d (%s)",
                int(gameNumber), Common::getGameName(gameNumber).c_str());
    return nullptr;
}

int PLoader::getRegistrationCount(GameNumber gameNumber) {
    const auto& counts = registry().registrationCounts;
    auto found = counts.find(gameNumber);
    return found == counts.end() ? 0 : found->second;
}
