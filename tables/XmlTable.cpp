/*
 * Reads XML files into rows of text attributes and converts a value to a number or flag when it is
 * asked for. parse may be called for several files, whose rows gather in one map, and
 * queryAttribute then finds a row by its key. The conversions all start from convertToString, so
 * an absent attribute behaves like an empty one.
 */
#include "tables/XmlTable.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const char* const kLogTag = "tables";

} // namespace

void XmlTableAttributes::add(const std::string& name, const std::string& value) {
    attributes.emplace(name, value);
}

std::string XmlTableAttributes::convertToString(std::string name) const {
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

int XmlTableAttributes::convertToInt(std::string name) const {
    std::string value = convertToString(name);
    // Read as long and clamped, so an out-of-range number gives the nearest int, not garbage.
    long number = std::strtol(value.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, number)));
}

float XmlTableAttributes::convertToFloat(std::string name) const {
    std::string value = convertToString(name);
    double number = std::strtod(value.c_str(), nullptr);
    // Converting a finite double beyond the float range is undefined, so "1e39" is turned into
    // infinity here. Infinities and NaN pass through the cast unchanged.
    if (std::isfinite(number) && std::fabs(number) > FLT_MAX) {
        return number > 0 ? HUGE_VALF : -HUGE_VALF;
    }
    return static_cast<float>(number);
}

bool XmlTableAttributes::convertToBool(std::string name) const {
    // "true" reads as the number 0 and needs its own comparison; "2" counts as true, "TRUE" does
    // not.
    return convertToInt(name) != 0 || convertToString(name) == "true";
}

void XmlTable::parse(std::string path) {
    std::string bytes = pl::FileUtils::getInstance().getStringFromFile(path);
    if (bytes.empty()) {
        return;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // There is no return after the warning: tinyxml2 empties a document that fails to parse, so
    // the search for the table element finds nothing.
    if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        pl::logPrint(pl::LOG_WARN, kLogTag, "XML table %s is malformed: %s", path.c_str(),
                     document.ErrorStr());
    }
    const tinyxml2::XMLElement* table = document.FirstChildElement("XML_TABLE");
    if (table == nullptr) {
        return;
    }
    for (const tinyxml2::XMLElement* element = table->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        // The first attribute supplies the key, so the order of attributes in the file matters.
        const tinyxml2::XMLAttribute* first = element->FirstAttribute();
        if (first == nullptr) {
            pl::logPrint(pl::LOG_WARN, kLogTag, "XML table %s: row <%s> without attributes skipped",
                         path.c_str(), element->Name());
            continue;
        }
        auto row = std::make_unique<XmlTableAttributes>();
        for (const tinyxml2::XMLAttribute* attribute = first; attribute != nullptr;
             attribute = attribute->Next()) {
            row->add(attribute->Name(), attribute->Value());
        }
        rows.emplace(first->Value(), std::move(row));
    }
}

// The table keeps ownership; the pointer is good while the row stays in the table.
XmlTableAttributes* XmlTable::queryAttribute(std::string key) const {
    auto found = rows.find(key);
    return found == rows.end() ? nullptr : found->second.get();
}
