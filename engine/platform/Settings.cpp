#include "engine/platform/Settings.h"

#include "engine/platform/FileUtils.h"

#include <pthread.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Director.h"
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

// A member's share of the file: its text and the ",\n    " before it. The braces and the last
// newline make up the rest.
constexpr size_t kEmptyFileBytes = 3;
size_t memberBytes(const std::string& member) {
    return member.size() + 6;
}

// The run's exit status when the store must stop it, as when it cannot start.
constexpr int kExitCannotKeep = 1;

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
    syncs_ = true;
    writer_.setInPlace(false);
    folder_ = folder.empty() ? "./" : folder.back() == '/' ? folder : folder + "/";
    path_ = folder_ + kFileName;
    FileUtils::getInstance().keepWritableName(kFileName);
    values_.clear();
    encoded_.clear();
    fileBytes_ = kEmptyFileBytes;
    blocked_ = keepOriginal_ = keptOriginal_ = false;
    reported_.clear();
    refused_.clear();
    failuresSeen_ = writer_.failures();
    if (const DiskError error = files_->makeFolder(folder_)) LOG_ERROR("settings: %s", error.text().c_str());
    if (!load()) return false;
    for (const auto& [key, value] : values_)
        fileBytes_ += memberBytes(encoded_[key] = encodeMember(key, value));
    return true;
}

void Settings::setFiles(StoreFiles* files) {
    waitUntilWritten();
    files_ = files ? files : &StoreFiles::system();
    writer_.setFiles(files_);
}

bool Settings::load() {
    std::string text, problem;
    switch (files_->read(path_, kMaxFileBytes, text, problem)) {
        case ReadOutcome::Missing:
            return true;  // first run: no file yet
        case ReadOutcome::Refused:
            return setAside(problem);
        case ReadOutcome::Read:
            break;
    }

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
    const std::string aside = files_->keepAside(path_, StoreFiles::Aside::Move, kMaxFileBytes, why);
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
    const std::string aside = files_->keepAside(path_, StoreFiles::Aside::Copy, kMaxFileBytes, why);
    if (!aside.empty()) {
        LOG_WARN("settings: the file as read is kept as %s before a reported value is replaced",
                 aside.c_str());
    } else if (!why.empty()) {
        // The value would be lost for good: as for a file that cannot be moved aside, nothing is
        // written and the run stops.
        LOG_ERROR(
            "settings: cannot keep a copy of %s before replacing a reported value (%s); nothing will "
            "be written over it",
            path_.c_str(), why.c_str());
        blocked_ = true;
        Director::getInstance()->end(kExitCannotKeep);
    }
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
    if (values_.erase(key) == 0) return;
    dirty_ = true;
    auto it = encoded_.find(key);
    fileBytes_ -= memberBytes(it->second);
    encoded_.erase(it);
}

void Settings::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // unchanged: spare the disk
    // The file must stay one the next start can read.
    std::string member = encodeMember(key, value);
    const size_t old = it == values_.end() ? 0 : memberBytes(encoded_[key]);
    const size_t bytes = fileBytes_ - old + memberBytes(member);
    if (bytes > kMaxFileBytes) {
        if (refused_.insert(key).second)
            LOG_ERROR(
                "settings: key \"%s\" not stored: the file would grow to %zu bytes, over the %zu it may "
                "hold; the last good file stays",
                key.c_str(), bytes, kMaxFileBytes);
        return;
    }
    values_[key] = std::move(value);
    encoded_[key] = std::move(member);
    fileBytes_ = bytes;
    dirty_ = true;
}

void Settings::tellFailures() {
    const uint64_t failures = writer_.failures();
    if (failures == failuresSeen_) return;
    failuresSeen_ = failures;
    const std::string why = writer_.lastFailure();
    if (!why.empty() && onSaveFailure_) onSaveFailure_(why);
}

void Settings::writeIfChanged() {
    tellFailures();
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
    if (const uint64_t number = handOver(syncs_)) writer_.waitFor(number);
    tellFailures();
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
    if (blocked_) return 0;  // the value could not be kept: it is not written over

    // The same text a pretty writer with a 4-space indent makes, from each member's text as
    // encoded when it was set: the long texts stored (task months) are escaped once, not at every write.
    std::string text = "{";
    text.reserve(fileBytes_);
    for (const auto& [key, member] : encoded_) {
        text += text.size() == 1 ? "\n    " : ",\n    ";
        text += member;
    }
    text += encoded_.empty() ? "}\n" : "\n}\n";
    return writer_.write(path_, std::move(text), durable);
}

std::string Settings::saveFailure() {
    return blocked_ || path_.empty() ? "" : writer_.lastFailure();
}

}  // namespace eng
