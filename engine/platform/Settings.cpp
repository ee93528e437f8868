#include "engine/platform/Settings.h"

#include "engine/platform/FileUtils.h"

#include <pthread.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/platform/FileWriter.h"
#include "engine/platform/FloatText.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Utf8.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace eng {

namespace {

constexpr const char* kFileName = "settings.json";

// One JSON value on its own (a text or a scalar).
template <class Write>
std::string encodeJson(Write&& write) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    write(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// `"key": value`, as a member of a pretty-printed object.
std::string encodeMember(const std::string& key, const Settings::Value& value) {
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
    return encodeJson(
               [&key](Writer& w) { w.String(key.data(), static_cast<rapidjson::SizeType>(key.size())); }) +
           ": " + encodeJson([&value](Writer& w) {
               std::visit(
                   [&w](const auto& v) {
                       using T = std::decay_t<decltype(v)>;
                       if constexpr (std::is_same_v<T, bool>)
                           w.Bool(v);
                       else if constexpr (std::is_same_v<T, long long>)
                           w.Int64(v);
                       else if constexpr (std::is_same_v<T, double>)
                           w.Double(v);
                       else
                           w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
                   },
                   value);
           });
}

// Nothing the game stores comes near this; a larger file is not ours.
constexpr off_t kMaxFileBytes = 64 << 20;

// The whole file into `text`, opened so that a FIFO or device in its place cannot stall the start;
// false with `problem` set when it is not a readable regular file.
bool readWhole(const std::string& path, bool isLink, std::string& text, std::string& problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string(isLink ? "is a link that cannot be followed: " : "cannot be opened: ") +
                  std::strerror(errno);
        return false;
    }
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || st.st_size > kMaxFileBytes) {
        problem = regular ? "is too large to be a settings file" : "is not a regular file";
        ::close(fd);
        return false;
    }
    text.clear();
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

enum class AsideHow { Move, Copy };

// The rename that never replaces its target, where the system has one; elsewhere it fails with
// EINVAL, as on a file system without it.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
    errno = EINVAL;
    return -1;
#endif
}
constexpr int kAsideNames = 100;  // settings.json.bad, .bad.1, ... .bad.99

// Moves or copies `path` to the first of `path.bad`, `path.bad.1`, ... that does not exist, never
// replacing one. The name used, or "" with `why` set (empty when there was nothing to copy).
std::string keepAside(const std::string& path, AsideHow how, std::string& why) {
    std::string text;
    if (how == AsideHow::Copy) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return "";  // nothing on disk yet
        if (!readWhole(path, S_ISLNK(st.st_mode), text, why)) return "";
    }
    for (int n = 0; n < kAsideNames; ++n) {
        const std::string aside = path + ".bad" + (n ? "." + std::to_string(n) : "");
        if (how == AsideHow::Move) {
            if (renameNoReplace(path, aside) == 0)
                return aside;
            if (errno == EINVAL) {  // a file system without the no-replace rename: look first
                struct stat st;
                if (::lstat(aside.c_str(), &st) == 0) continue;
                if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
            }
        } else {
            const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                bool ok = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
                int err = errno;
                if (::close(fd) != 0 && ok) {
                    ok = false;
                    err = errno;
                }
                if (ok) return aside;
                ::unlink(aside.c_str());
                why = std::strerror(err);
                return "";
            }
        }
        if (errno != EEXIST) {
            why = std::strerror(errno);
            return "";
        }
    }
    why = "every name up to " + path + ".bad." + std::to_string(kAsideNames - 1) + " is taken";
    return "";
}

const char* kindOf(const Settings::Value& value) {
    static const char* const kKinds[] = {"a boolean", "an integer", "a number", "a string"};
    return kKinds[value.index()];
}

}  // namespace

Settings& Settings::getInstance() {
    static Settings instance;
    return instance;
}

Settings::Settings() {
    // The bot's workers and the tests fork: no writer runs across a fork, and a child that stores
    // something starts a writer of its own.
    pthread_atfork([] { getInstance().writer_.beforeFork(); }, [] { getInstance().writer_.afterFork(); },
                   [] { getInstance().writer_.afterFork(); });
}

Settings::~Settings() {
    handOverChanges();  // the writer then writes it before it stops
}

bool Settings::open(const std::string& folder) {
    // What is pending is on disk in the old folder before the store moves.
    waitUntilWritten();
    folder_ = folder.empty() ? "./" : folder.back() == '/' ? folder : folder + "/";
    path_ = folder_ + kFileName;
    FileUtils::getInstance().keepWritableName(kFileName);
    values_.clear();
    encoded_.clear();
    blocked_ = keepOriginal_ = keptOriginal_ = false;
    reported_.clear();
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) LOG_ERROR("settings: cannot create folder %s: %s", folder_.c_str(), ec.message().c_str());
    return load();
}

bool Settings::load() {
    struct stat st;
    if (::lstat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;  // first run: no file yet
        return setAside(std::string("cannot be looked at: ") + std::strerror(errno));
    }
    std::string text, problem;
    if (!readWhole(path_, S_ISLNK(st.st_mode), text, problem)) return setAside(problem);

    rapidjson::Document doc;
    if (!parseJson(text, doc, problem)) return setAside("is damaged (" + problem + ")");
    if (!doc.IsObject()) return setAside("is damaged (not a JSON object)");

    // The file is written back as JSON, which must be UTF-8.
    auto utf8 = [this](const rapidjson::Value& v, const std::string& key) {
        std::string text(v.GetString(), v.GetStringLength());
        if (isValidUtf8(text)) return text;
        text = toValidUtf8(text);
        report(key.empty() ? text : key, "holds bytes that are not UTF-8; they read as U+FFFD");
        return text;
    };
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string key = utf8(it->name, "");
        const auto& v = it->value;
        if (v.IsBool())
            values_[key] = v.GetBool();
        else if (v.IsInt64())
            values_[key] = static_cast<long long>(v.GetInt64());
        else if (v.IsNumber())
            values_[key] = v.GetDouble();
        else if (v.IsString())
            values_[key] = utf8(v, key);
        else
            report(key, "holds neither a boolean, number nor string; dropped");
    }
    return true;
}

