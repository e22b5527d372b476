#pragma once

#include "tests/support/render/RenderFixture.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

// The headless GL fixture at the design size of the pack's layouts (1363 x 768, one design unit
// per pixel) and the generated pack as the asset root, so layouts and skeletons are read by
// the names the game uses.
class PackFixture : public RenderFixture {
protected:
    static constexpr int SCREEN_WIDTH = 1363;
    static constexpr int SCREEN_HEIGHT = 768;

    void SetUp() override;

    // A file of the pack description (assets/description/...), parsed; a null document fails the
    // test.
    static rapidjson::Document description(const std::string& relative);
    // The description files of every layout, by full path.
    static std::vector<std::string> layoutDescriptions();
    static std::string packFolder();
};

// The string members of an array, or the member names of an object; empty for anything else.
std::vector<std::string> namesOf(const rapidjson::Value* value);
