/*
 * Keeps a property table as a plain vector searched from the front, so lookups cost time in
 * proportion to its size but entries stay in first-set order. The list constructor and Merge go
 * through Set, which is what holds keys unique. Comparison and type naming for values sit here
 * too.
 */
#include "protocol/Value.h"

#include <algorithm>

namespace bs::proto {

PropertyTable::PropertyTable() = default;
PropertyTable::PropertyTable(const PropertyTable& other) = default;
PropertyTable::PropertyTable(PropertyTable&& other) noexcept = default;
PropertyTable& PropertyTable::operator=(const PropertyTable& other) = default;
PropertyTable& PropertyTable::operator=(PropertyTable&& other) noexcept = default;
PropertyTable::~PropertyTable() = default;

size_t PropertyTable::Size() const {
    return entries_.size();
}

PropertyTable::PropertyTable(std::initializer_list<Property> entries) {
    // A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 gives a=3, b=2.
    for (const Property& p : entries) Set(p.key, p.value);
}

// The pointer aims into the vector, so a later Set of a new key or a Remove can leave it dangling.
const Value* PropertyTable::Find(std::string_view key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Property& p) { return p.key == key; });
    return it == entries_.end() ? nullptr : &it->value;
}

void PropertyTable::Set(std::string key, Value value) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Property& p) { return p.key == key; });
    if (it != entries_.end()) {
        it->value = std::move(value);
    } else {
        entries_.push_back(Property{std::move(key), std::move(value)});
    }
}

bool PropertyTable::Remove(std::string_view key) {
    return std::erase_if(entries_, [&](const Property& p) { return p.key == key; }) > 0;
}

// With a=1, b=2 here, changes of b=Null, c=3 leave a=1, c=3. Set alone would store the Null as a
// value. The argument must be another table, since removing entries would upset this loop over
// them.
void PropertyTable::Merge(const PropertyTable& changes) {
    for (const Property& p : changes.entries_) {
        if (p.value.IsNull()) {
            Remove(p.key);
        } else {
            Set(p.key, p.value);
        }
    }
}

// Order counts: the same pairs set in a different order compare unequal.
bool PropertyTable::operator==(const PropertyTable& other) const {
    return entries_ == other.entries_;
}

Value::Value(PropertyTable v) : v_(std::move(v)) {}

// The held types must match as well, so int 1 differs from float 1.
bool Value::operator==(const Value& other) const {
    return v_ == other.v_;
}

const char* TypeName(ValueType type) {
    switch (type) {
        case ValueType::Null:
            return "null";
        case ValueType::Int:
            return "int";
        case ValueType::Float:
            return "float";
        case ValueType::Bool:
            return "bool";
        case ValueType::String:
            return "string";
        case ValueType::Bytes:
            return "byte array";
        case ValueType::IntArray:
            return "int array";
        case ValueType::FloatArray:
            return "float array";
        case ValueType::StringArray:
            return "string array";
        case ValueType::Table:
            return "table";
    }
    return "unknown";
}

}  // namespace bs::proto
