#pragma once
// A small JSON-like value tree: the form in which scene and template data reach
// component fields, so that component headers never include the JSON library.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bs {

class Value {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Value() = default;
    static Value Bool(bool b);
    static Value Number(double d, bool integral);
    static Value String(std::string s);
    static Value Array(std::vector<Value> items);
    static Value Object(std::vector<std::pair<std::string, Value>> members);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsInteger() const { return kind_ == Kind::Number && integral_; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool AsBool() const { return bool_; }
    double AsNumber() const { return number_; }
    const std::string& AsString() const { return string_; }
    const std::vector<Value>& Items() const { return items_; }
    const std::vector<std::pair<std::string, Value>>& Members() const { return members_; }
    // The member of that name, or nullptr.
    const Value* Find(const std::string& key) const;

    // "a number", "a string", ... for error messages.
    static const char* KindName(Kind k);
    const char* KindName() const { return KindName(kind_); }

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    bool integral_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Value> items_;
    std::vector<std::pair<std::string, Value>> members_;
};

// Parses JSON text. On failure returns false and fills error.
bool ParseJson(const std::string& text, Value& out, std::string& error);

}  // namespace bs
