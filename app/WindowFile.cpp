/*
 * Keeps the window's placement between runs as a small JSON object. Reading narrows step by step,
 * from file to object to four whole numbers to a plausible size, and gives up at the first step
 * that fails, so a caller gets a complete placement or none. Writing uses the same member names,
 * which must stay in step with the reader's.
 */
#include "app/WindowFile.h"

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/StoreFiles.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace dj {
namespace {
// Sizes below this are not a window anyone left; larger ones are no screen's.
constexpr int kSmallest = 64, kLargest = 16384;
// The file is a few lines; anything much larger is not one.
constexpr size_t kMostBytes = 64 << 10;
}  // namespace

std::optional<eng::Window::Placement> readWindowFile(const std::string& path) {
    std::string text, error;
    switch (eng::readRegularFile(path, kMostBytes, text, error)) {
        case eng::ReadOutcome::Missing:
            return std::nullopt;  // a first run
        case eng::ReadOutcome::Refused:
            LOG_WARN("window: %s %s; the default size is used", path.c_str(), error.c_str());
            return std::nullopt;
        case eng::ReadOutcome::Read:
            break;
    }
    rapidjson::Document d;
    // The next test looks at the error text, not at a result, so the text must still be empty
    // after a good read and parse. Text such as [1, 2] parses but is no object, and FindMember
    // below needs one.
    if (eng::parseJson(text, d, error) && !d.IsObject()) error = "not an object";
    if (!error.empty()) {
        LOG_WARN("window: %s is not readable (%s); the default size is used", path.c_str(), error.c_str());
        return std::nullopt;
    }
    eng::Window::Placement p;
    // Both arrays run in parallel: names[i] fills fields[i], so their order must match.
    int* fields[] = {&p.x, &p.y, &p.width, &p.height};
    const char* names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        auto it = d.FindMember(names[i]);
        // IsInt refuses 440.5 and also 440.0, which the parser holds as a double.
        if (it == d.MemberEnd() || !it->value.IsInt()) {
            LOG_WARN("window: %s has no whole number \"%s\"; the default size is used", path.c_str(),
                     names[i]);
            return std::nullopt;
        }
        *fields[i] = it->value.GetInt();
    }
    // Both limits are themselves allowed: 64 x 64 passes, 63 x 900 doesn't. The position isn't
    // limited, so a negative x or y is kept.
    if (p.width < kSmallest || p.height < kSmallest || p.width > kLargest || p.height > kLargest) {
        LOG_WARN("window: %s holds a size of %d x %d; the default size is used", path.c_str(), p.width,
                 p.height);
        return std::nullopt;
    }
    // Unlike the four numbers this one is optional: if it is missing or not a boolean, the window
    // counts as not fullscreen and the rest still holds.
    auto full = d.FindMember("fullscreen");
    p.fullscreen = full != d.MemberEnd() && full->value.IsBool() && full->value.GetBool();
    return p;
}

bool writeWindowFile(const std::string& path, const eng::Window::Placement& p) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 4);
    w.StartObject();
    w.Key("x");
    w.Int(p.x);
    w.Key("y");
    w.Int(p.y);
    w.Key("width");
    w.Int(p.width);
    w.Key("height");
    w.Int(p.height);
    w.Key("fullscreen");
    w.Bool(p.fullscreen);
    w.EndObject();
    const eng::DiskError error = eng::replaceFile(path, std::string(buffer.GetString()) + "\n", false);
    if (error) LOG_WARN("window: %s", error.text().c_str());
    // A set error means failure, hence the negation.
    return !error;
}

}  // namespace dj