bool Settings::setAside(const std::string& problem) {
    std::string why;
    const std::string aside = keepAside(path_, AsideHow::Move, why);
    if (aside.empty()) {
        LOG_ERROR("settings: %s %s, and it cannot be moved aside (%s); nothing will be written over it",
                  path_.c_str(), problem.c_str(), why.c_str());
        blocked_ = true;
        return false;
    }
    LOG_WARN("settings: %s %s; kept as %s, starting empty", path_.c_str(), problem.c_str(), aside.c_str());
    return true;
}

void Settings::report(const std::string& key, const std::string& problem) const {
    keepOriginal_ = true;
    if (reported_.insert(key).second) LOG_WARN("settings: key \"%s\" %s", key.c_str(), problem.c_str());
}

void Settings::keepOriginalOnce() {
    if (!keepOriginal_ || keptOriginal_) return;
    keptOriginal_ = true;
    writer_.waitUntilIdle();  // the copy is of the file as it stands, not one on its way
    std::string why;
    const std::string aside = keepAside(path_, AsideHow::Copy, why);
    if (!aside.empty())
        LOG_WARN("settings: the file as read is kept as %s before a reported value is replaced",
                 aside.c_str());
    else if (!why.empty())
        LOG_ERROR("settings: cannot keep a copy of %s before replacing a reported value (%s)", path_.c_str(),
                  why.c_str());
}

template <class T>
const T* Settings::typed(const std::string& key, const char* wanted) const {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (auto v = std::get_if<T>(&it->second)) return v;
    report(key, std::string("holds ") + kindOf(it->second) + ", not " + wanted + "; the default serves");
    return nullptr;
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) const {
    const bool* b = typed<bool>(key, "a boolean");
    return b ? *b : defaultValue;
}

int Settings::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    const long long* i = typed<long long>(key, "an integer");
    if (!i) return defaultValue;
    if (*i >= INT_MIN && *i <= INT_MAX) return static_cast<int>(*i);
    report(key, "holds " + std::to_string(*i) + ", out of range; the default serves");
    return defaultValue;
}

long long Settings::getInteger64ForKey(const std::string& key, long long defaultValue) const {
    const long long* i = typed<long long>(key, "an integer");
    return i ? *i : defaultValue;
}

double Settings::getDoubleForKey(const std::string& key, double defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto i = std::get_if<long long>(&it->second)) return static_cast<double>(*i);
    const double* d = typed<double>(key, "a number");
    return d ? *d : defaultValue;
}

float Settings::getFloatForKey(const std::string& key, float defaultValue) const {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

std::string Settings::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    const std::string* text = typed<std::string>(key, "a string");
    return text ? *text : defaultValue;
}

void Settings::setBoolForKey(const std::string& key, bool value) {
    set(key, value);
}
void Settings::setIntegerForKey(const std::string& key, int value) {
    set(key, static_cast<long long>(value));
}
void Settings::setInteger64ForKey(const std::string& key, long long value) {
    set(key, value);
}
void Settings::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, shortestAsDouble(value));
}
void Settings::setStringForKey(const std::string& key, const std::string& value) {
    if (isValidUtf8(value)) return set(key, value);
    LOG_WARN("settings: key \"%s\": text with bytes that are not UTF-8; stored with U+FFFD in their place",
             key.c_str());
    set(key, toValidUtf8(value));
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
    if (values_.erase(key) > 0) dirty_ = true;
    encoded_.erase(key);
}

void Settings::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // unchanged: spare the disk
    values_[key] = std::move(value);
    encoded_.erase(key);
    dirty_ = true;
}

void Settings::writeIfChanged() {
    // While a text still waits for the writer, a new one would only take its place: this frame's
    // changes go with the text of a later frame, built once the writer has taken the waiting one.
    if (dirty_ && !writer_.hasWaiting()) handOverChanges();
}

void Settings::handOverChanges() {
    if (!dirty_) return;
    // A failed write has logged; the next change or flush tries again.
    dirty_ = false;
    handOver(false);
}

void Settings::flush() {
    dirty_ = false;
    if (const uint64_t number = handOver(true)) writer_.waitFor(number);
}

void Settings::waitUntilWritten() {
    handOverChanges();
    writer_.waitUntilIdle();
}

uint64_t Settings::handOver(bool durable) {
    if (path_.empty()) {
        static bool warned = false;
        if (!warned) LOG_WARN("settings: no folder opened; values are kept in memory only");
        warned = true;
        return 0;
    }
    if (blocked_) return 0;  // the file that could not be read stays as it is
    keepOriginalOnce();

    // The same text a pretty writer with a 4-space indent makes, from each member's text as last
    // encoded: the long texts stored (task months) are escaped once, not at every write.
    std::vector<const std::string*> members;
    size_t size = 3;
    for (const auto& [key, value] : values_) {
        auto [it, fresh] = encoded_.try_emplace(key);
        if (fresh) it->second = encodeMember(key, value);
        members.push_back(&it->second);
        size += it->second.size() + 6;
    }
    std::string text = "{";
    text.reserve(size);
    for (const std::string* member : members) {
        text += text.size() == 1 ? "\n    " : ",\n    ";
        text += *member;
    }
    text += values_.empty() ? "}\n" : "\n}\n";
    return writer_.write(path_, std::move(text), durable);
}

}  // namespace eng
