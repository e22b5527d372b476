#pragma once

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skeletontest {

inline std::string fixture(const std::string& name) {
    return std::string(GAME_FIXTURES_DIR) + "/skeleton/" + name;
}

// An atlas and skeleton data read from the fixtures, without textures.
struct Files {
    Files(const std::string& json, const std::string& atlasFile) {
        atlas = pl::Atlas::createFromFile(fixture(atlasFile), nullptr);
        if (!atlas) {
            ADD_FAILURE() << atlasFile << " did not load";
            return;
        }
        loader = std::make_unique<pl::AtlasAttachmentLoader>(*atlas);
        pl::SkeletonJson reader(*loader);
        data = reader.readSkeletonDataFile(fixture(json));
        if (!data) {
            ADD_FAILURE() << json << ": " << reader.getError();
        }
    }
    std::unique_ptr<pl::Atlas> atlas;
    std::unique_ptr<pl::AtlasAttachmentLoader> loader;
    std::unique_ptr<pl::SkeletonData> data;
};

struct Hero : Files {
    explicit Hero(const std::string& json = "hero.json") : Files(json, "hero.atlas") {}
};

// The hand-made skeletons on the shapes atlas (a white and a grey square of 8 pixels).
struct Shapes : Files {
    explicit Shapes(const std::string& json) : Files(json, "shapes.atlas") {}
};

// Reads skeleton JSON text with an empty atlas behind the loader.
struct ReadText {
    explicit ReadText(const std::string& text) {
        atlas = pl::Atlas::createFromText("\npage.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 8, 8\n",
                                          "", nullptr);
        loader = std::make_unique<pl::AtlasAttachmentLoader>(*atlas);
        pl::SkeletonJson reader(*loader);
        data = reader.readSkeletonData(text);
        error = reader.getError();
    }
    std::unique_ptr<pl::Atlas> atlas;
    std::unique_ptr<pl::AtlasAttachmentLoader> loader;
    std::unique_ptr<pl::SkeletonData> data;
    std::string error;
};

} // namespace skeletontest
