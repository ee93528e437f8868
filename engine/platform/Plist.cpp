/*
 * Turns the XML text of a property list into a tree of PlistValue, and the geometry strings found
 * in such lists into vectors, sizes and rectangles. parse and load both end in parseNamed, which
 * has the XML parsed, checks the <plist> root and lets Reader build the value by recursion.
 * Parsing is strict: one bad element fails the whole document, with one warning logged. Reading a
 * finished value is lenient: a type that does not fit gives zero, false, empty or a null value.
 */
#include "engine/platform/Plist.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/platform/FloatText.h"
#include "engine/platform/Log.h"
#include "engine/platform/Xml.h"

namespace eng {

PlistValue PlistValue::makeString(std::string s) {
    PlistValue v;
    v.type_ = Type::String;
    v.string_ = std::move(s);
    return v;
}

PlistValue PlistValue::makeInteger(long long i) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = i;
    return v;
}

PlistValue PlistValue::makeReal(double d) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = d;
    return v;
}

PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.bool_ = b;
    return v;
}

// Copies of the value share this one vector instead of duplicating the subtree; asArray hands it
// out only as const.
PlistValue PlistValue::makeArray(Array a) {
    PlistValue v;
    v.type_ = Type::Array;
    v.array_ = std::make_shared<Array>(std::move(a));
    return v;
}

PlistValue PlistValue::makeDict(Dict d) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::make_shared<Dict>(std::move(d));
    return v;
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The whole of `text` (surrounding spaces and a leading '+' allowed) as a number of type T.
template <typename T>
std::optional<T> parseNumber(std::string_view text) {
    text = trim(text);
    // from_chars does not accept a leading '+', so it is dropped here. In "+-5" it stays, which
    // makes the integer parse fail instead of reading -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if constexpr (std::is_floating_point_v<T>) {
        const std::optional<double> value = parseDouble(text);
        // The check is made after the cast to T: 1e39 is a finite double but infinite as a float,
        // so parseNumber<float> refuses it.
        if (!value || std::isinf(static_cast<T>(*value))) return std::nullopt;
        return static_cast<T>(*value);
    } else {
        T out{};
        auto res = std::from_chars(text.data(), text.data() + text.size(), out);
        // The parse must also reach the end of the text, or "12px" would pass as 12.
        if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size())
            return std::nullopt;
        return out;
    }
}

}  // namespace

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::String:
            return string_;
        case Type::Integer:
            return std::to_string(integer_);
        case Type::Real:
            return shortestText(real_);
        case Type::Bool:
            return bool_ ? "true" : "false";
        default:
            return "";
    }
}

double PlistValue::asDouble() const {
    switch (type_) {
        case Type::Integer:
            return static_cast<double>(integer_);
        case Type::Real:
            return real_;
        case Type::Bool:
            return bool_ ? 1 : 0;
        case Type::String:
            return parseNumber<double>(string_).value_or(0);
        default:
            return 0;
    }
}

long long PlistValue::asInt() const {
    if (type_ == Type::Integer) return integer_;
    // Integer text is tried as an integer first, since a double would round large values:
    // "9007199254740993" (2^53 + 1) comes back exact. "2.7" fails here and goes through asDouble
    // to give 2.
    if (type_ == Type::String)
        if (auto i = parseNumber<long long>(string_)) return *i;
    // Reals and decimal strings truncate; out-of-range values (and NaN) give 0.
    double d = asDouble();
    // The bound lies just under 2^63 (about 9.223e18), because casting a double outside the range
    // of long long is undefined.
    return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<long long>(d) : 0;
}

bool PlistValue::asBool() const {
    if (type_ == Type::Bool) return bool_;
    if (type_ == Type::String) {
        auto s = trim(string_);
        if (s == "true" || s == "YES") return true;
    }
    // Other strings count by their number: "1" and "0.5" are true, while "NO" and "yes" are not
    // numbers, read as 0 and so are false.
    return asDouble() != 0;
}

const PlistValue::Array& PlistValue::asArray() const {
    // Static, so that the returned reference stays valid after the call.
    static const Array empty;
    return array_ ? *array_ : empty;
}

const PlistValue::Dict& PlistValue::asDict() const {
    static const Dict empty;
    return dict_ ? *dict_ : empty;
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    // A miss gives a null value that can be indexed again, so a chain such as v["a"]["b"] needs no
    // check at each step.
    static const PlistValue null;
    if (!dict_) return null;
    auto it = dict_->find(key);
    return it == dict_->end() ? null : it->second;
}

namespace Plist {

namespace {

// Converts one element and, through value, everything below it. A nullopt from any depth is passed
// straight up, and error then holds the reason.
struct Reader {
    std::string error;

    std::optional<PlistValue> fail(const XmlElement& e, const std::string& why) {
        // The first problem is the one kept; the line is added only when the element has one.
        if (error.empty()) error = why + (e.line > 0 ? " (line " + std::to_string(e.line) + ")" : "");
        return std::nullopt;
    }

