#include "engine/platform/Json.h"

#include "engine/platform/FloatText.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace eng {

namespace {

using rapidjson::SizeType;

// Hands the reader's events to the document while counting the open objects and arrays; stops the
// reader as soon as they nest too deep. Numbers come as their text and are converted here: the
// reader's own precise conversion shifts by an undefined amount on some zeros ("0e-80").
class DepthLimitedHandler {
  public:
    enum class Problem { None, TooDeep, TooBig };
    DepthLimitedHandler(rapidjson::Document& doc, int maxDepth) : doc_(doc), maxDepth_(maxDepth) {}
    Problem problem() const { return problem_; }

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char* s, SizeType n, bool) { return number(s, s + n); }
    bool String(const char* s, SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return open() && doc_.StartObject(); }
    bool EndObject(SizeType members) {
        --depth_;
        return doc_.EndObject(members);
    }
    bool StartArray() { return open() && doc_.StartArray(); }
    bool EndArray(SizeType elements) {
        --depth_;
        return doc_.EndArray(elements);
    }

  private:
    bool open() {
        if (++depth_ <= maxDepth_) return true;
        problem_ = Problem::TooDeep;
        return false;
    }

    // The reader has checked the syntax. Integers take the smallest of the document's integer kinds
    // that holds them, as the reader would; the rest are doubles, correctly rounded.
    bool number(const char* begin, const char* end) {
        if (std::find_if(begin, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            if (*begin == '-') {
                int64_t i = 0;
                if (std::from_chars(begin, end, i).ec == std::errc())
                    return i >= INT32_MIN ? doc_.Int(static_cast<int>(i)) : doc_.Int64(i);
            } else {
                uint64_t u = 0;
                if (std::from_chars(begin, end, u).ec == std::errc())
                    return u <= UINT32_MAX ? doc_.Uint(static_cast<unsigned>(u)) : doc_.Uint64(u);
            }
        }
        // Too small reads as zero, too large is an error.
        const std::optional<double> d = parseDouble(std::string_view(begin, end - begin));
        if (!d) {
            problem_ = Problem::TooBig;
            return false;
        }
        return doc_.Double(*d);
    }

    rapidjson::Document& doc_;
    int maxDepth_;
    int depth_ = 0;
    Problem problem_ = Problem::None;
};

}  // namespace

bool parseJson(std::string_view text, rapidjson::Document& doc, std::string& error, int maxDepth) {
    doc.SetNull();
    rapidjson::Reader reader;
    rapidjson::ParseResult result;
    DepthLimitedHandler::Problem problem = DepthLimitedHandler::Problem::None;
    size_t end = 0;
    // The document builds itself from the handler's events and takes the value only on success.
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream stream(text.data(), text.size());
        DepthLimitedHandler handler(target, maxDepth);
        constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        result = reader.Parse<kFlags>(stream, handler);
        problem = handler.problem();
        end = stream.Tell();
        return !result.IsError();
    };
    doc.Populate(generate);
    // The reader takes a NUL byte for the end of the text: whatever follows one is damage too.
    if (!result.IsError() && end == text.size()) return true;
    doc.SetNull();
    if (!result.IsError()) {
        error = "bytes after the JSON text at offset " + std::to_string(end);
        return false;
    }
    switch (problem) {
        case DepthLimitedHandler::Problem::TooDeep:
            error = "nesting deeper than " + std::to_string(maxDepth) + " levels";
            break;
        case DepthLimitedHandler::Problem::TooBig:
            error = "a number too big for a double";
            break;
        case DepthLimitedHandler::Problem::None:
            error = rapidjson::GetParseError_En(result.Code());
            break;
    }
    error += " at offset " + std::to_string(result.Offset());
    return false;
}

}  // namespace eng
