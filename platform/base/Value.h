#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pl {

class Value;
using ValueVector = std::vector<Value>;
// Ordered by key, so written files (plists) come out the same every time.
using ValueMap = std::map<std::string, Value>;

// A variant of the engine's plain data: custom-event payloads, property lists, layout data.
// Reading a value as another kind converts where it makes sense ("12" as int is 12) and gives
// the kind's empty value otherwise.
class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    Value(const Value& other);
    Value(Value&& other) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept = default;
    ~Value();

    Type getType() const { return type; }
    bool isNull() const { return type == Type::NONE; }

    bool asBool() const;
    // Toward zero; numbers beyond the int range give its nearest end, NaN gives 0.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // Empty collections when the value holds another kind. The mutable accessors first turn a
    // value of another kind into an empty collection of theirs.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value Null;

private:
    Type type = Type::NONE;
    union {
        bool boolValue;
        int intValue;
        float floatValue;
        double doubleValue;
    } number{};
    std::string stringValue;
    std::unique_ptr<ValueVector> vectorValue;
    std::unique_ptr<ValueMap> mapValue;
};

} // namespace pl
