#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

// A parsed XML property list value: array, dict, string, integer, real or boolean; date and data
// are kept as their text (as strings).
class PlistValue {
  public:
    enum class Type { Null, String, Integer, Real, Bool, Array, Dict };
    using Array = std::vector<PlistValue>;
    using Dict = std::map<std::string, PlistValue>;

    PlistValue() = default;
    static PlistValue makeString(std::string s);
    static PlistValue makeInteger(long long v);
    static PlistValue makeReal(double v);
    static PlistValue makeBool(bool v);
    static PlistValue makeArray(Array a);
    static PlistValue makeDict(Dict d);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    // Lenient reads: numbers convert between each other and from numeric strings.
    std::string asString() const;
    long long asInt() const;
    double asDouble() const;
    bool asBool() const;
    const Array& asArray() const;  // empty unless an array
    const Dict& asDict() const;    // empty unless a dict
    // Dict member, or a null value.
    const PlistValue& operator[](const std::string& key) const;

  private:
    Type type_ = Type::Null;
    std::string string_;
    long long integer_ = 0;
    double real_ = 0;
    bool bool_ = false;
    std::shared_ptr<Array> array_;
    std::shared_ptr<Dict> dict_;
};

namespace Plist {
// The top-level value of a plist document, or nullopt when it is not a well-formed plist.
std::optional<PlistValue> parse(const std::string& xml);
// Reads a file through FileUtils.
std::optional<PlistValue> load(const std::string& name);

// The geometry strings of sprite sheets: "{x,y}", "{w,h}" and "{{x,y},{w,h}}" (spaces allowed).
// nullopt when the text has another shape.
std::optional<Vec2> parseVec2(const std::string& text);
std::optional<Size> parseSize(const std::string& text);
std::optional<Rect> parseRect(const std::string& text);
}  // namespace Plist

}  // namespace eng
