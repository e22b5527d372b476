#pragma once

#include <rapidjson/document.h>

#include <string>

namespace pl {

// Member lookups on a parsed JSON tree with the runtime reader's rules: a key matches the first
// member whose name equals it ignoring ASCII letter case, and a typed getter gives its default
// when the member is absent or holds another type. Pure functions; safe from any thread.

// Objects and arrays nested deeper than this are refused, so that the readers that walk a tree
// by recursion (layout node builders, among others on the preloader's small-stack workers)
// stay within a bounded stack.
constexpr int JSON_MAX_DEPTH = 200;

// The one parse of every JSON file the game reads (layouts of both editor generations, skeletons,
// shape templates): use it rather than RapidJSON's Parse. It parses iteratively, whatever the
// nesting; reads numbers from their text, correctly rounded (RapidJSON's own full-precision path
// crashes on long decimals, its normal path is not always exact); and refuses a document nested
// deeper than JSON_MAX_DEPTH or holding a number beyond a double's range. False with a message
// in `error` for those and for text that is not JSON. A leading UTF-8 byte-order mark is skipped.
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
