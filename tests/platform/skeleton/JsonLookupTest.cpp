#include "platform/skeleton/JsonLookup.h"

#include <gtest/gtest.h>

using namespace pl;

namespace {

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
