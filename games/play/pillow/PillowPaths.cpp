/*
 * Builds the plist path for a spot and kind, and turns one randomly drawn curve of such a file
 * into a sequence ready to run.
 */
#include "games/play/pillow/PillowPaths.h"

#include "framework/utils/KXUtils.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"

#include <cstdio>

// Spot 2 with "wrong" gives "game/03_minigame/p010/002wrong.plist". A name over 63 characters
// would be cut.
std::string PillowPaths::file(int spot, const char* kind) {
    char name[64];
    std::snprintf(name, sizeof(name), "game/03_minigame/p010/%03d%s.plist", spot, kind);
    return name;
}

pl::Sequence* PillowPaths::randomCurve(const std::string& file, float segmentSeconds) {
    std::vector<KXRefList<pl::FiniteTimeAction>> curves =
        KXUtils::readBezierActionPlist(file.c_str(), segmentSeconds, false);
    if (curves.empty()) {
        GAMES_LOG(pl::LOG_WARN, "no curve in %s: the flight is skipped", file.c_str());
        return nullptr;
    }
    // A reference into the local list, so the sequence must be built before this method returns.
    const KXRefList<pl::FiniteTimeAction>& moves =
        curves[std::size_t(KXUtils::randomInt(int(curves.size())))];
    return pl::Sequence::create(moves.get());
}
