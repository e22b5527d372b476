/*
 * Reads the value conventions of layout JSON into plain platform values. The lookups by object key
 * go through `objectOf`, which yields null for a non-object parent or a missing member, and each
 * parser then returns its own default. Number pairs share `cutPair`, which cuts both parts to two
 * decimals. No state is kept between calls.
 */
#include "framework/layout/KXLayerJsonValues.h"

#include "platform/skeleton/JsonLookup.h"
#include "platform/timeline/TimelineReader.h"

namespace {

const rapidjson::Value* objectOf(const rapidjson::Value& json, const char* key) {
    return json.IsObject() ? pl::jsonObject(json, key) : nullptr;
}

// `absent` serves twice: for both parts when the object is missing and for a single missing or
// non-numeric part. With `absent` 1, {"ScaleX": 0.5} gives (0.5, 1).
pl::Vec2 cutPair(const rapidjson::Value& json, const char* key, const char* x, const char* y,
                 float absent) {
    const rapidjson::Value* object = objectOf(json, key);
    if (!object) {
        return pl::Vec2(absent, absent);
    }
    return pl::Vec2(Json_getFloatRound2(*object, x, absent),
                    Json_getFloatRound2(*object, y, absent));
}

} // namespace

float cutRound2(float value) {
    return pl::TimelineReader::cutToHundredths(value);
}

// The default is returned as given, uncut; only a number found in the JSON is truncated.
float Json_getFloatRound2(const rapidjson::Value& json, const char* key, float defaultValue) {
    const rapidjson::Value* member = json.IsObject() ? pl::jsonMember(json, key) : nullptr;
    if (!member || !member->IsNumber()) {
        return defaultValue;
    }
    return cutRound2(member->GetFloat());
}

pl::Vec2 parseJsonPosition(const rapidjson::Value& json, const char* key) {
    return cutPair(json, key, "X", "Y", 0);
}

pl::Vec2 parseJsonScale(const rapidjson::Value& json, const char* key) {
    return cutPair(json, key, "ScaleX", "ScaleY", 1);
}

pl::Vec2 parseJsonAnchorPoint(const rapidjson::Value& json, const char* key) {
    return cutPair(json, key, "ScaleX", "ScaleY", 0);
}

pl::Size parseJsonSize(const rapidjson::Value& json, const char* key, bool* present) {
    // An empty object still counts as present although the size reads (0, 0), so a caller can tell
    // it from no object.
    if (present) {
        *present = objectOf(json, key) != nullptr;
    }
    pl::Vec2 size = cutPair(json, key, "X", "Y", 0);
    return pl::Size(size.x, size.y);
}

pl::Color3B parseJsonColor(const rapidjson::Value& json, const char* key) {
    const rapidjson::Value* object = objectOf(json, key);
    if (!object) {
        return pl::Color3B::WHITE;
    }
    // Masking wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    auto channel = [object](const char* name) {
        return static_cast<std::uint8_t>(pl::jsonInt(*object, name, 255) & 0xff);
    };
    return pl::Color3B(channel("R"), channel("G"), channel("B"));
}

std::string parseJsonFilePath(const rapidjson::Value& json, const char* key) {
    const rapidjson::Value* object = objectOf(json, key);
    return object ? pl::jsonString(*object, "Path") : std::string();
}

pl::BlendFunc parseJsonBlendFunc(const rapidjson::Value& json, const char* key) {
    const rapidjson::Value* object = objectOf(json, key);
    if (!object) {
        return pl::BlendFunc::ALPHA_PREMULTIPLIED;
    }
    pl::BlendFunc blend;
    blend.src = static_cast<decltype(blend.src)>(pl::jsonInt(*object, "Src", 1));
    blend.dst = static_cast<decltype(blend.dst)>(pl::jsonInt(*object, "Dst", 771));
    return blend;
}
