#pragma once
#include <map>
#include <string>
#include <variant>

namespace eng {

// The key-value settings store, kept in `settings.json` in the writable folder: one JSON object of
// booleans, integers, numbers and strings. Every write replaces the file atomically (temp file, then
// rename); flush() also syncs the file and its folder to disk. A damaged file is set aside as
// `settings.json.bad` and the store starts empty.
class Settings {
public:
    static Settings& getInstance();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    // Points the store at a folder and loads it (tests and start-up call this).
    void open(const std::string& folder);
    const std::string& path() const { return path_; }

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const { return values_.count(key) > 0; }

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Durable point (going to background, quit): fsync the file and the folder.
    void flush();

    using Value = std::variant<bool, long long, double, std::string>;

private:
    Settings() = default;
    void set(const std::string& key, Value value);
    bool writeFile(bool durable);
    void load();

    std::string folder_;
    std::string path_;
    std::map<std::string, Value> values_;
};

}  // namespace eng
