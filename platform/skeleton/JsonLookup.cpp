/*
 * Parses JSON text into a RapidJSON document and looks members up in it leniently. jsonParse runs
 * RapidJSON's reader over the text and sends its events through DocumentBuilder, which counts
 * nesting, converts numbers itself and passes the rest on to the document. A builder method that
 * returns false stops the reader, and its message then becomes the error. The typed getters all go
 * through jsonMember and share its matching, so a change there affects every lookup.
 */
#include "platform/skeleton/JsonLookup.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace pl {

namespace {

// The first string is bounded by its length, the second by its NUL. Stopping at that NUL keeps the
// loop from reading past a shorter key, and the final test refuses a longer one: "bon" does not
// match "bone".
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

// The reader's events into a document, with numbers made from their text and the depth counted.
class DocumentBuilder {
public:
    explicit DocumentBuilder(rapidjson::Document& document) : document(document) {}

    bool Null() { return document.Null(); }
    bool Bool(bool value) { return document.Bool(value); }
    // The reader's handler interface asks for these number methods, but with
    // kParseNumbersAsStringsFlag numbers arrive at RawNumber instead.
    bool Int(int value) { return document.Int(value); }
    bool Uint(unsigned value) { return document.Uint(value); }
    bool Int64(std::int64_t value) { return document.Int64(value); }
    bool Uint64(std::uint64_t value) { return document.Uint64(value); }
    bool Double(double value) { return document.Double(value); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return document.Key(text, length, copy);
    }
    // The depth is checked before the document sees the event, so a level too deep is never opened
    // there.
    bool StartObject() { return enter() && document.StartObject(); }
    bool EndObject(rapidjson::SizeType count) { return leave() && document.EndObject(count); }
    bool StartArray() { return enter() && document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return leave() && document.EndArray(count); }

    // The reader has checked the syntax; `text` ends with a NUL. Integers become the same kinds
    // RapidJSON gives them (int, unsigned, 64-bit, else double).
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const char* end = text + length;
        // Text without a point or exponent is tried as an integer first. 3000000000 becomes
        // unsigned and 5000000000 a 64-bit value; one too large even for 64 bits fails in
        // from_chars and falls through to the double below.
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) ==
            end) {
            if (text[0] == '-') {
                std::int64_t value = 0;
                if (std::from_chars(text, end, value).ec == std::errc()) {
                    return value >= INT32_MIN ? document.Int(int(value)) : document.Int64(value);
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(text, end, value).ec == std::errc()) {
                    return value <= UINT32_MAX ? document.Uint(unsigned(value))
                                               : document.Uint64(value);
                }
            }
        }
        // Correctly rounded either way. from_chars is the fast path; it refuses numbers beyond a
        // double's range, which strtod (in the C locale, whatever the process's) tells apart:
        // below the smallest double gives 0 as JSON readers do, above the largest is refused.
        double value = 0;
        if (std::from_chars(text, end, value).ec == std::errc()) {
            return document.Double(value);
        }
        // Created once, on first use, and kept for the life of the process. In another locale
        // strtod could expect a comma as the decimal separator and stop at the point.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // Takes no length, so it relies on the NUL after the number.
        value = strtod_l(text, nullptr, cLocale);
        if (std::isinf(value)) {
            failure = "number beyond a double's range";
            return false;
        }
        return document.Double(value);
    }

    // Why the builder stopped the reader; empty when it did not.
    std::string failure;

private:
    bool enter() {
        // The outermost object or array is level 1, so the one that would be level 201 is refused.
        if (++depth > JSON_MAX_DEPTH) {
            failure = "nested deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels";
            return false;
        }
        return true;
    }
    bool leave() {
        // Returns true so that it can stand before the document call in EndObject and EndArray.
        --depth;
        return true;
    }

    rapidjson::Document& document;
    int depth = 0;
};

} // namespace

bool jsonParse(rapidjson::Document& document, const std::string& text, std::string& error) {
    // The length skipped is kept, because the reader counts offsets from after the mark and the
    // error message should count from the start of the text.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    rapidjson::MemoryStream memory(text.data() + start, text.size() - start);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
    rapidjson::Reader reader;
    DocumentBuilder builder(document);
    rapidjson::ParseResult result;
    // Populate takes the built tree as the document's value only when this returns true, so after
    // a failure the document keeps its former value. Populate does not hand the outcome back,
    // hence the result captured outside.
    auto parse = [&](rapidjson::Document&) {
        constexpr unsigned flags =
            rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        result = reader.Parse<flags>(input, builder);
        return !result.IsError();
    };
    document.Populate(parse);
    if (result.IsError()) {
        // When the builder stops the reader, RapidJSON's own code says only that parsing was
        // terminated, so the builder's reason goes first.
        std::string what = builder.failure.empty()
                               ? std::string(rapidjson::GetParseError_En(result.Code()))
                               : builder.failure;
        error = what + " at offset " + std::to_string(result.Offset() + start);
        return false;
    }
    return true;
}

// Searches in order, because RapidJSON's FindMember distinguishes case: in {"Name": 1, "name": 2}
// the key "NAME" finds 1. The pointer leads into the tree and holds only while the tree lives
// unchanged. A value that is not an object gives null, like a missing member.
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
    // Passing the length keeps NUL characters inside the string, which would otherwise cut it
    // short.
    return std::string(value->GetString(), value->GetStringLength());
}

// Tells an empty string from a missing one, which jsonString with its default fallback cannot.
bool jsonHasString(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = jsonMember(object, key);
    return value && value->IsString();
}

float jsonFloat(const rapidjson::Value& object, const char* key, float fallback) {
    const rapidjson::Value* value = jsonMember(object, key);
    // IsNumber accepts integers as well, so 1 and 1.0 read the same.
    return value && value->IsNumber() ? float(value->GetDouble()) : fallback;
}

int jsonInt(const rapidjson::Value& object, const char* key, int fallback) {
    const rapidjson::Value* value = jsonMember(object, key);
    if (!value || !value->IsNumber()) {
        return fallback;
    }
    double number = value->GetDouble();
    // Casting a double outside int's range is undefined in C++, so a number such as 3e9 takes the
    // fallback before the cast. The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (number >= 2147483647.0 || number <= -2147483648.0) {
        return fallback;
    }
    return int(number);
}

bool jsonBool(const rapidjson::Value& object, const char* key, bool fallback) {
    const rapidjson::Value* value = jsonMember(object, key);
    // Only true and false count; 1 or "true" gives the fallback.
    return value && value->IsBool() ? value->GetBool() : fallback;
}

} // namespace pl
