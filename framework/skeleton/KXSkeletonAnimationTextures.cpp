/*
 * Changes the picture of a slot in two ways. setSlotTexture composes a small atlas text for a
 * whole picture, makes a region attachment from it and hands that to the slot, while slotTextures
 * owns the objects behind it until they are replaced or cleared. setSlotAttachmentTexture instead
 * overwrites pixels inside the atlas page's texture, which shows wherever that part of the page is
 * drawn. It notes each block in writtenRegions, from which restoreSlotAttachmentTextures puts back
 * the pixels of the page file.
 */
#include "framework/skeleton/KXSkeletonAnimation.h"

#include "platform/base/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/AttachmentTextureRegistry.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

const char* const TAG = "KXUtils";
const char* const SLOT_TEXTURE_KEY = "_slotTextureKey_";
const char* const ATTACHMENT_NAME = "kxattachment";
const size_t ATLAS_TEXT_SIZE = 512;

// The registry is asked before the cache so that the Texture2D overload of setSlotTexture can pass
// a texture under a key that is no file name. An entry of another type fails the cast and also
// goes on to the cache.
pl::Texture2D* findTexture(const char* imageFile) {
    auto* registered =
        dynamic_cast<pl::Texture2D*>(pl::AttachmentTextureRegistry::getInstance().find(imageFile));
    return registered ? registered : pl::TextureCache::getInstance().addImage(imageFile);
}

// The one-page, one-region atlas text of a picture of W x H pixels; empty when it does not fit
// the buffer.
std::string composeAtlasText(const char* imageFile, const char* format, const pl::Size& size,
                             bool flipY) {
    char text[ATLAS_TEXT_SIZE] = {};
    float w = size.width, h = size.height;
    int length = std::snprintf(text, sizeof(text),
                               "\n%s\nformat: %s\nfilter: Linear,Linear\nrepeat: none\n%s\n"
                               "  rotate: false\n  xy: 0, 0\n  size: %f, %f\n",
                               imageFile, format, ATTACHMENT_NAME, double(w), double(h));
    // snprintf returns the length it wanted to write, so a value of 512 or more means the text was
    // cut. The tail is added only behind a complete first part, and the sum is tested again at the
    // end.
    if (length > 0 && size_t(length) < sizeof(text)) {
        // A flip is expressed by a negative original height and offset: a 64 x 32 picture gets
        // orig 64, -32 and offset 0, -32, where the plain form has orig 64, 32 and offset 0, 0.
        int more = flipY ? std::snprintf(text + length, sizeof(text) - size_t(length),
                                         "  orig: %f, %f\n  offset: 0, %f\n  index: -1\n",
                                         double(w), double(-h), double(-h))
                         : std::snprintf(text + length, sizeof(text) - size_t(length),
                                         "  orig: %f, %f\n  offset: 0, 0\n  index: -1\n", double(w),
                                         double(h));
        length = more > 0 ? length + more : -1;
    }
    return length > 0 && size_t(length) < sizeof(text) ? std::string(text) : std::string();
}

// Where in a page texture an attachment's pixels lie.
struct PageBlock {
    const pl::AtlasPage* page = nullptr;
    pl::Texture2D* texture = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};

// The page's texture, or null for a page drawn from something else.
pl::Texture2D* pageTexture(const pl::AtlasPage& page) {
    return dynamic_cast<pl::Texture2D*>(page.texture);
}

// Rotated regions are refused because their pixels lie turned in the page, where a plain width by
// height copy would hit the wrong ones. Fractions are cut off: u 0.25 in a page 1024 pixels wide
// gives x 256.
bool blockOf(const pl::AtlasRegion* region, float u, float v, float width, float height,
             PageBlock& block) {
    if (!region || !region->page || region->rotate) {
        return false;
    }
    block.page = region->page;
    block.texture = pageTexture(*region->page);
    if (!block.texture) {
        return false;
    }
    block.x = int(float(block.texture->getPixelsWide()) * u);
    block.y = int(float(block.texture->getPixelsHigh()) * v);
    block.width = int(width);
    block.height = int(height);
    // An empty block or one that reaches over the page's edge is refused.
    // restoreSlotAttachmentTextures relies on this when it computes addresses from the stored
    // block without checking them again.
    return block.width > 0 && block.height > 0 && block.x >= 0 && block.y >= 0 &&
           block.x + block.width <= block.texture->getPixelsWide() &&
           block.y + block.height <= block.texture->getPixelsHigh();
}

