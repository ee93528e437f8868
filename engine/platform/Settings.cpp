#include "engine/platform/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "rapidjson/document.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace eng {

namespace {

constexpr const char* kFileName = "settings.json";

// Writes all of `data` to fd, retrying short writes and interruptions.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool fsyncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The float's shortest decimal form as a double, so 0.1f is stored as 0.1 rather than
// 0.100000001490116 and still reads back as the same float.
double floatAsDouble(float value) {
    char text[32];
    auto res = std::to_chars(text, text + sizeof text, value);
    double out = value;
    std::from_chars(text, res.ptr, out);
    return out;
}

}  // namespace

Settings& Settings::getInstance() {
    static Settings instance;
    return instance;
}

void Settings::open(const std::string& folder) {
    folder_ = folder.empty() ? "./" : folder.back() == '/' ? folder : folder + "/";
    path_ = folder_ + kFileName;
    values_.clear();
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) LOG_ERROR("settings: cannot create folder %s: %s", folder_.c_str(), ec.message().c_str());
    load();
}

void Settings::load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // first run: no file yet
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    in.close();

    rapidjson::Document doc;
    std::string problem;
    if (parseJson(text, doc, problem) && !doc.IsObject()) problem = "not a JSON object";
    if (!problem.empty()) {
        const std::string bad = path_ + ".bad";
        std::rename(path_.c_str(), bad.c_str());
        LOG_WARN("settings: %s is damaged (%s); kept as %s, starting empty", path_.c_str(), problem.c_str(),
                 bad.c_str());
        return;
    }

    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        const auto& v = it->value;
        if (v.IsBool())
            values_[key] = v.GetBool();
        else if (v.IsInt64())
            values_[key] = static_cast<long long>(v.GetInt64());
        else if (v.IsNumber())
            values_[key] = v.GetDouble();
        else if (v.IsString())
            values_[key] = std::string(v.GetString(), v.GetStringLength());
        else
            LOG_WARN("settings: key \"%s\" holds neither a boolean, number nor string; dropped", key.c_str());
    }
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto b = std::get_if<bool>(&it->second)) return *b;
    return defaultValue;
}

int Settings::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto i = std::get_if<long long>(&it->second))
        return *i >= INT_MIN && *i <= INT_MAX ? static_cast<int>(*i) : defaultValue;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return defaultValue;
}

double Settings::getDoubleForKey(const std::string& key, double defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto d = std::get_if<double>(&it->second)) return *d;
    if (auto i = std::get_if<long long>(&it->second)) return static_cast<double>(*i);
    return defaultValue;
}

float Settings::getFloatForKey(const std::string& key, float defaultValue) const {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

std::string Settings::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

void Settings::setBoolForKey(const std::string& key, bool value) {
    set(key, value);
}
void Settings::setIntegerForKey(const std::string& key, int value) {
    set(key, static_cast<long long>(value));
}
void Settings::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, floatAsDouble(value));
}
void Settings::setStringForKey(const std::string& key, const std::string& value) {
    set(key, value);
}

void Settings::setDoubleForKey(const std::string& key, double value) {
    // JSON has no NaN or infinity; storing one would make the whole file unreadable.
    if (!std::isfinite(value)) {
        LOG_WARN("settings: key \"%s\": non-finite number not stored", key.c_str());
        return;
    }
    set(key, value);
}

void Settings::deleteValueForKey(const std::string& key) {
    if (values_.erase(key) > 0) writeFile(false);
}

void Settings::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // unchanged: spare the disk
    values_[key] = std::move(value);
    writeFile(false);
}

void Settings::flush() {
    writeFile(true);
}

bool Settings::writeFile(bool durable) {
    if (path_.empty()) {
        static bool warned = false;
        if (!warned) LOG_WARN("settings: no folder opened; values are kept in memory only");
        warned = true;
        return false;
    }

    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    for (const auto& [key, value] : values_) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        std::visit(
            [&writer](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>)
                    writer.Bool(v);
                else if constexpr (std::is_same_v<T, long long>)
                    writer.Int64(v);
                else if constexpr (std::is_same_v<T, double>)
                    writer.Double(v);
                else
                    writer.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
            },
            value);
    }
    writer.EndObject();
    buffer.Put('\n');

    // A crash at any instant leaves either the old file or the new one: the new content goes to a
    // temp file in the same folder and replaces the old by rename(2).
    const std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        LOG_ERROR("settings: cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, buffer.GetString(), buffer.GetSize()) && (!durable || ::fsync(fd) == 0);
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        LOG_ERROR("settings: cannot save %s: %s", path_.c_str(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder entry is synced.
    if (durable && !fsyncPath(folder_, O_RDONLY | O_DIRECTORY))
        LOG_WARN("settings: cannot sync folder %s: %s", folder_.c_str(), std::strerror(errno));
    return true;
}

}  // namespace eng
