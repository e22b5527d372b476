#pragma once

#include "platform/skeleton/Attachment.h"

#include <memory>
#include <string>

namespace pl {

class Atlas;
class Skin;

// Makes the attachments a skeleton file names. A kind the loader cannot make (a region missing
// from the atlas, say) comes back null, and the reader leaves that attachment out.
class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;
    virtual std::unique_ptr<RegionAttachment>
    newRegionAttachment(const Skin* skin, const std::string& name, const std::string& path) = 0;
    virtual std::unique_ptr<MeshAttachment> newMeshAttachment(const Skin* skin,
                                                              const std::string& name,
                                                              const std::string& path,
                                                              AttachmentType type) = 0;
    virtual std::unique_ptr<BoundingBoxAttachment>
    newBoundingBoxAttachment(const Skin* skin, const std::string& name);
    virtual std::unique_ptr<PathAttachment> newPathAttachment(const Skin* skin,
                                                              const std::string& name);
    virtual std::unique_ptr<PointAttachment> newPointAttachment(const Skin* skin,
                                                                const std::string& name);
    virtual std::unique_ptr<ClippingAttachment> newClippingAttachment(const Skin* skin,
                                                                      const std::string& name);
    // Called once the attachment's geometry is complete: prepares it for drawing (corners and
    // texture coordinates). Whoever changes an attachment's geometry later calls it again.
    virtual void configureAttachment(Attachment& attachment);
};

// Resolves region and mesh paths to the regions of one atlas, which must outlive the loader and
// every attachment it made. Thread-safe as long as each thread uses its own loader.
class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(const Atlas& atlas) : atlas(atlas) {}
    std::unique_ptr<RegionAttachment> newRegionAttachment(const Skin* skin, const std::string& name,
                                                          const std::string& path) override;
    std::unique_ptr<MeshAttachment> newMeshAttachment(const Skin* skin, const std::string& name,
                                                      const std::string& path,
                                                      AttachmentType type) override;
    const Atlas& getAtlas() const { return atlas; }

private:
    const Atlas& atlas;
};

} // namespace pl
