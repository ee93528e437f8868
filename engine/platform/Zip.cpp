/*
 * Walks the archive's index with minizip and unpacks entry by entry. extractZip resolves the
 * target folder, opens the archive and moves its cursor; Extractor then judges the entry under
 * that cursor and inflates it through a temporary file. Two kinds of trouble are kept apart: an
 * entry that is refused goes into the result's list and the walk goes on, while a failure of the
 * archive or the disk ends it with error set.
 */
#include "engine/platform/Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace eng {

namespace {

// Entry names may hold anything; the log gets them printable.
std::string printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out;
}

// Why a name cannot be trusted on its own, before it is resolved under the folder.
const char* unsafeName(const std::string& name) {
    // The name is built with its stored length, so a NUL survives to be seen here; a C path call
    // would stop at it and take "a.txt", NUL, ".png" for "a.txt".
    if (name.find('\0') != std::string::npos) return "a NUL inside the name";
    if (name.find('\\') != std::string::npos) return "a backslash in the name";
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return "a drive letter";
    if (!name.empty() && name[0] == '/') return "an absolute path";
    return nullptr;
}

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Works on whatever entry the zip handle stands at, so the caller moves the cursor before each
// entry() call. It neither closes the handle nor copies the archive name; both must outlive it.
class Extractor {
  public:
    Extractor(unzFile zip, const std::string& archive, uint64_t maxEntryBytes)
        : zip_(zip), archive_(archive), maxEntryBytes_(maxEntryBytes) {}

    // Extracts the current entry into `root`: false with `error` set when the archive or the disk
    // failed, which ends the extraction.
    bool entry(const std::string& root, ZipResult& result, std::string& error) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = "damaged entry header";
            return false;
        }
        // The first query gave just the lengths; this buffer takes the name, with one byte more
        // for the terminator.
        std::vector<char> buffer(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(zip_, &info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            error = "damaged entry header";
            return false;
        }
        const std::string name(buffer.data(), info.size_filename);

        const char* why = unsafeName(name);
        // The first reason found is the one logged. A name already judged unsafe is never
        // resolved, and an empty result from confinedPath counts as a refusal.
        const std::string target = why ? "" : FileUtils::confinedPath(root, name);
        if (!why && target.empty()) why = "a path that leaves the target folder";
        if (!why && info.uncompressed_size > maxEntryBytes_) why = "a size over the limit";
        if (why) {
            refuse(name, why, result);
            return true;
        }

        std::error_code ec;
        // A trailing slash is how ZIP marks a folder entry, which has no data to write.
        if (name.back() == '/') {
            std::filesystem::create_directories(target, ec);
            if (ec) error = "cannot create folder " + target + ": " + ec.message();
            return !ec;
        }
        // An archive may list a/b.txt with no entry for a/, so the parents are made here.
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
        if (ec) {
            error = "cannot create the folder of " + target + ": " + ec.message();
            return false;
        }
        switch (writeFile(target, error)) {
            case Outcome::Written:
                ++result.filesWritten;
                return true;
            case Outcome::TooLarge:
                refuse(name, "more data than the limit", result);
                return true;
            case Outcome::Failed:
                return false;
        }
        return false;
    }

  private:
    enum class Outcome { Written, TooLarge, Failed };

    void refuse(const std::string& name, const char* why, ZipResult& result) {
        LOG_WARN("zip: %s: entry \"%s\" refused: %s", archive_.c_str(), printable(name).c_str(), why);
        result.refused.push_back(name);
    }

    // Inflates the current entry into a temporary file beside `target`, renamed over it at the end.
    Outcome writeFile(const std::string& target, std::string& error) {
        // In the same folder as the target, so the rename stays on one filesystem and replaces an
        // existing file in one step. mkstemp overwrites the X's in place, which makes temp the
        // real name.
        std::string temp = target + ".part-XXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            error = errnoText(("cannot create a file beside " + target).c_str());
            return Outcome::Failed;
        }
        ::fchmod(fd, 0644);
        Outcome outcome = copyEntry(fd, error);
        // Closing can report a write that failed late, so it counts too; an earlier error text is
        // kept.
        if (::close(fd) != 0 && outcome == Outcome::Written) {
            error = errnoText("cannot write the file");
            outcome = Outcome::Failed;
        }
        if (outcome == Outcome::Written && std::rename(temp.c_str(), target.c_str()) != 0) {
            error = errnoText(("cannot move the file into place at " + target).c_str());
            outcome = Outcome::Failed;
        }
        if (outcome != Outcome::Written) ::unlink(temp.c_str());
        return outcome;
    }

    Outcome copyEntry(int fd, std::string& error) {
        if (unzOpenCurrentFile(zip_) != UNZ_OK) {
            error = "cannot open the entry's data (damaged or encrypted)";
            return Outcome::Failed;
        }
        Outcome outcome = Outcome::Written;
        uint64_t total = 0;
        std::vector<char> chunk(64 * 1024);
        for (;;) {
            const int n = unzReadCurrentFile(zip_, chunk.data(), static_cast<unsigned>(chunk.size()));
            if (n == 0) break;
            if (n < 0) {
                error = "damaged entry data";
                outcome = Outcome::Failed;
                break;
            }
            // The declared size was checked already; the count keeps the cap whatever the header says.
            total += static_cast<uint64_t>(n);
            // Tested before the write, so the file never grows past the limit. With 64 MiB, 1024
            // full chunks of 64 KiB make exactly 67108864 bytes and pass; one byte more is
            // TooLarge.
            if (total > maxEntryBytes_) {
                outcome = Outcome::TooLarge;
                break;
            }
            if (!writeAll(fd, chunk.data(), static_cast<size_t>(n))) {
                error = errnoText("cannot write the file");
                outcome = Outcome::Failed;
                break;
            }
        }
        // The checksum is known only once the whole entry was read.
        if (unzCloseCurrentFile(zip_) == UNZ_CRCERROR && outcome == Outcome::Written) {
            error = "entry checksum mismatch";
            outcome = Outcome::Failed;
        }
        return outcome;
    }

    // write() may take fewer bytes than offered, so the loop goes on from where it stopped; an
    // interrupted call is repeated, and a return of 0 is a failure rather than an endless loop.
    static bool writeAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    unzFile zip_;
    const std::string& archive_;
    uint64_t maxEntryBytes_;
};

}  // namespace

ZipResult extractZip(const std::string& archivePath, const std::string& folder, uint64_t maxEntryBytes) {
    ZipResult result;
    // Returns what was gathered so far: files written and names refused before the failure stay in
    // the result, with ok still false.
    auto fail = [&](const std::string& why) {
        result.error = why;
        LOG_WARN("zip: %s: %s", archivePath.c_str(), why.c_str());
        return result;
    };

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create the target folder " + folder + ": " + ec.message());
    const std::string root = std::filesystem::absolute(folder, ec).lexically_normal().string();
    if (ec) return fail("cannot resolve the target folder " + folder + ": " + ec.message());

    unzFile zip = unzOpen64(archivePath.c_str());
    if (!zip) return fail("not a readable ZIP archive");
    // Closes the archive on each return below, early or not.
    struct Closer {
        unzFile zip;
        ~Closer() { unzClose(zip); }
    } closer{zip};

    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return fail("damaged archive index");
    Extractor extractor(zip, archivePath, maxEntryBytes);
    std::string error;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        const int moved = i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip);
        if (moved != UNZ_OK) return fail("damaged archive index");
        if (!extractor.entry(root, result, error)) return fail(error);
    }
    result.ok = true;
    return result;
}

}  // namespace eng
