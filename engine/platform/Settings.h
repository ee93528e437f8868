#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "engine/platform/FileWriter.h"

namespace eng {

// The key-value settings store, kept in `settings.json` in the writable folder: one JSON object of
// booleans, integers, numbers and strings. Changes are kept in memory; writeIfChanged(), which the
// Director calls at the end of every frame, builds the file's text and hands it to a writer thread,
// so a burst of changes (coins credited one by one) costs one write and the frame never waits on
// the disk. Every write replaces the file atomically (temp file, then rename); flush() waits until
// the newest text is on disk, the file and its folder synced. The values are the main thread's: the
// writer only ever sees finished texts. A file that cannot be read (not openable, not a regular
// file, not a JSON object) is moved aside to the first free name of `settings.json.bad`, `.bad.1`,
// ... and the store starts empty; the store never writes over a file it could not read. A value of
// the wrong kind is logged once with its key, and the file as read is copied aside once before the
// first write changes it; when no aside name is free, nothing is written and the run ends (status 1).
// The file never grows past what it would read back: a change that would cross kMaxFileBytes is
// refused (logged). A write that fails (read-only or full disk) is logged once per cause, tried again
// with the next change, and reported to whoever listens (saveFailure()).
class Settings {
  public:
    static Settings& getInstance();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    // Points the store at a folder and loads it (tests and start-up call this). False when the file
    // there cannot be read and cannot be moved aside either: the store then writes nothing.
    bool open(const std::string& folder);
    const std::string& path() const { return path_; }
    // Nothing the game stores comes near this; a larger file is not ours, and none is written.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    // The disk the store reads and writes (the system's by default; null puts it back).
    void setFiles(StoreFiles* files);

    // Why the last text handed to the disk could not be written; "" when it was.
    std::string saveFailure();
    // Called on the main thread, at the end of the frame or of a flush, after a write failed, with its
    // reason.
    void setSaveFailureListener(std::function<void(const std::string&)> listener) {
        onSaveFailure_ = std::move(listener);
    }

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    // Integers past the int range (times in seconds after 2038).
    long long getInteger64ForKey(const std::string& key, long long defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const { return values_.count(key) > 0; }

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setInteger64ForKey(const std::string& key, long long value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Hands the file's text to the writer when a value changed since the last write (the end of a
    // frame); returns at once. While an earlier text still waits for the writer, the changes wait
    // for a later frame.
    void writeIfChanged();
    // Durable point (going to background, quit): returns once the newest text is written and the
    // file and the folder are synced.
    void flush();
    // A folder that is emptied before and thrown away after (the bot's players): its durable points
    // write and wait as always but sync nothing, and the file is written over in place rather than
    // replaced, since no crash can lose what nobody keeps. Never for a player's folder; open() takes
    // every folder as durable again.
    void useAsThrowawayFolder() {
        syncs_ = false;
        writer_.setInPlace(true);
    }
    bool inThrowawayFolder() const { return !syncs_; }
    // Returns once every value set is in the file (without the syncs): before a folder goes or
    // another process takes it, and for whoever reads the file itself.
    void waitUntilWritten();

    using Value = std::variant<bool, long long, double, std::string>;

  private:
    Settings();
    ~Settings();
    void set(const std::string& key, Value value);
    // Hands the file's text to the writer when a value changed since the last text.
    void handOverChanges();
    // Calls the failure listener when a write failed since the last look.
    void tellFailures();
    // Builds the file's text and hands it to the writer: the number to wait for, 0 when nothing is
    // written (no folder, or a file that could not be read).
    uint64_t handOver(bool durable);
    bool load();
    // The value under `key` when it holds a T; otherwise null, and a value of another kind is
    // reported (once per key) as `wanted`.
    template <class T>
    const T* typed(const std::string& key, const char* wanted) const;
    void report(const std::string& key, const std::string& problem) const;
    // Moves the unreadable file aside; false (and the store blocked) when it cannot.
    bool setAside(const std::string& problem);
    // Keeps a copy of the file as read, once, before a write replaces a value reported as wrong.
    void keepOriginalOnce();

    std::string folder_;
    std::string path_;
    std::map<std::string, Value> values_;
    std::map<std::string, std::string> encoded_;  // members' JSON text, by key, as set
    size_t fileBytes_ = 3;                        // the size of the file's text with these members
    std::set<std::string> refused_;               // keys whose change was refused for the size
    bool blocked_ = false;                        // an unreadable file stays in place: nothing is written
    mutable bool keepOriginal_ = false;           // a value was reported: copy the file aside before writing
    bool keptOriginal_ = false;
    mutable std::set<std::string> reported_;
    bool dirty_ = false;  // values_ differ from the file
    bool syncs_ = true;   // durable points sync the file and its folder
    StoreFiles* files_ = &StoreFiles::system();
    uint64_t failuresSeen_ = 0;
    std::function<void(const std::string&)> onSaveFailure_;
    FileWriter writer_;
};

}  // namespace eng
