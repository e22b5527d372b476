/*
 * Checks the two conversions between UTF-8 and UTF-16 with tables of named cases. They treat bad
 * input differently: utf8ToUtf16 puts in replacement characters and carries on, while utf16ToUtf8
 * gives no value at all.
 */
#include "platform/java/JavaText.h"

#include <gtest/gtest.h>

namespace {

TEST(JavaText, Utf8BecomesUtf16WithMalformedBytesReplaced) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // Malformed input yields one U+FFFD per byte, not one per sequence: the cut-off "\xE4\xBD"
    // gives two and "\xF4\x90\x80\x80" gives four.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "a|b,1", u"a|b,1"},
        {"two and three bytes", "\xC3\xA9\xE4\xBD\xA0", u"\u00E9\u4F60"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"cut short at the end", "x\xE4\xBD", u"x\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"bad byte", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pl::utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(JavaText, Utf16BecomesUtf8UnlessASurrogateIsUnpaired) {
    struct Case {
        const char* name;
        std::u16string utf16;
        std::optional<std::string> utf8;
    };
    const Case cases[] = {
        {"empty", u"", std::string()},
        {"basic plane", u"\u00E9\u4F60z", std::string("\xC3\xA9\xE4\xBD\xA0z")},
        {"pair", u"\U0001F600", std::string("\xF0\x9F\x98\x80")},
        {"NUL is kept", std::u16string(1, u'\0'), std::string(1, '\0')},
        {"high alone", std::u16string(1, char16_t(0xD800)), std::nullopt},
        {"high at the end", u"a" + std::u16string(1, char16_t(0xDBFF)), std::nullopt},
        {"low alone", std::u16string(1, char16_t(0xDC00)), std::nullopt},
        {"pair reversed", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pl::utf16ToUtf8(c.utf16), c.utf8);
    }
}

} // namespace
