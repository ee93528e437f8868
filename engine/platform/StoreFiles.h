#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// Writes all of `data` to fd, retrying short writes and interruptions.
bool writeAll(int fd, const char* data, size_t size);

// Why a file operation failed: the errno and what was being done; code 0 when it did not fail.
struct DiskError {
    int code = 0;
    std::string what;  // "cannot write /path/settings.json.tmp", ...
    explicit operator bool() const { return code != 0; }
    std::string text() const;  // what, then the system's reason
};

// Replaces `path` by `data` atomically: the text goes to a new temp file `<path>.tmp` beside it,
// created without following a link at that name (a stale one is removed first, a link as a link),
// and is renamed over `path`, which replaces whatever stands there (a link included) rather than
// writing through it. `durable` syncs the file before the rename and the folder after it.
DiskError replaceFile(const std::string& path, std::string_view data, bool durable);

// Writes `data` over the file at `path` in place (made when missing, never through a link): no
// temp file, no rename, no sync, so a crash or a reader may meet half a text. Only for a folder
// nobody keeps (the bot's players), where a new file and a rename per save cost more than the game.
DiskError overwriteFile(const std::string& path, std::string_view data);

enum class ReadOutcome { Read, Missing, Refused };
// The whole regular file at `path`, opened without following a link and without blocking on a FIFO.
// Missing when nothing is there; Refused with `problem` set for a link, anything but a regular
// file, a file over `most` bytes, or a read error.
ReadOutcome readRegularFile(const std::string& path, size_t most, std::string& text, std::string& problem);

// `path` opened for appending, created when missing, never through a link: the descriptor, or -1
// with errno set (ELOOP for a link, EINVAL for anything but a regular file).
int openForAppend(const std::string& path);

// Every raw file operation of the settings store and its writer, in one place: the system's disk by
// default; a platform without one, or a test's failing disk, stands in for it.
class StoreFiles {
  public:
    virtual ~StoreFiles() = default;
    static StoreFiles& system();

    virtual ReadOutcome read(const std::string& path, size_t most, std::string& text, std::string& problem);
    virtual DiskError replace(const std::string& path, std::string_view data, bool durable);
    virtual DiskError overwrite(const std::string& path, std::string_view data);
    // Is anything (a link included) at `path`? False also when it cannot be looked at.
    virtual bool exists(const std::string& path);
    // Creates `folder` with its parents.
    virtual DiskError makeFolder(const std::string& folder);
    // Moves or copies `path` to the first free name of `path.bad`, `path.bad.1`, ... `path.bad.99`,
    // never replacing one (a link is moved as a link, never followed). The name used, or "" with
    // `why` set (empty when there was nothing to copy).
    enum class Aside { Move, Copy };
    virtual std::string keepAside(const std::string& path, Aside how, size_t most, std::string& why);
};

}  // namespace eng
