/*
 * Converts between XML property lists and Value trees, and reads points, sizes and rectangles out
 * of text in braces. Reading parses the text into a document, takes the first element under plist
 * and descends through readElement, which passes containers to readDict and readArray; these call
 * it back for their children. Writing mirrors that recursion in writeValue and prints the finished
 * document. No state is kept between calls.
 */
#include "platform/engine/PropertyList.h"

#include "platform/base/Log.h"
#include "platform/base/NumberConversion.h"
#include "platform/engine/FileUtils.h"

#include <cstdio>
#include <tinyxml2.h>

namespace pl {

namespace {
const char* const TAG = "pl.plist";

Value readElement(const tinyxml2::XMLElement* element);

// Keys and values are siblings, not nested, so the loop takes them in pairs. Elements found where
// a key is expected are skipped, and a last key with no element after it is dropped.
Value readDict(const tinyxml2::XMLElement* element) {
    ValueMap map;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) != "key") {
            continue;
        }
        const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
        if (!valueElement) {
            break;
        }
        // GetText returns null for an empty key element, which is stored under the empty string. A
        // repeated key overwrites the earlier value.
        map[child->GetText() ? child->GetText() : ""] = readElement(valueElement);
        // Move onto the value, so that the loop's own step lands on the next key.
        child = valueElement;
    }
    return Value(std::move(map));
}

Value readArray(const tinyxml2::XMLElement* element) {
    ValueVector vector;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        vector.push_back(readElement(child));
    }
    return Value(std::move(vector));
}

Value readElement(const tinyxml2::XMLElement* element) {
    std::string name = element->Name();
    const char* text = element->GetText();
    // A std::string cannot be built from null, which is what an empty element gives.
    std::string content = text ? text : "";
    if (name == "dict") {
        return readDict(element);
    }
    if (name == "array") {
        return readArray(element);
    }
    if (name == "integer") {
        // strtoll stops at the first character it cannot use, so "12abc" gives 12 and empty text
        // gives 0.
        return Value(saturatingInt(double(std::strtoll(content.c_str(), nullptr, 10))));
    }
    if (name == "real") {
        return Value(std::strtod(content.c_str(), nullptr));
    }
    if (name == "true" || name == "false") {
        return Value(name == "true");
    }
    // Unrecognised tags end here along with string, date and data, and keep their raw text.
    return Value(content);
}

// Appends the element for one value to the parent, recursing for containers. Each element must be
// created by the same document that it is inserted into.
void writeValue(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* parent, const Value& value) {
    auto add = [&](const char* name) {
        tinyxml2::XMLElement* element = document.NewElement(name);
        parent->InsertEndChild(element);
        return element;
    };
    switch (value.getType()) {
    case Value::Type::MAP: {
        tinyxml2::XMLElement* dict = add("dict");
        for (const auto& [key, child] : value.asValueMap()) {
            // The key goes in directly before its value, the order that readDict relies on to pair
            // them.
            tinyxml2::XMLElement* keyElement = document.NewElement("key");
            keyElement->SetText(key.c_str());
            dict->InsertEndChild(keyElement);
            writeValue(document, dict, child);
        }
        break;
    }
    case Value::Type::VECTOR: {
        tinyxml2::XMLElement* array = add("array");
        for (const Value& child : value.asValueVector()) {
            writeValue(document, array, child);
        }
        break;
    }
    case Value::Type::BOOLEAN:
        add(value.asBool() ? "true" : "false");
        break;
    case Value::Type::INTEGER:
        add("integer")->SetText(value.asInt());
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        // Both widths share one tag, so reading the text back cannot tell a float from a double.
        add("real")->SetText(value.asDouble());
        break;
    default:
        // Types without a case above are written as text and read back as strings.
        add("string")->SetText(value.asString().c_str());
        break;
    }
}

// Splits "{a, b}" or "{{a, b}, {c, d}}" into its numbers, in order.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        float number = std::strtof(p, &end);
        // strtof leaves end at p when no number starts there, and then one character is skipped.
        // For "{{1, 2}, {3, 4}}" the braces and commas fall away and 1, 2, 3, 4 remain.
        if (end != p) {
            numbers.push_back(number);
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}
} // namespace

Value PropertyList::parse(const std::string& text) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        logPrint(LOG_ERROR, TAG, "malformed property list: %s", document.ErrorStr());
        return Value();
    }
    // Only the first element inside plist is read; siblings after it are ignored.
    const tinyxml2::XMLElement* root = document.FirstChildElement("plist");
    const tinyxml2::XMLElement* top = root ? root->FirstChildElement() : nullptr;
    if (!top) {
        logPrint(LOG_ERROR, TAG, "not a property list");
        return Value();
    }
    return readElement(top);
}

Value PropertyList::readFile(const std::string& name) {
    std::string text = FileUtils::getInstance().getStringFromFile(name);
    // An empty file is treated like an unreadable one and also gives a null value.
    if (text.empty()) {
        logPrint(LOG_ERROR, TAG, "cannot read %s", name.c_str());
        return Value();
    }
    return parse(text);
}

std::string PropertyList::serialize(const Value& root) {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    // Nodes print in the order of insertion, so this must stay between the declaration and the
    // root. NewUnknown nodes are printed inside <! and >, which is why the text has no brackets of
    // its own.
    document.InsertEndChild(
        document.NewUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    tinyxml2::XMLElement* plist = document.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    document.InsertEndChild(plist);
    writeValue(document, plist, root);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

bool PropertyList::writeFile(const Value& root, const std::string& path) {
    return FileUtils::writeFileAtomically(path, serialize(root));
}

Vec2 PropertyList::pointFromString(const std::string& text) {
    std::vector<float> n = numbersIn(text);
    // Only the count is checked, not the braces: "1, 2" is accepted, while "{1, 2, 3}" gives zero.
    return n.size() == 2 ? Vec2(n[0], n[1]) : Vec2::ZERO;
}

Size PropertyList::sizeFromString(const std::string& text) {
    std::vector<float> n = numbersIn(text);
    return n.size() == 2 ? Size(n[0], n[1]) : Size::ZERO;
}

Rect PropertyList::rectFromString(const std::string& text) {
    std::vector<float> n = numbersIn(text);
    // The nesting is not checked either, so a flat "{1, 2, 3, 4}" gives the same rectangle as the
    // nested form.
    return n.size() == 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect::ZERO;
}

} // namespace pl
