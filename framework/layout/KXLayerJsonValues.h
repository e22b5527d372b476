#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/render/RenderTypes.h"

#include <rapidjson/document.h>

#include <string>

// The value conventions of newer-format layout files. Members are looked up ignoring letter
// case; an absent member, or one of another type, reads as its default. Pure functions; safe
// from any thread.

// Truncates toward zero to two decimals: 12.349 gives 12.34, -0.009 gives 0.
float cutRound2(float value);
float Json_getFloatRound2(const rapidjson::Value& json, const char* key, float defaultValue);
// {"X", "Y"}, cut, absent 0; absent object (0, 0).
pl::Vec2 parseJsonPosition(const rapidjson::Value& json, const char* key);
// {"ScaleX", "ScaleY"}, cut, absent 1; absent object (1, 1).
pl::Vec2 parseJsonScale(const rapidjson::Value& json, const char* key);
// {"ScaleX", "ScaleY"}, cut, absent 0; absent object (0, 0).
pl::Vec2 parseJsonAnchorPoint(const rapidjson::Value& json, const char* key);
// {"X", "Y"}, cut, absent 0; `present` tells whether the object was there.
pl::Size parseJsonSize(const rapidjson::Value& json, const char* key, bool* present);
// {"R", "G", "B"}, absent 255, low 8 bits; absent object white.
pl::Color3B parseJsonColor(const rapidjson::Value& json, const char* key);
// The "Path" of a file object; empty when absent.
std::string parseJsonFilePath(const rapidjson::Value& json, const char* key);
// {"Src" (1), "Dst" (771)}; absent object the premultiplied-alpha blend.
pl::BlendFunc parseJsonBlendFunc(const rapidjson::Value& json, const char* key);
