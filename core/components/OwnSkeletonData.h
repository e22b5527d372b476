#pragma once

#include "framework/skeleton/KXSkeletonDataCache.h"

#include <set>
#include <string>

class KXSkeletonAnimation;

namespace pl {
struct AtlasPage;
}

// The skeleton data of one character alone, read from its files for it, so that the pictures its
// outfit writes into atlas pages show on that character only. Its pages draw the texture cache's
// shared page textures until a picture is first written into one; that page then takes a
// texture of its own, decoded afresh from the page file (copy on write). Engine thread only.
class OwnSkeletonData : public KXSkeletonData {
public:
    // `base` + ".json" and `base` + ".atlas"; in the release pool, null with a log line when the
    // pair cannot be read.
    static OwnSkeletonData* create(const std::string& base);

    // Gives the page that the slot's attachment of that name lies on (else the one it shows, as
    // the skeleton node picks it) a texture of its own, once. False when there is no such page
    // or its picture cannot be read again.
    bool ownPageOf(const KXSkeletonAnimation& skeleton, const std::string& slot,
                   const std::string& attachment);
    bool isPageOwned(const pl::AtlasPage* page) const { return ownedPages.count(page) != 0; }

private:
    using KXSkeletonData::KXSkeletonData;

    bool ownPage(pl::AtlasPage& page);

    std::set<const pl::AtlasPage*> ownedPages;
};