// A region attachment takes its corner from the atlas region, whereas a mesh carries its own
// regionU and regionV. Other kinds have no block to write.
bool blockOf(const pl::Attachment& attachment, PageBlock& block) {
    if (attachment.getType() == pl::AttachmentType::Region) {
        const auto& region = static_cast<const pl::RegionAttachment&>(attachment);
        const pl::AtlasRegion* atlasRegion = region.getRegion();
        return atlasRegion && blockOf(atlasRegion, atlasRegion->u, atlasRegion->v,
                                      region.regionWidth, region.regionHeight, block);
    }
    if (attachment.getType() == pl::AttachmentType::Mesh ||
        attachment.getType() == pl::AttachmentType::LinkedMesh) {
        const auto& mesh = static_cast<const pl::MeshAttachment&>(attachment);
        return blockOf(mesh.getRegion(), mesh.regionU, mesh.regionV, mesh.regionWidth,
                       mesh.regionHeight, block);
    }
    return false;
}

bool findBlock(const pl::Attachment* attachment, const char* slotName, PageBlock& block) {
    if (!attachment || !blockOf(*attachment, block)) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "setSlotAttachmentTexture: no region to write in slot %s",
                     slotName ? slotName : "");
        return false;
    }
    return true;
}

} // namespace

// Builds everything before the slot is touched: each failure returns null, and the slot goes on
// showing what it had.
std::unique_ptr<KXSkeletonAnimation::SlotTexture>
KXSkeletonAnimation::makeSlotTexture(const pl::Slot& slot, const char* imageFile,
                                     const char* format, bool flipY) const {
    pl::Texture2D* texture = findTexture(imageFile);
    if (!texture) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "setSlotTexture: no image %s for slot %s", imageFile,
                     slot.getData().name.c_str());
        return nullptr;
    }
    std::string text = composeAtlasText(imageFile, format, texture->getContentSize(), flipY);
    if (text.empty()) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "setSlotTexture: name too long: %s", imageFile);
        return nullptr;
    }
    auto made = std::make_unique<SlotTexture>();
    made->slot = &slot;
    made->atlas = pl::Atlas::createFromText(text, "", pageTextureLoader());
    // The loader needs the atlas and the attachment needs the loader, so a failed atlas leaves the
    // attachment null and the one test below covers both failures.
    if (made->atlas) {
        made->loader = std::make_unique<pl::AtlasAttachmentLoader>(*made->atlas);
        made->attachment =
            made->loader->newRegionAttachment(nullptr, ATTACHMENT_NAME, ATTACHMENT_NAME);
    }
    if (!made->attachment) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "setSlotTexture: cannot make an attachment of %s",
                     imageFile);
        return nullptr;
    }
    // The setup pose's attachment is preferred to the current one, so repeated replacements take
    // their placement from the original and not from an earlier replacement.
    const std::string& setupName = slot.getData().attachmentName;
    const pl::Attachment* model =
        setupName.empty() ? nullptr : getSkeleton().getAttachment(slot.getData().index, setupName);
    if (!model) {
        model = slot.getAttachment();
    }
    pl::RegionAttachment& attachment = *made->attachment;
    // The size is copied along with the placement: a 200 x 200 picture replacing a 100 x 50 region
    // is drawn at 100 x 50. Without a region as model the picture keeps its own size.
    if (model && model->getType() == pl::AttachmentType::Region) {
        const auto& region = static_cast<const pl::RegionAttachment&>(*model);
        attachment.x = region.x;
        attachment.y = region.y;
        attachment.scaleX = region.scaleX;
        attachment.scaleY = region.scaleY;
        attachment.rotation = region.rotation;
        attachment.width = region.width;
        attachment.height = region.height;
    } else {
        attachment.width = texture->getContentSize().width;
        attachment.height = texture->getContentSize().height;
    }
    // Runs after the fields are filled in, so that it works with the final placement and size.
    made->loader->configureAttachment(attachment);
    return made;
}

