#pragma once

#include <map>
#include <memory>
#include <string>

// One row of an XML table: its attributes by name, values with entities decoded.
class XmlTableAttributes {
public:
    // Keeps the first value of a repeated name.
    void add(const std::string& name, const std::string& value);

    // "" when the row has no such attribute.
    std::string convertToString(std::string name) const;
    // The decimal prefix as atoi reads it (blanks and a sign allowed); 0 when empty or absent.
    int convertToInt(std::string name) const;
    // The value as strtod reads it, as a 32-bit float; 0 when empty or absent.
    float convertToFloat(std::string name) const;
    // True when the number read is not 0, or when the value is exactly "true".
    bool convertToBool(std::string name) const;

    const std::map<std::string, std::string>& values() const { return attributes; }

private:
    std::map<std::string, std::string> attributes;
};

// A table read from an XML file whose first element named "XML_TABLE" holds one row per child
// element, in document order; a row's key is the value of its first attribute. Files are read
// through the engine's search paths. Engine thread only.
class XmlTable {
public:
    using Rows = std::map<std::string, std::unique_ptr<XmlTableAttributes>>;

    virtual ~XmlTable() = default;

    // Adds the rows of the file; a key already present keeps its first row. A missing, empty or
    // malformed file adds nothing.
    void parse(std::string path);
    // The row of the key, or null.
    XmlTableAttributes* queryAttribute(std::string key) const;
    Rows& queryAttributes() { return rows; }

private:
    Rows rows;
};
