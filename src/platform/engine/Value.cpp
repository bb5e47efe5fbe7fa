/*
 * Builds value trees and fills them from JSON text. ParseJson has the library parse the whole text
 * first, then FromJson copies the result recursively through the static makers, so a syntax error
 * never leaves a half-built tree in the output. Each value sets just the field of its kind; the
 * others keep their defaults.
 */
#include "platform/engine/Value.h"

#include <nlohmann/json.hpp>

namespace bs {

Value Value::Bool(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}

// The number is held as a double in either case, so integers beyond 2^53 may be rounded; the flag
// alone remembers how it was written.
Value Value::Number(double d, bool integral) {
    Value v;
    v.kind_ = Kind::Number;
    v.number_ = d;
    v.integral_ = integral;
    return v;
}

Value Value::String(std::string s) {
    Value v;
    v.kind_ = Kind::String;
    v.string_ = std::move(s);
    return v;
}

Value Value::Array(std::vector<Value> items) {
    Value v;
    v.kind_ = Kind::Array;
    v.items_ = std::move(items);
    return v;
}

Value Value::Object(std::vector<std::pair<std::string, Value>> members) {
    Value v;
    v.kind_ = Kind::Object;
    v.members_ = std::move(members);
    return v;
}

// A linear search where the first match wins. Other kinds have no members, so they give nullptr
// too.
const Value* Value::Find(const std::string& key) const {
    for (const auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}

const char* Value::KindName(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a boolean";
        case Kind::Number: return "a number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "?";
}

namespace {

Value FromJson(const nlohmann::ordered_json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return Value::Bool(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return Value::Number(j.get<double>(), true);
        // The spelling decides: 5 counts as an integer, 5.0 does not.
        case nlohmann::json::value_t::number_float: return Value::Number(j.get<double>(), false);
        case nlohmann::json::value_t::string: return Value::String(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            std::vector<Value> items;
            items.reserve(j.size());
            for (const auto& e : j) items.push_back(FromJson(e));
            return Value::Array(std::move(items));
        }
        case nlohmann::json::value_t::object: {
            std::vector<std::pair<std::string, Value>> members;
            // The ordered JSON type keeps members in the order of the text, and the vector
            // preserves it.
            for (auto it = j.begin(); it != j.end(); ++it) members.emplace_back(it.key(), FromJson(it.value()));
            return Value::Object(std::move(members));
        }
        // JSON null ends here as a default value, whose kind is Null.
        default: return Value();
    }
}

}  // namespace

bool ParseJson(const std::string& text, Value& out, std::string& error) {
    // The false turns exceptions off; a failure comes back as a discarded value instead.
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        // Re-parse with exceptions only to obtain the position of the fault.
        try {
            auto again = nlohmann::ordered_json::parse(text);
            (void)again;
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty()) error = "malformed JSON";
        return false;
    }
    out = FromJson(j);
    return true;
}

}  // namespace bs