void KXSkeletonAnimation::setSlotTexture(const char* slotName, const char* imageFile,
                                         const char* format, bool flipY) {
    pl::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    if (!slot || !imageFile || !format) {
        return;
    }
    std::unique_ptr<SlotTexture> made = makeSlotTexture(*slot, imageFile, format, flipY);
    if (!made) {
        return;
    }
    // The order matters. The slot is switched first, so it does not point to an attachment that
    // disposeSlotTexture frees. The new entry is added last, because disposeSlotTexture searches
    // by slot and could otherwise find and free the new one.
    slot->setAttachment(made->attachment.get());
    disposeSlotTexture(slot, made->attachment.get());
    slotTextures.push_back(std::move(made));
}

void KXSkeletonAnimation::setSlotTexture(const char* slotName, pl::Texture2D* texture, bool flipY) {
    if (!texture) {
        pl::logPrint(pl::LOG_DEBUG, TAG, "setSlotTexture: no texture for slot %s",
                     slotName ? slotName : "");
        return;
    }
    auto& registry = pl::AttachmentTextureRegistry::getInstance();
    // The key is lent for the length of the call: findTexture picks the texture up under it, and
    // the removal afterwards keeps later lookups from finding this texture.
    registry.add(SLOT_TEXTURE_KEY, texture);
    setSlotTexture(slotName, SLOT_TEXTURE_KEY, "RGBA8888", flipY);
    registry.remove(SLOT_TEXTURE_KEY);
}

// Leaves the slot showing nothing; the setup pose's attachment does not come back by itself.
void KXSkeletonAnimation::clearSlotTexture(const char* slotName) {
    pl::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    if (!slot) {
        return;
    }
    slot->setAttachment(nullptr);
    disposeSlotTexture(slot, nullptr);
}

// The slot no longer shows the earlier attachment; bindings that followed it follow its
// replacement (or the bone alone).
void KXSkeletonAnimation::disposeSlotTexture(const pl::Slot* slot,
                                             const pl::RegionAttachment* replacement) {
    // One match is enough, since setSlotTexture disposes of a slot's earlier entry before it adds
    // another.
    auto it = std::find_if(slotTextures.begin(), slotTextures.end(),
                           [slot](const auto& made) { return made->slot == slot; });
    if (it == slotTextures.end()) {
        return;
    }
    // Has to happen before the erase, which frees the attachment; follow would otherwise read
    // through a dangling pointer.
    for (BoundNode& bound : boundNodes) {
        if (bound.attachment == (*it)->attachment.get()) {
            bound.attachment = replacement;
        }
    }
    slotTextures.erase(it);
}

// A null image blanks the block. Otherwise the image must match the block exactly, as nothing is
// scaled or converted here.
bool KXSkeletonAnimation::setSlotAttachmentTexture(const char* slotName, const char* attachmentName,
                                                   const pl::Image* image) {
    PageBlock block;
    if (!findBlock(chooseAttachment(slotName, attachmentName), slotName, block)) {
        return false;
    }
    std::vector<unsigned char> clear;
    const unsigned char* pixels = nullptr;
    if (image) {
        // Four bytes per pixel are required, so a 64 x 32 block takes 8192 bytes. The alpha kinds
        // must agree because the bytes are copied unchanged into a page that holds one kind
        // throughout.
        bool fits = image->getWidth() == block.width && image->getHeight() == block.height &&
                    image->getDataLength() == size_t(block.width) * size_t(block.height) * 4 &&
                    image->hasPremultipliedAlpha() == block.texture->hasPremultipliedAlpha();
        if (!fits) {
            pl::logPrint(
                pl::LOG_DEBUG, TAG,
                "setSlotAttachmentTexture: image %dx%d does not fit region %dx%d of slot %s",
                image->getWidth(), image->getHeight(), block.width, block.height, slotName);
            return false;
        }
        pixels = image->getData();
    } else {
        // Four zero bytes are a fully transparent pixel whether or not alpha is premultiplied.
        clear.assign(size_t(block.width) * size_t(block.height) * 4, 0);
        pixels = clear.data();
    }
    if (!block.texture->updateWithData(pixels, block.x, block.y, block.width, block.height)) {
        return false;
    }
    // Noted only after a successful write, and once per page and corner, so a block written
    // several times is restored a single time.
    bool known = std::any_of(writtenRegions.begin(), writtenRegions.end(), [&](const auto& region) {
        return region.page == block.page && region.x == block.x && region.y == block.y;
    });
    if (!known) {
        writtenRegions.push_back({block.page, block.x, block.y, block.width, block.height});
    }
    return true;
}

