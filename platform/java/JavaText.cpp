/*
 * Converts text between UTF-8 and UTF-16 by way of whole code points. Going out, decodeOne takes
 * one code point at a time from the bytes and utf8ToUtf16 writes it as one or two units; coming
 * back, utf16ToUtf8 joins surrogate pairs and hands each code point to appendUtf8. The directions
 * differ on bad input: bad bytes are replaced and decoding goes on, while one lone surrogate gives
 * up the whole result.
 */
#include "platform/java/JavaText.h"

namespace pl {

namespace {
const char32_t REPLACEMENT = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts; 0 for a byte that cannot lead one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

// Decodes the sequence at `at` and moves past it; a malformed one (overlong, surrogate, cut
// short, out of range) yields U+FFFD and moves one byte.
char32_t decodeOne(const std::string& text, std::size_t& at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequenceLength(lead);
    if (length == 1) {
        ++at;
        return lead;
    }
    // Checking the length first keeps the loop below from reading past the end of the text.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return REPLACEMENT;
    }
    // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t code = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(next)) {
            // Just the lead byte is consumed, so C3 41 gives U+FFFD and then a plain A.
            ++at;
            return REPLACEMENT;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by sequence length; E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return REPLACEMENT;
    }
    at += length;
    return code;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
} // namespace

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string units;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = decodeOne(text, at);
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            code -= 0x10000;
            units += char16_t(0xD800 + (code >> 10));
            units += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            units += char16_t(code);
        }
    }
    return units;
}

std::optional<std::string> utf16ToUtf8(const std::u16string& units) {
    std::string out;
    for (std::size_t at = 0; at < units.size(); ++at) {
        char16_t unit = units[at];
        if (isHighSurrogate(unit) && at + 1 < units.size() && isLowSurrogate(units[at + 1])) {
            // The ++at steps over the low half, so the loop does not meet it again as unpaired.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[++at] - 0xDC00));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            return std::nullopt;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace pl
