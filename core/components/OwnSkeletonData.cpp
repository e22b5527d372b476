/*
 * Reads an atlas and then the skeleton built on it, and later swaps single atlas pages from the
 * shared texture to a private one. ownPageOf turns slot and attachment names into a page; ownPage
 * does the swap and notes the page in ownedPages, so that asking again succeeds without decoding
 * the picture twice.
 */
#include "core/components/OwnSkeletonData.h"

#include "core/helpers/CoreLog.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonJson.h"
#include "platform/skeleton/Slot.h"

namespace {

// Looks through region and mesh attachments only, a linked mesh being read as a mesh. Null and
// other types give null, which ownPageOf turns into false.
const pl::AtlasRegion* regionOf(const pl::Attachment* attachment) {
    if (!attachment) {
        return nullptr;
    }
    switch (attachment->getType()) {
    case pl::AttachmentType::Region:
        return static_cast<const pl::RegionAttachment*>(attachment)->getRegion();
    case pl::AttachmentType::Mesh:
    case pl::AttachmentType::LinkedMesh:
        return static_cast<const pl::MeshAttachment*>(attachment)->getRegion();
    default:
        return nullptr;
    }
}

} // namespace

OwnSkeletonData* OwnSkeletonData::create(const std::string& base) {
    std::string jsonFile = base + ".json";
    std::string atlasFile = base + ".atlas";
    std::string error;
    std::unique_ptr<pl::Atlas> atlas =
        pl::Atlas::createFromFile(atlasFile, pl::SkeletonAnimation::pageTextureLoader(), &error);
    if (!atlas) {
        CORE_LOG(pl::LOG_WARN, "atlas %s: %s", atlasFile.c_str(), error.c_str());
        return nullptr;
    }
    auto loader = std::make_unique<pl::AtlasAttachmentLoader>(*atlas);
    pl::SkeletonJson reader(*loader);
    std::unique_ptr<pl::SkeletonData> data = reader.readSkeletonDataFile(jsonFile);
    if (!data) {
        CORE_LOG(pl::LOG_WARN, "%s: %s", jsonFile.c_str(), reader.getError().c_str());
        return nullptr;
    }
    // The loader was built on the atlas, so both are handed over with the data instead of ending
    // with this function.
    auto* own = new OwnSkeletonData(std::move(data), std::move(atlas), std::move(loader));
    own->autorelease();
    return own;
}

bool OwnSkeletonData::ownPageOf(const KXSkeletonAnimation& skeleton, const std::string& slot,
                                const std::string& attachment) {
    const pl::Attachment* chosen = skeleton.getAttachment(slot, attachment);
    if (!chosen) {
        const pl::Slot* found = skeleton.findSlot(slot);
        chosen = found ? found->getAttachment() : nullptr;
    }
    const pl::AtlasRegion* region = regionOf(chosen);
    return region && region->page && ownPage(*region->page);
}

bool OwnSkeletonData::ownPage(pl::AtlasPage& page) {
    if (isPageOwned(&page)) {
        return true;
    }
    auto* shared = dynamic_cast<pl::Texture2D*>(page.texture);
    auto* image = new pl::Image();
    // The copy follows the shared texture's premultiplied alpha setting, and takes premultiplied
    // when there is no Texture2D to ask.
    bool read = image->initWithImageFile(page.path, !shared || shared->hasPremultipliedAlpha());
    auto* own = new pl::Texture2D();
    // A failed read skips the texture set-up. The page has not been touched yet, so after a
    // failure it keeps its old texture and can be tried again.
    bool made = read && own->initWithImage(image);
    image->release();
    if (!made) {
        own->release();
        CORE_LOG(pl::LOG_WARN, "cannot copy atlas page %s", page.path.c_str());
        return false;
    }
    if (shared && !shared->isAntiAliased()) {
        own->setAliasTexParameters();
    }
    // The page holds one reference on its texture, given back by the atlas's loader.
    pl::Ref* previous = page.texture;
    // The reference from creating the new texture passes to the page, so it is not released here.
    page.texture = own;
    if (previous) {
        previous->release();
    }
    ownedPages.insert(&page);
    return true;
}
