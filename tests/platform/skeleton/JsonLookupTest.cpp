/*
 * Tests the JSON helpers in two layers: jsonParse, which turns text into a rapidjson document or
 * an error naming an offset, and the getters, which look a member up by key and fall back to a
 * default. Tests of valid text mostly go through parse(), while those of refused text call
 * jsonParse themselves to read its error. The number tests look at the kind and value that
 * rapidjson ends up storing.
 */
#include "platform/skeleton/JsonLookup.h"

#include <gtest/gtest.h>

using namespace pl;

namespace {

// A failed parse is recorded and the document still returned, because a fatal ASSERT needs a
// function that returns void.
rapidjson::Document parse(const char* text) {
    rapidjson::Document document;
    std::string error;
    EXPECT_TRUE(jsonParse(document, text, error)) << error;
    return document;
}

} // namespace

TEST(JsonLookup, KeysMatchTheFirstMemberIgnoringCase) {
    rapidjson::Document d = parse(R"({"Name":"first","NAME":"second","nameX":"other"})");
    EXPECT_EQ(jsonString(d, "name"), "first");
    EXPECT_EQ(jsonString(d, "nAmE"), "first");
    EXPECT_EQ(jsonString(d, "nam"), "") << "a prefix is not a match";
    EXPECT_EQ(jsonString(d, "namex"), "other");
}

TEST(JsonLookup, GettersGiveTheirDefaultForAbsentOrOtherTypes) {
    rapidjson::Document d = parse(R"({"s":"text","n":255.9,"neg":-2.5,"b":true,"o":{},"a":[],
        "huge":1e20})");
    struct Case {
        const char* key;
        std::string text;
        float number;
        int integer;
        bool flag;
    } cases[] = {
        {"s", "text", -1, -1, false},    {"n", "-", 255.9f, 255, false},
        {"neg", "-", -2.5f, -2, false},  {"b", "-", -1, -1, true},
        {"o", "-", -1, -1, false},       {"missing", "-", -1, -1, false},
        {"huge", "-", 1e20f, -1, false},
    };
    // The defaults "-" and -1 differ from every stored value, so a fallback can be told from a
    // value read. Integers are cut towards zero: -2.5 gives -2, where rounding down would give -3.
    // 1e20 fits a float but not an int, so jsonInt falls back to -1.
    for (const Case& c : cases) {
        EXPECT_EQ(jsonString(d, c.key, "-"), c.text) << c.key;
        EXPECT_FLOAT_EQ(jsonFloat(d, c.key, -1), c.number) << c.key;
        EXPECT_EQ(jsonInt(d, c.key, -1), c.integer) << c.key;
        EXPECT_EQ(jsonBool(d, c.key, false), c.flag) << c.key;
    }
    EXPECT_TRUE(jsonObject(d, "O"));
    EXPECT_FALSE(jsonObject(d, "a"));
    EXPECT_TRUE(jsonArray(d, "A"));
    EXPECT_FALSE(jsonArray(d, "s"));
}

TEST(JsonLookup, LookupsOnValuesThatAreNotObjectsFindNothing) {
    rapidjson::Document d = parse(R"([{"a":1}])");
    EXPECT_EQ(jsonMember(d, "a"), nullptr);
    EXPECT_EQ(jsonInt(d[0], "A"), 1);
}

TEST(JsonLookup, InvalidTextIsRefusedWithThePlace) {
    rapidjson::Document d;
    std::string error;
    EXPECT_FALSE(jsonParse(d, R"({"a": [1, 2)", error));
    EXPECT_NE(error.find("offset"), std::string::npos);
}

TEST(JsonLookup, LongDecimalsGiveTheirNearestValue) {
    // 5e-331 is less than half the smallest double above zero and becomes 0, while 4e-320 survives
    // as a subnormal. The last two texts lie one past the 64-bit integer ranges, so they must come
    // out as doubles.
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"12.5" + std::string(400, '0') + "1", 12.5},
        {"0.0" + std::string(400, '3'), 1.0 / 30},
        {"-0." + std::string(400, '0') + "123456789", -0.0},
        {"0." + std::string(330, '0') + "5", 0},
        {"1" + std::string(300, '0') + "e-300", 1},
        {"4e-320", 4e-320},
        {"0.1", 0.1},
        {"-9223372036854775809", -9223372036854775808.0},
        {"18446744073709551616", 18446744073709551616.0},
    };
    for (const Case& c : cases) {
        rapidjson::Document d = parse(("[" + c.text + "]").c_str());
        // The size is checked before d[0] is touched, since rapidjson asserts on an index out of
        // range.
        ASSERT_TRUE(d.IsArray() && d.Size() == 1 && d[0].IsDouble()) << c.text.substr(0, 20);
        EXPECT_EQ(d[0].GetDouble(), c.value) << c.text.substr(0, 20);
    }
}

TEST(JsonLookup, IntegersKeepTheKindsTheyFit) {
    rapidjson::Document d = parse("[7, -7, 4294967295, -2147483648, 4294967296, -2147483649, "
                                  "18446744073709551615, -0]");
    // The kind is tested ahead of each getter, as rapidjson asserts on a mismatch. 4294967295 is
    // the last value for Uint; one more needs Uint64.
    EXPECT_TRUE(d[0].IsUint() && d[0].IsInt() && d[0].GetInt() == 7);
    EXPECT_TRUE(d[1].IsInt() && d[1].GetInt() == -7);
    EXPECT_TRUE(d[2].IsUint() && !d[2].IsInt() && d[2].GetUint() == 4294967295u);
    EXPECT_TRUE(d[3].IsInt() && d[3].GetInt() == INT32_MIN);
    EXPECT_TRUE(d[4].IsUint64() && !d[4].IsUint() && d[4].GetUint64() == 4294967296u);
    EXPECT_TRUE(d[5].IsInt64() && !d[5].IsInt() && d[5].GetInt64() == -2147483649);
    EXPECT_TRUE(d[6].IsUint64() && d[6].GetUint64() == UINT64_MAX);
    EXPECT_TRUE(d[7].IsInt() && d[7].GetInt() == 0);
}

TEST(JsonLookup, NumbersBeyondADoubleAreRefused) {
    rapidjson::Document d;
    std::string error;
    EXPECT_FALSE(jsonParse(d, "[1, 9.9e308]", error));
    // The offset is where the number starts: "[", "1", "," and the space take 0 to 3.
    EXPECT_EQ(error, "number beyond a double's range at offset 4");
}

TEST(JsonLookup, NestingIsCappedWithoutRecursion) {
    auto nested = [](int depth) {
        return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
    };
    rapidjson::Document d;
    std::string error;
    EXPECT_TRUE(jsonParse(d, nested(JSON_MAX_DEPTH), error)) << error;
    EXPECT_FALSE(jsonParse(d, nested(JSON_MAX_DEPTH + 1), error));
    EXPECT_EQ(error, "nested deeper than 200 levels at offset 200");
    // Far deeper than any stack would take if each level were a call; objects count as well.
    std::string objects;
    for (int i = 0; i < 100000; ++i) {
        objects += "{\"a\":";
    }
    // Each level is five characters long, so the 201st brace stands at 200 * 5 = 1000. The objects
    // are never closed, but the depth limit is met long before the text ends.
    EXPECT_FALSE(jsonParse(d, objects, error));
    EXPECT_EQ(error, "nested deeper than 200 levels at offset 1000");
}
