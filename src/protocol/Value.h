#pragma once
// Values that travel in remote calls, state streams and room properties.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bs::proto {

class Value;
struct Property;
using Bytes = std::vector<uint8_t>;

// String keys to values; keys are unique and keep the order in which they were first set.
class PropertyTable {
public:
    // Defined where Property is complete (a table holds values, which may hold tables).
    PropertyTable();
    PropertyTable(std::initializer_list<Property> entries);
    PropertyTable(const PropertyTable& other);
    PropertyTable(PropertyTable&& other) noexcept;
    PropertyTable& operator=(const PropertyTable& other);
    PropertyTable& operator=(PropertyTable&& other) noexcept;
    ~PropertyTable();

    // The value of key, or nullptr.
    const Value* Find(std::string_view key) const;
    void Set(std::string key, Value value);
    bool Remove(std::string_view key);
    // Sets every entry of changes; a Null value removes its key instead.
    void Merge(const PropertyTable& changes);

    size_t Size() const;
    bool Empty() const { return Size() == 0; }
    const std::vector<Property>& Entries() const { return entries_; }
    bool operator==(const PropertyTable& other) const;

private:
    std::vector<Property> entries_;
};

enum class ValueType : uint8_t {
    Null,
    Int,
    Float,
    Bool,
    String,
    Bytes,
    IntArray,
    FloatArray,
    StringArray,
    Table
};

class Value {
public:
    Value() = default;
    Value(int32_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(Bytes v) : v_(std::move(v)) {}
    Value(std::vector<int32_t> v) : v_(std::move(v)) {}
    Value(std::vector<float> v) : v_(std::move(v)) {}
    Value(std::vector<std::string> v) : v_(std::move(v)) {}
    Value(PropertyTable v);

    ValueType Type() const { return static_cast<ValueType>(v_.index()); }
    bool IsNull() const { return v_.index() == 0; }
    // The value when it holds a T, else nullptr: a reader never gets a value of another type.
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&v_);
    }

    bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, int32_t, float, bool, std::string, Bytes, std::vector<int32_t>,
                 std::vector<float>, std::vector<std::string>, PropertyTable>
        v_;
};

struct Property {
    std::string key;
    Value value;
    bool operator==(const Property& other) const = default;
};

using ValueList = std::vector<Value>;

// "int", "float", ... for messages.
const char* TypeName(ValueType type);

}  // namespace bs::proto