    // Recursion depth is bounded by the XML reader, which refuses deeply nested documents.
    std::optional<PlistValue> value(const XmlElement& e) {
        const std::string& name = e.name;
        const std::string& text = e.text;
        if (name == "string" || name == "date" || name == "data") return PlistValue::makeString(text);
        if (name == "integer") {
            if (auto i = parseNumber<long long>(text)) return PlistValue::makeInteger(*i);
            return fail(e, "bad integer \"" + text + "\"");
        }
        if (name == "real") {
            if (auto d = parseNumber<double>(text)) return PlistValue::makeReal(*d);
            return fail(e, "bad real \"" + text + "\"");
        }
        if (name == "true") return PlistValue::makeBool(true);
        if (name == "false") return PlistValue::makeBool(false);
        if (name == "array") {
            PlistValue::Array items;
            for (const XmlElement& c : e.children) {
                auto item = value(c);
                if (!item) return std::nullopt;
                items.push_back(std::move(*item));
            }
            return PlistValue::makeArray(std::move(items));
        }
        if (name == "dict") {
            PlistValue::Dict members;
            // Children are taken in pairs, a <key> and then its value, so an even index must hold
            // a key.
            for (size_t i = 0; i < e.children.size(); i += 2) {
                const XmlElement& k = e.children[i];
                if (k.name != "key") return fail(k, "<" + k.name + "> where a <key> belongs");
                // A key followed by another key is caught here, so the message names the key that
                // lacks a value rather than calling <key> an unknown element.
                if (i + 1 == e.children.size() || e.children[i + 1].name == "key")
                    return fail(k, "key \"" + k.text + "\" has no value");
                auto member = value(e.children[i + 1]);
                if (!member) return std::nullopt;
                // When a key occurs twice, the later value replaces the earlier one.
                members[k.text] = std::move(*member);
            }
            return PlistValue::makeDict(std::move(members));
        }
        return fail(e, "unknown element <" + name + ">");
    }
};

// label serves only to name the document in the warning. Each failing branch fills reader.error,
// either here or inside Reader, so the single LOG_WARN below has a reason to print.
std::optional<PlistValue> parseNamed(const std::string& xml, const std::string& label) {
    Reader reader;
    std::optional<PlistValue> out;
    std::string why;
    if (std::optional<XmlElement> root = parseXml(xml, why); !root) {
        reader.error = "bad XML: " + why;
    } else if (root->name != "plist") {
        reader.error = "no <plist> element";
    } else if (root->children.size() != 1) {
        reader.error = "<plist> must hold exactly one value";
    } else {
        out = reader.value(root->children[0]);
    }
    if (!out) LOG_WARN("plist: %s: %s", label.c_str(), reader.error.c_str());
    return out;
}

// Reads "{a,b}" from the front of s and moves s past the closing brace, leaving the caller to
// judge what follows. On failure s, a and b may already have been changed, so callers give up at
// once.
bool parsePair(std::string_view& s, float& a, float& b) {
    auto expect = [&s](char c) {
        s = trim(s);
        if (s.empty() || s.front() != c) return false;
        s.remove_prefix(1);
        return true;
    };
    // Takes the text up to the next ',' or '}' as the number and leaves that delimiter for expect;
    // spaces around the number are trimmed by parseNumber.
    auto number = [&s](float& out) {
        s = trim(s);
        size_t end = 0;
        while (end < s.size() && s[end] != ',' && s[end] != '}') ++end;
        auto v = parseNumber<float>(s.substr(0, end));
        if (!v) return false;
        out = *v;
        s.remove_prefix(end);
        return true;
    };
    return expect('{') && number(a) && expect(',') && number(b) && expect('}');
}

}  // namespace

std::optional<PlistValue> parse(const std::string& xml) {
    return parseNamed(xml, "document");
}

std::optional<PlistValue> load(const std::string& name) {
    auto text = FileUtils::getInstance().getStringFromFile(name);
    if (!text) {
        LOG_WARN("plist: %s not found", name.c_str());
        return std::nullopt;
    }
    return parseNamed(*text, name);
}

std::optional<Vec2> parseVec2(const std::string& text) {
    std::string_view s = text;
    Vec2 v;
    // Anything but white space after the closing brace is refused: "{1,2} " passes, "{1,2}x" does
    // not.
    if (!parsePair(s, v.x, v.y) || !trim(s).empty()) return std::nullopt;
    return v;
}

std::optional<Size> parseSize(const std::string& text) {
    auto v = parseVec2(text);
    if (!v) return std::nullopt;
    return Size(v->x, v->y);
}

std::optional<Rect> parseRect(const std::string& text) {
    std::string_view s = trim(text);
    if (s.empty() || s.front() != '{' || s.back() != '}') return std::nullopt;
    // No underflow here: one character cannot be both '{' and '}', so s holds at least two. For
    // "{{1,2},{3,4}}" this leaves "{1,2},{3,4}"; the first parsePair leaves ",{3,4}", and once the
    // comma is dropped the second leaves nothing.
    s = s.substr(1, s.size() - 2);
    float x, y, w, h;
    if (!parsePair(s, x, y)) return std::nullopt;
    s = trim(s);
    if (s.empty() || s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
    if (!parsePair(s, w, h) || !trim(s).empty()) return std::nullopt;
    return Rect(x, y, w, h);
}

}  // namespace Plist

}  // namespace eng
