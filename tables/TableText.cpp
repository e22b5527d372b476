/*
 * Formats, joins and splits the short texts from which table loaders build keys and cells.
 */
#include "tables/TableText.h"

#include <cstdio>

std::string threeDigits(int number) {
    // Sixteen characters hold any 32-bit int with its sign and the closing null.
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

std::string joinText(const std::vector<std::string>& parts, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        joined += (i == 0 ? "" : separator) + parts[i];
    }
    return joined;
}

std::vector<std::string> splitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end = text.find(separator); end != std::string::npos;
         end = text.find(separator, start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The rest after the last separator, so "a:" gives "a" and "".
    parts.push_back(text.substr(start));
    return parts;
}
