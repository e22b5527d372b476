/*
 * A tagged value whose type field says which storage is live: the union for numbers and booleans,
 * the string, or one of two heap-held collections. The readers switch on that tag and convert,
 * with integer reads of floating-point numbers and strings going through saturatingInt. Copies are
 * deep, so two values never share a collection.
 */
#include "platform/base/Value.h"

#include "platform/base/NumberConversion.h"

#include <cstdlib>
#include <sstream>

namespace pl {

const Value Value::Null;

namespace {
// Shared results for the const accessors, which return references and so need objects that outlive
// the call.
const ValueVector emptyVector;
const ValueMap emptyMap;
} // namespace

Value::Value(bool v) : type(Type::BOOLEAN) {
    number.boolValue = v;
}
Value::Value(int v) : type(Type::INTEGER) {
    number.intValue = v;
}
Value::Value(float v) : type(Type::FLOAT) {
    number.floatValue = v;
}
Value::Value(double v) : type(Type::DOUBLE) {
    number.doubleValue = v;
}
// A null pointer becomes an empty string, still of type STRING and not NONE.
Value::Value(const char* v) : type(Type::STRING), stringValue(v ? v : "") {}
Value::Value(std::string v) : type(Type::STRING), stringValue(std::move(v)) {}
Value::Value(ValueVector v)
    : type(Type::VECTOR), vectorValue(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type(Type::MAP), mapValue(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other)
    : type(other.type), number(other.number), stringValue(other.stringValue),
      vectorValue(other.vectorValue ? std::make_unique<ValueVector>(*other.vectorValue) : nullptr),
      mapValue(other.mapValue ? std::make_unique<ValueMap>(*other.mapValue) : nullptr) {}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copied in full before anything is replaced, because other may live inside this value's
        // own collection, as when a vector value is assigned one of its elements; the old
        // collection goes only once the copy exists.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value::~Value() = default;

bool Value::asBool() const {
    switch (type) {
    case Type::BOOLEAN:
        return number.boolValue;
    case Type::INTEGER:
        return number.intValue != 0;
    case Type::FLOAT:
        return number.floatValue != 0;
    case Type::DOUBLE:
        return number.doubleValue != 0;
    case Type::STRING:
        // Only these exact spellings are false: "0.0", "False" and "no" all read as true.
        return !(stringValue.empty() || stringValue == "0" || stringValue == "false");
    default:
        return false;
    }
}

int Value::asInt() const {
    switch (type) {
    case Type::BOOLEAN:
        return number.boolValue ? 1 : 0;
    case Type::INTEGER:
        return number.intValue;
    case Type::FLOAT:
        return saturatingInt(number.floatValue);
    case Type::DOUBLE:
        return saturatingInt(number.doubleValue);
    case Type::STRING:
        // Parsing stops at the first character that is not part of a whole number: "12px" gives
        // 12, "3.9" gives 3, "1e3" gives 1 and "abc" gives 0. Larger numbers are held at the int
        // range's ends.
        return saturatingInt(double(std::strtoll(stringValue.c_str(), nullptr, 10)));
    default:
        return 0;
    }
}

float Value::asFloat() const {
    return float(asDouble());
}

double Value::asDouble() const {
    switch (type) {
    case Type::FLOAT:
        return number.floatValue;
    case Type::DOUBLE:
        return number.doubleValue;
    case Type::STRING:
        return std::strtod(stringValue.c_str(), nullptr);
    default:
        // Booleans and integers convert exactly by way of asInt; null and collections give 0.
        return asInt();
    }
}

std::string Value::asString() const {
    std::ostringstream out;
    switch (type) {
    case Type::STRING:
        return stringValue;
    case Type::BOOLEAN:
        return number.boolValue ? "true" : "false";
    case Type::INTEGER:
        return std::to_string(number.intValue);
    case Type::FLOAT:
        // Default stream formatting keeps six significant digits, so 1234567 comes out as
        // 1.23457e+06 and does not read back as the same number.
        out << number.floatValue;
        return out.str();
    case Type::DOUBLE:
        out << number.doubleValue;
        return out.str();
    default:
        return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return type == Type::VECTOR ? *vectorValue : emptyVector;
}

const ValueMap& Value::asValueMap() const {
    return type == Type::MAP ? *mapValue : emptyMap;
}

ValueVector& Value::asValueVector() {
    // The previous content is discarded here, so calling this on a non-const value of another kind
    // changes it even if the caller only reads.
    if (type != Type::VECTOR) {
        *this = Value(ValueVector{});
    }
    return *vectorValue;
}

ValueMap& Value::asValueMap() {
    if (type != Type::MAP) {
        *this = Value(ValueMap{});
    }
    return *mapValue;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place: integer 1 and double 1.0 are unequal.
    if (type != other.type) {
        return false;
    }
    switch (type) {
    case Type::NONE:
        return true;
    case Type::BOOLEAN:
        return number.boolValue == other.number.boolValue;
    case Type::INTEGER:
        return number.intValue == other.number.intValue;
    case Type::FLOAT:
        return number.floatValue == other.number.floatValue;
    case Type::DOUBLE:
        return number.doubleValue == other.number.doubleValue;
    case Type::STRING:
        return stringValue == other.stringValue;
    case Type::VECTOR:
        // Compares element by element, recursing through nested collections.
        return *vectorValue == *other.vectorValue;
    case Type::MAP:
        return *mapValue == *other.mapValue;
    }
    return false;
}

} // namespace pl
