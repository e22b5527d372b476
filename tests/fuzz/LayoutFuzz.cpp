// Layout text of either editor generation, read as far as it goes without a GL context: the
// kinds and values of every object, the preload walkers and the newer format's timelines.
// Seeds: tests/fixtures/layout
#include "framework/layout/KXActionTimeline.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJson1x.h"
#include "framework/layout/KXLayerJson2x.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/layout/KXLayerJsonValues.h"
#include "platform/engine/FileUtils.h"
#include "platform/skeleton/JsonLookup.h"
#include "tests/fuzz/support/FuzzSupport.h"

#include <rapidjson/document.h>

namespace {

// Reads every object of the tree the way the node readers read their options.
void readValues(const rapidjson::Value& json) {
    if (json.IsObject()) {
        bool present = false;
        // The readers of both generations run on every object whatever the layout's format, and
        // their results are dropped: the point is that values of any JSON type go through them.
        KXLayerJson1x::getJsonNodeType(json);
        KXLayerJson2x::getJsonNodeType(json);
        KXLayerJson1x::getJsonOptionsPath(json, "fileNameData");
        KXLayerJson::Json_getBool(json, "EditorOnly", false);
        Json_getFloatRound2(json, "Rotation", 0);
        parseJsonPosition(json, "Position");
        parseJsonScale(json, "Scale");
        parseJsonAnchorPoint(json, "AnchorPoint");
        parseJsonSize(json, "Size", &present);
        parseJsonColor(json, "CColor");
        parseJsonFilePath(json, "FileData");
        parseJsonBlendFunc(json, "BlendFunc");
        KXActionTimeline::readTimeline(json);
        // Members and items are read in turn, so nested objects pass through the same readers;
        // numbers, strings, booleans and null end the descent.
        for (auto& member : json.GetObject()) {
            readValues(member.value);
        }
    } else if (json.IsArray()) {
        // An empty array makes this a lookup past the end.
        KXLayerJson::Json_getItemAt(&json, 1);
        for (const rapidjson::Value& item : json.GetArray()) {
            readValues(item);
        }
    }
}

void readLayout(const rapidjson::Value& root) {
    PreloadJsonResourceInfo info;
    if (KXLayerJson::isJson1x(root)) {
        KXLayerJson1x::parseJsonPreloadRoot(&info, root);
    } else {
        KXLayerJson2x::parseJsonPreloadRoot(&info, root);
        // rapidjson can look up members only on an object, so a root of another kind gives null
        // here. The timeline is taken from the Content object inside the outer Content.
        const rapidjson::Value* outer = root.IsObject() ? pl::jsonObject(root, "Content") : nullptr;
        const rapidjson::Value* content = outer ? pl::jsonObject(*outer, "Content") : nullptr;
        if (content) {
            KXActionTimeline::createActionTimeline(*content);
        }
    }
    // Runs for both formats, after the preload walker.
    readValues(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so the folder is added once and not again for
    // each input.
    static const bool searchable = [] {
        pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/layout/");
        return true;
    }();
    (void)searchable;
    fuzz::InputScope scope;
    rapidjson::Document document;
    std::string error;
    // Text that does not parse skips the readers; the return value is 0 either way.
    if (pl::jsonParse(document, fuzz::text(data, size), error)) {
        readLayout(document);
    }
    return 0;
}
