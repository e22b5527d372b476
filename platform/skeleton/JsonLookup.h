#pragma once

#include <rapidjson/document.h>

#include <string>

namespace pl {

// Member lookups on a parsed JSON tree with the runtime reader's rules: a key matches the first
// member whose name equals it ignoring ASCII letter case, and a typed getter gives its default
// when the member is absent or holds another type. Pure functions; safe from any thread.

// Parses `text` into `document`; false with a message in `error` when it is not valid JSON.
// A leading UTF-8 byte-order mark is skipped.
bool jsonParse(rapidjson::Document& document, const std::string& text, std::string& error);

const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* key);
const rapidjson::Value* jsonArray(const rapidjson::Value& object, const char* key);
const rapidjson::Value* jsonObject(const rapidjson::Value& object, const char* key);

std::string jsonString(const rapidjson::Value& object, const char* key,
                       const std::string& fallback = std::string());
float jsonFloat(const rapidjson::Value& object, const char* key, float fallback = 0);
int jsonInt(const rapidjson::Value& object, const char* key, int fallback = 0);
bool jsonBool(const rapidjson::Value& object, const char* key, bool fallback = false);
bool jsonHasString(const rapidjson::Value& object, const char* key);

} // namespace pl