void KXSkeletonAnimation::restoreSlotAttachmentTextures() {
    // Each page file is read once, however many of its regions were written.
    std::map<const pl::AtlasPage*, pl::Image*> files;
    for (const WrittenRegion& region : writtenRegions) {
        pl::Texture2D* texture = pageTexture(*region.page);
        // A page seen for the first time gets a null entry, and the reference lets the new image
        // be stored straight into the map.
        pl::Image*& file = files[region.page];
        if (!file) {
            // The image stays in the map even if reading fails, so the page is not tried and
            // logged again for its next region, and the loop at the end releases it with the
            // others.
            file = new pl::Image();
            if (!texture ||
                !file->initWithImageFile(region.page->path, texture->hasPremultipliedAlpha())) {
                pl::logPrint(pl::LOG_WARN, TAG, "restoreSlotAttachmentTextures: cannot read %s",
                             region.page->path.c_str());
            }
        }
        // Blocks are stored in texture pixels, so they address the same picture in the file only
        // if both have the same size.
        if (!texture || file->getWidth() != texture->getPixelsWide() ||
            file->getHeight() != texture->getPixelsHigh()) {
            continue;
        }
        // The update takes the block's rows packed together, while in the file they are a full
        // page width apart, hence the copy row by row. In a page 1024 wide, row 2 and x 10 start
        // at byte (2 * 1024 + 10) * 4 = 8232.
        std::vector<unsigned char> pixels;
        pixels.reserve(size_t(region.width) * size_t(region.height) * 4);
        for (int row = region.y; row < region.y + region.height; ++row) {
            const unsigned char* start =
                file->getData() + (size_t(row) * size_t(file->getWidth()) + size_t(region.x)) * 4;
            pixels.insert(pixels.end(), start, start + size_t(region.width) * 4);
        }
        texture->updateWithData(pixels.data(), region.x, region.y, region.width, region.height);
    }
    for (auto& [page, file] : files) {
        file->release();
    }
    // Emptied even if some blocks were skipped, so a second call does not try those again.
    writtenRegions.clear();
}

bool KXSkeletonAnimation::setSlotAttachmentTexture(const char* slotName, const char* attachmentName,
                                                   const char* imageFile) {
    // Needed here just for the page's alpha kind; the Image overload looks the block up again and
    // checks the size, so the file's picture must have exactly the block's dimensions.
    PageBlock block;
    if (!imageFile || !findBlock(chooseAttachment(slotName, attachmentName), slotName, block)) {
        return false;
    }
    // Loaded with the page's alpha kind, so that the pixels go in as the page holds them.
    auto* image = new pl::Image();
    // A failed load skips the write, and both outcomes reach the release below, which gives up the
    // reference taken by new.
    bool ok = image->initWithImageFile(imageFile, block.texture->hasPremultipliedAlpha()) &&
              setSlotAttachmentTexture(slotName, attachmentName, image);
    image->release();
    return ok;
}

// Without an attachment name, chooseAttachment takes what the slot shows now, or else its setup
// attachment.
bool KXSkeletonAnimation::setSlotAttachmentTexture(const char* slotName, const char* imageFile) {
    return setSlotAttachmentTexture(slotName, nullptr, imageFile);
}
