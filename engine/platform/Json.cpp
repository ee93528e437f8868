#include "engine/platform/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace eng {

namespace {

using rapidjson::SizeType;

// Hands the reader's events to the document while counting the open objects and arrays; stops the
// reader as soon as they nest too deep.
class DepthLimitedHandler {
  public:
    DepthLimitedHandler(rapidjson::Document& doc, int maxDepth) : doc_(doc), maxDepth_(maxDepth) {}
    bool tooDeep() const { return tooDeep_; }

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char* s, SizeType n, bool copy) { return doc_.RawNumber(s, n, copy); }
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
        tooDeep_ = ++depth_ > maxDepth_;
        return !tooDeep_;
    }

    rapidjson::Document& doc_;
    int maxDepth_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

bool parseJson(std::string_view text, rapidjson::Document& doc, std::string& error, int maxDepth) {
    doc.SetNull();
    rapidjson::Reader reader;
    rapidjson::ParseResult result;
    bool tooDeep = false;
    // The document builds itself from the handler's events and takes the value only on success.
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream stream(text.data(), text.size());
        DepthLimitedHandler handler(target, maxDepth);
        constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
        result = reader.Parse<kFlags>(stream, handler);
        tooDeep = handler.tooDeep();
        return !result.IsError();
    };
    doc.Populate(generate);
    if (!result.IsError()) return true;
    doc.SetNull();
    error = (tooDeep ? "nesting deeper than " + std::to_string(maxDepth) + " levels"
                     : std::string(rapidjson::GetParseError_En(result.Code()))) +
            " at offset " + std::to_string(result.Offset());
    return false;
}

}  // namespace eng
