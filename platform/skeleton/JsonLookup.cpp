#include "platform/skeleton/JsonLookup.h"

#include <rapidjson/error/en.h>

#include <cstring>

namespace pl {

namespace {

bool equalsIgnoringCase(const char* a, rapidjson::SizeType aLength, const char* b) {
    for (rapidjson::SizeType i = 0; i < aLength; ++i) {
        char x = a[i], y = b[i];
        if (y == '\0') {
            return false;
        }
        if (x >= 'A' && x <= 'Z') {
            x = char(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = char(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return b[aLength] == '\0';
}

} // namespace

bool jsonParse(rapidjson::Document& document, const std::string& text, std::string& error) {
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data() + start, text.size() - start);
    if (document.HasParseError()) {
        error = std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at offset " +
                std::to_string(document.GetErrorOffset() + start);
        return false;
    }
    return true;
}

const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (equalsIgnoringCase(it->name.GetString(), it->name.GetStringLength(), key)) {
            return &it->value;
        }
    }
    return nullptr;
}

const rapidjson::Value* jsonArray(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = jsonMember(object, key);
    return value && value->IsArray() ? value : nullptr;
}

const rapidjson::Value* jsonObject(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = jsonMember(object, key);
    return value && value->IsObject() ? value : nullptr;
}

std::string jsonString(const rapidjson::Value& object, const char* key,
                       const std::string& fallback) {
    const rapidjson::Value* value = jsonMember(object, key);
    if (!value || !value->IsString()) {
        return fallback;
    }
    return std::string(value->GetString(), value->GetStringLength());
}

bool jsonHasString(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = jsonMember(object, key);
    return value && value->IsString();
}

float jsonFloat(const rapidjson::Value& object, const char* key, float fallback) {
    const rapidjson::Value* value = jsonMember(object, key);
    return value && value->IsNumber() ? float(value->GetDouble()) : fallback;
}

int jsonInt(const rapidjson::Value& object, const char* key, int fallback) {
    const rapidjson::Value* value = jsonMember(object, key);
    if (!value || !value->IsNumber()) {
        return fallback;
    }
    double number = value->GetDouble();
    if (number >= 2147483647.0 || number <= -2147483648.0) {
        return fallback;
    }
    return int(number);
}

bool jsonBool(const rapidjson::Value& object, const char* key, bool fallback) {
    const rapidjson::Value* value = jsonMember(object, key);
    return value && value->IsBool() ? value->GetBool() : fallback;
}

} // namespace pl
