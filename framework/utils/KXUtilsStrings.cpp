/*
 * Compares, replaces, splits and parses text for the rest of KXUtils. The overloads for C strings
 * turn null into an empty string through text and then use the std::string versions or the same
 * comparison. Parsers do not report errors: unreadable numbers become 0, and split and
 * parseIntString append to the caller's list without clearing it.
 */
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsState.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string text(const char* value) {
    return value ? value : "";
}

// The longest valid number at the start of [begin, end); 0 for an empty or reversed range.
float numberBetween(const std::string& whole, std::size_t begin, std::size_t end) {
    if (end <= begin) {
        return 0;
    }
    return std::strtof(whole.substr(begin, end - begin).c_str(), nullptr);
}

} // namespace

int KXUtilsState::leadingInt(const std::string& field) {
    // strtol already limits its result to the range of long; the tests below matter where long is
    // wider than int.
    long value = std::strtol(field.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return value < INT_MIN ? INT_MIN : int(value);
}

bool KXUtils::equals(const std::string& value, const char* other) {
    return value == text(other);
}

bool KXUtils::equals(const char* value, const char* other) {
    return text(value) == text(other);
}

// A null or empty prefix matches any text; a text shorter than the prefix does not match.
bool KXUtils::startWith(const std::string& value, const char* prefix) {
    return value.compare(0, std::strlen(prefix ? prefix : ""), text(prefix)) == 0;
}

bool KXUtils::startWith(const char* value, const char* prefix) {
    return startWith(text(value), prefix);
}

bool KXUtils::endWith(const std::string& value, const char* suffix) {
    std::string tail = text(suffix);
    if (tail.empty()) {
        return true;
    }
    // The last occurrence must reach the end: for "abcab" and "ab" it is at 3, and 3 + 2 is the
    // full size of 5.
    std::size_t at = value.rfind(tail);
    return at != std::string::npos && at + tail.size() == value.size();
}

bool KXUtils::endWith(const char* value, const char* suffix) {
    return endWith(text(value), suffix);
}

// Replaces the first occurrence only and tells whether there was one. An empty search text is
// found at 0, so the replacement is put in front.
bool KXUtils::replace(std::string& value, const char* from, const char* to) {
    std::string search = text(from);
    std::size_t at = value.find(search);
    if (at == std::string::npos) {
        return false;
    }
    value.replace(at, search.size(), text(to));
    return true;
}

std::string KXUtils::replace(const char* value, const char* from, const char* to) {
    std::string result = text(value);
    replace(result, from, to);
    return result;
}

bool KXUtils::replaceAll(std::string& value, const char* from, const char* to) {
    // Each search starts again at the beginning, so a replacement holding the searched text
    // would never end: such a pair replaces nothing.
    if (text(to).find(text(from)) != std::string::npos) {
        return true;
    }
    // Text joined by a replacement is searched too: removing "ab" from "aabb" leaves "ab" and then
    // nothing. An empty search text does not get here, since the test above finds it in any
    // replacement.
    while (replace(value, from, to)) {
    }
    return true;
}

std::string KXUtils::replaceAll(const char* value, const char* from, const char* to) {
    std::string result = text(value);
    replaceAll(result, from, to);
    return result;
}

void KXUtils::split(const std::string& value, const char* separators,
                    std::vector<std::string>& out) {
    std::string set = text(separators);
    std::size_t position = 0;
    while (true) {
        std::size_t found = value.find_first_of(set, position);
        out.push_back(value.substr(position, found == std::string::npos ? std::string::npos
                                                                        : found - position));
        if (found == std::string::npos) {
            return;
        }
        // A run of separators counts as one. ",a,,b," gives "", "a" and "b": a leading separator
        // makes an empty piece, a trailing one does not. An empty text gives one empty piece.
        position = value.find_first_not_of(set, found);
        if (position == std::string::npos) {
            return;
        }
    }
}

void KXUtils::split(const char* value, const char* separators, std::vector<std::string>& out) {
    split(text(value), separators, out);
}

void KXUtils::parseIntString(const char* value, std::vector<int>& out) {
    std::string all = text(value);
    if (all.empty()) {
        return;
    }
    std::size_t position = 0;
    while (true) {
        std::size_t comma = all.find(',', position);
        // Unlike split, every comma counts: "1,,3" gives 1, 0, 3 and "1," gives 1, 0.
        out.push_back(KXUtilsState::leadingInt(all.substr(
            position, comma == std::string::npos ? std::string::npos : comma - position)));
        if (comma == std::string::npos) {
            return;
        }
        position = comma + 1;
    }
}

void KXUtils::parsePositionCString(const char* value, float& x, float& y) {
    std::string pair = text(value);
    std::size_t comma = pair.find(',');
    if (comma == std::string::npos) {
        // Without a comma x and y keep the values the caller gave them.
        return;
    }
    // The first and the last character are the braces, whatever they are.
    x = numberBetween(pair, 1, comma);
    y = numberBetween(pair, comma + 1, pair.size() - 1);
}

void KXUtils::parsePositionString(const std::string& value, float& x, float& y) {
    parsePositionCString(value.c_str(), x, y);
}

pl::Color3B KXUtils::parseColorString(const std::string& value) {
    std::size_t first = value.find('|');
    std::size_t second = first == std::string::npos ? first : value.find('|', first + 1);
    // Fewer than two bars gives black.
    if (second == std::string::npos) {
        return pl::Color3B::BLACK;
    }
    auto byte = [](const std::string& part) {
        // Keeps the low eight bits instead of clamping: 300 becomes 44 and -1 becomes 255.
        return static_cast<std::uint8_t>(unsigned(KXUtilsState::leadingInt(part)) & 0xFFu);
    };
    return pl::Color3B(byte(value.substr(0, first)),
                       byte(value.substr(first + 1, second - first - 1)),
                       byte(value.substr(second + 1)));
}
