#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"

#include <string>

namespace pl {

// XML property lists (dict, array, string, integer, real, true, false, date and data as
// strings) read into and written from values.
class PropertyList {
public:
    // The root value, or a null value and a log line when the text is not a property list.
    static Value parse(const std::string& text);
    // Reads a file found through the search paths.
    static Value readFile(const std::string& name);
    static std::string serialize(const Value& root);
    // Writes atomically to a full path.
    static bool writeFile(const Value& root, const std::string& path);

    // "{x, y}" with or without a blank after the comma; zero on malformed text.
    static Vec2 pointFromString(const std::string& text);
    static Size sizeFromString(const std::string& text);
    // "{{x, y}, {w, h}}".
    static Rect rectFromString(const std::string& text);
};

} // namespace pl
