/*
 * Creates empty attachments of each kind and finishes them once their geometry is filled in.
 * Region and mesh attachments are tied to an atlas region by path at creation; the other kinds
 * need only a name. The caller then sets the geometry and passes the attachment to
 * configureAttachment, which derives corners or texture coordinates from both.
 */
#include "platform/skeleton/AttachmentLoader.h"

#include "platform/base/Log.h"
#include "platform/skeleton/Atlas.h"

namespace pl {

std::unique_ptr<BoundingBoxAttachment>
AttachmentLoader::newBoundingBoxAttachment(const Skin*, const std::string& name) {
    return std::make_unique<BoundingBoxAttachment>(name);
}

std::unique_ptr<PathAttachment> AttachmentLoader::newPathAttachment(const Skin*,
                                                                    const std::string& name) {
    return std::make_unique<PathAttachment>(name);
}

std::unique_ptr<PointAttachment> AttachmentLoader::newPointAttachment(const Skin*,
                                                                      const std::string& name) {
    return std::make_unique<PointAttachment>(name);
}

std::unique_ptr<ClippingAttachment>
AttachmentLoader::newClippingAttachment(const Skin*, const std::string& name) {
    return std::make_unique<ClippingAttachment>(name);
}

// The type tag decides the cast, so an attachment must carry the tag of its real class. For a
// linked mesh, the parent has to be set first, since updateUVs works on the texture coordinates
// copied from it. Other kinds have nothing to derive.
void AttachmentLoader::configureAttachment(Attachment& attachment) {
    if (attachment.getType() == AttachmentType::Region) {
        static_cast<RegionAttachment&>(attachment).updateOffset();
    } else if (attachment.getType() == AttachmentType::Mesh ||
               attachment.getType() == AttachmentType::LinkedMesh) {
        static_cast<MeshAttachment&>(attachment).updateUVs();
    }
}

std::unique_ptr<RegionAttachment>
AtlasAttachmentLoader::newRegionAttachment(const Skin*, const std::string& name,
                                           const std::string& path) {
    // The lookup uses `path`, not `name`, so several attachments with different names can show the
    // same region.
    const AtlasRegion* region = atlas.findRegion(path);
    if (!region) {
        logPrint(LOG_WARN, "pl.skeleton", "attachment %s: no atlas region \"%s\"", name.c_str(),
                 path.c_str());
        return nullptr;
    }
    auto attachment = std::make_unique<RegionAttachment>(name);
    attachment->path = path;
    // Copies the region's sizes and offsets, but the corners wait for configureAttachment, as
    // width, height and scale are not known yet.
    attachment->setRegion(region);
    return attachment;
}

std::unique_ptr<MeshAttachment> AtlasAttachmentLoader::newMeshAttachment(const Skin*,
                                                                         const std::string& name,
                                                                         const std::string& path,
                                                                         AttachmentType type) {
    const AtlasRegion* region = atlas.findRegion(path);
    if (!region) {
        logPrint(LOG_WARN, "pl.skeleton", "attachment %s: no atlas region \"%s\"", name.c_str(),
                 path.c_str());
        return nullptr;
    }
    // `type` separates plain from linked meshes; both are the same class and resolve their region
    // alike.
    auto attachment = std::make_unique<MeshAttachment>(name, type);
    attachment->path = path;
    // Stores only the pointer; updateUVs reads the region's values later.
    attachment->setRegion(region);
    return attachment;
}

} // namespace pl
