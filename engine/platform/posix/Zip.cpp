/*
 * Unpacks ZIP archives into a folder through minizip, one entry at a time. An entry's name is
 * checked as text, split into parts and walked below the root through open folder descriptors; its
 * data then goes into a temporary file that is renamed into place. One way in writes straight to
 * the target and skips refused entries, the other fills a staging folder and moves the result only
 * when nothing failed or was refused. The archive handle has a single current entry, which the
 * extraction loop advances and the extractor reads.
 */
#include "engine/platform/Zip.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/StoreFiles.h"

namespace eng {

namespace {

// Entry names may hold anything; the log gets them printable.
std::string printable(const std::string& name) {
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 names, are kept; as a
    // negative char they would compare below 0x20 and turn into question marks.
    for (unsigned char c : name) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out;
}

// Why a name cannot be trusted on its own, before it is resolved under the folder.
const char* unsafeName(const std::string& name) {
    // The name is built with an explicit length, so it can hold a NUL; a system call taking a C
    // string would stop there and see another name than the one checked.
    if (name.find('\0') != std::string::npos) return "a NUL inside the name";
    if (name.find('\\') != std::string::npos) return "a backslash in the name";
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return "a drive letter";
    if (!name.empty() && name[0] == '/') return "an absolute path";
    return nullptr;
}

// Reads errno, so call it before anything else that may change errno.
std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A file descriptor closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // The swap hands the old descriptor to `other`, which closes it in its own destructor. In
        // openFolders this keeps the parent folder open until its child has been opened from it.
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// The parts of an entry's name after lexical normalisation ("a/./b/../c" is "a", "c"); empty when
// the name is empty or climbs out of the folder.
std::vector<std::string> nameParts(const std::string& name) {
    std::vector<std::string> parts;
    for (const auto& part : std::filesystem::path(name).lexically_normal())
        if (!part.empty()) parts.push_back(part.string());
    // In a normalised relative path ".." can stand only at the front, so looking at the first part
    // is enough: "a/../../b" becomes "../b" and is emptied here. "a/.." becomes "." and is emptied
    // too, since it names the root itself.
    if (!parts.empty() && (parts[0] == ".." || parts[0] == ".")) parts.clear();
    return parts;
}

// Matches a kept name itself or that name followed by a dot: with "save" kept, "save" and
// "save.db" match but "saves" does not. The caller passes just the first part of the path, so the
// same name deeper down is allowed.
bool isKept(const std::string& first, const std::vector<std::string>& kept) {
    return std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
        return first == k ||
               (first.size() > k.size() && first.compare(0, k.size(), k) == 0 && first[k.size()] == '.');
    });
}

// Works on whichever entry is current in the archive handle; the caller moves the handle and then
// calls entry(). One instance must serve the whole archive, because the total of unpacked bytes
// and the numbering of temporary files carry over from entry to entry.
class Extractor {
  public:
    Extractor(unzFile zip, const std::string& archive, int root, const ZipLimits& limits,
              const std::vector<std::string>& kept)
        : zip_(zip), archive_(archive), root_(root), limits_(limits), kept_(kept) {}

    // Extracts the current entry under the root folder: false with `error` set when the archive or
    // the disk failed, which ends the extraction.
    bool entry(ZipResult& result, std::string& error) {
        // The header is read twice: first for the length of the name, then again with a buffer of
        // that size, so that a long name is not cut short before it is checked.
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = "damaged entry header";
            return false;
        }
        std::vector<char> buffer(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(zip_, &info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            error = "damaged entry header";
            return false;
        }
        const std::string name(buffer.data(), info.size_filename);

        const char* why = unsafeName(name);
        const std::vector<std::string> parts = why ? std::vector<std::string>() : nameParts(name);
        if (!why && parts.empty()) why = "a path that leaves the target folder";
        // This tests the size the header declares, which refuses an oversized entry before any
        // folder is created for it.
        if (!why && info.uncompressed_size > limits_.entryBytes) why = "a size over the limit";
        if (!why && isKept(parts[0], kept_)) why = "a name of the program's own files";
        if (why) {
            refuse(name, why, result);
            return true;
        }

        // A trailing slash marks a folder entry, and then all parts are opened as folders. For a
        // file the last part is left for writeFile: "a/b/c.txt" opens "a" and "b" and writes
        // "c.txt". The name cannot be empty here, as an empty one has no parts and was refused
        // above.
        const bool isFolder = name.back() == '/';
        Fd folder;
        switch (openFolders(parts, isFolder ? parts.size() : parts.size() - 1, folder, why, error)) {
            case Outcome::Written:
                break;
            case Outcome::Refused:
                refuse(name, why, result);
                return true;
            case Outcome::Failed:
                return false;
        }
        if (isFolder) return true;
        switch (writeFile(folder.get(), parts.back(), error)) {
            case Outcome::Written:
                ++result.filesWritten;
                return true;
            case Outcome::Refused:
                refuse(name, "more data than the limit", result);
                return true;
            case Outcome::Failed:
                return false;
        }
        return false;
    }

  private:
    // Refused skips this entry and lets the extraction go on; Failed ends it and comes with an
    // error text. Written is the success value, also for openFolders, where it means that the
    // folder is open.
    enum class Outcome { Written, Refused, Failed };

    void refuse(const std::string& name, const char* why, ZipResult& result) {
        LOG_WARN("zip: %s: entry \"%s\" refused: %s", archive_.c_str(), printable(name).c_str(), why);
        result.refused.push_back(name);
    }

    // Opens (creating as needed) the first `count` parts as folders, one below the other, each
    // without following a symbolic link: a link already in the folder cannot lead an entry out of it,
    // nor one swapped in while we walk.
    Outcome openFolders(const std::vector<std::string>& parts, size_t count, Fd& folder, const char*& why,
                        std::string& error) {
        // Starts from a duplicate, because `folder` is replaced and closed on the way down while
        // root_ must stay open for the next entry. With a count of 0 the duplicate of the root is
        // the result.
        folder = Fd(::fcntl(root_, F_DUPFD_CLOEXEC, 0));
        for (size_t i = 0; i < count && folder.ok(); ++i) {
            const char* part = parts[i].c_str();
            constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            Fd next(::openat(folder.get(), part, kFlags));
            // EEXIST from mkdirat means that something appeared under this name since the first
            // open. The second open uses the same flags, so it accepts a real folder and still
            // rejects a link.
            if (!next.ok() && errno == ENOENT &&
                (::mkdirat(folder.get(), part, 0755) == 0 || errno == EEXIST))
                next = Fd(::openat(folder.get(), part, kFlags));
            // Opening a link with O_NOFOLLOW and O_DIRECTORY may report either of these errors, so
            // the part itself is looked at to tell a link from a file. That only picks the
            // wording; both are refused.
            if (!next.ok() && (errno == ELOOP || errno == ENOTDIR)) {
                struct stat st;
                const bool link =
                    ::fstatat(folder.get(), part, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
                why = link ? "a path through a symbolic link" : "a path through a file";
                return Outcome::Refused;
            }
            if (!next.ok()) {
                error = errnoText(("cannot open or create the folder " + parts[i]).c_str());
                return Outcome::Failed;
            }
            folder = std::move(next);
        }
        if (folder.ok()) return Outcome::Written;
        error = errnoText("cannot open the target folder");
        return Outcome::Failed;
    }

    // Inflates the current entry into a new temporary file in `folder`, renamed over `leaf` at the
    // end (the rename replaces a link in its place rather than writing through it).
    Outcome writeFile(int folder, const std::string& leaf, std::string& error) {
        std::string temp;
        Fd file;
        // O_EXCL makes the open fail on an existing name, so a leftover file is never written
        // into; EEXIST tries the next number, up to 100 times. Any other error stops at once, with
        // errno intact for the message below.
        for (int attempt = 0; !file.ok() && attempt < 100; ++attempt) {
            temp = leaf + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++tempCount_);
            file = Fd(
                ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (!file.ok() && errno != EEXIST) break;
        }
        if (!file.ok()) {
            error = errnoText(("cannot create a file beside " + leaf).c_str());
            return Outcome::Failed;
        }
        Outcome outcome = copyEntry(file.get(), error);
        // Closed by hand before the rename, because close can report a write error that came late.
        // release() gives up ownership first, so the destructor does not close the same number
        // again.
        if (::close(file.release()) != 0 && outcome == Outcome::Written) {
            error = errnoText("cannot write the file");
            outcome = Outcome::Failed;
        }
        if (outcome == Outcome::Written && ::renameat(folder, temp.c_str(), folder, leaf.c_str()) != 0) {
            error = errnoText(("cannot move the file into place at " + leaf).c_str());
            outcome = Outcome::Failed;
        }
        // Covers a refused entry, a failed copy and a failed rename alike. After a successful
        // rename the temporary name no longer exists.
        if (outcome != Outcome::Written) ::unlinkat(folder, temp.c_str(), 0);
        return outcome;
    }

    // Copies the current entry's data to `fd` and leaves whatever was written there on failure;
    // writeFile removes it. The entry is closed on every path after a successful open, also when
    // reading stopped early.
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
            // unpacked_ never exceeds totalBytes, so the subtraction cannot wrap. With a total of
            // 100 and 70 already unpacked, an entry is refused at its 31st byte. A refused entry
            // is not added to unpacked_, so a later one of 30 bytes still fits.
            if (total > limits_.entryBytes || total > limits_.totalBytes - unpacked_) {
                outcome = Outcome::Refused;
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
        if (outcome == Outcome::Written) unpacked_ += total;
        return outcome;
    }

    unzFile zip_;
    // The archive name, limits and kept names are held by reference and must outlive the
    // extractor; the archive handle and the root descriptor are borrowed and are closed by
    // extractInto.
    const std::string& archive_;
    int root_;
    const ZipLimits& limits_;
    const std::vector<std::string>& kept_;
    unsigned tempCount_ = 0;
    uint64_t unpacked_ = 0;  // the bytes of the entries written so far
};

// Extracts every entry of the archive into `folder`; `whole` also refuses, before anything is
// written, an archive whose index breaks `limits`.
ZipResult extractInto(const std::string& archivePath, const std::string& folder, const ZipLimits& limits,
                      const std::vector<std::string>& kept, bool whole) {
    ZipResult result;
    // Returns the result as it stands, so the files counted and the names refused before the
    // failure still reach the caller.
    auto fail = [&](const std::string& why) {
        result.error = why;
        LOG_WARN("zip: %s: %s", archivePath.c_str(), why.c_str());
        return result;
    };

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create the target folder " + folder + ": " + ec.message());
    const Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.ok()) return fail(errnoText(("cannot open the target folder " + folder).c_str()));

    unzFile zip = unzOpen64(archivePath.c_str());
    if (!zip) return fail("not a readable ZIP archive");
    // Closes the archive on each return below, including the early ones through fail.
    struct Closer {
        unzFile zip;
        ~Closer() { unzClose(zip); }
    } closer{zip};

    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return fail("damaged archive index");
    if (whole) {
        if (global.number_entry > limits.entries)
            return fail(std::to_string(global.number_entry) + " entries, over the " +
                        std::to_string(limits.entries) + " an archive may hold");
        uint64_t declared = 0;
        for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
            unz_file_info64 info;
            if ((i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip)) != UNZ_OK ||
                unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
                return fail("damaged archive index");
            // Each size is capped at the total before it is added, so one huge declared size
            // cannot wrap the sum round to a small number. With a total of 100, sizes 60 and 5000
            // add up to 160, which is over the limit.
            declared += std::min<uint64_t>(info.uncompressed_size, limits.totalBytes);
            if (declared > limits.totalBytes)
                return fail("entries that unpack to more than " + std::to_string(limits.totalBytes) +
                            " bytes");
        }
    }
    Extractor extractor(zip, archivePath, root.get(), limits, kept);
    std::string error;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        const int moved = i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip);
        if (moved != UNZ_OK) return fail("damaged archive index");
        if (!extractor.entry(result, error)) return fail(error);
    }
    result.ok = true;
    return result;
}

// Moves every entry of the open folder `from` into the open folder `to`: files replace what is
// there, folders are merged (opened without following a link). False with `error` set at the
// first that cannot be moved.
bool moveTree(int from, int to, std::string& error) {
    // closedir also closes the descriptor it was given, so the listing gets a duplicate and `from`
    // stays usable for the caller, who owns it.
    DIR* listing = ::fdopendir(::fcntl(from, F_DUPFD_CLOEXEC, 0));
    if (!listing) {
        error = errnoText("cannot list the staging folder");
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (::fstatat(from, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            error = errnoText(("cannot look at " + name).c_str());
            break;
        }
        // Files are moved by rename without copying their data, which needs both folders on one
        // file system. Folders are not renamed, since the target may already hold one of that name
        // with other files in it.
        if (!S_ISDIR(st.st_mode)) {
            if (::renameat(from, name.c_str(), to, name.c_str()) != 0) {
                ok = false;
                error = errnoText(("cannot move " + name + " into place").c_str());
                break;
            }
            continue;
        }
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        // EEXIST also comes up when the name in the target is a file or a link; the open with
        // O_DIRECTORY and O_NOFOLLOW below then fails and the move stops there.
        if (::mkdirat(to, name.c_str(), 0755) != 0 && errno != EEXIST) {
            ok = false;
            error = errnoText(("cannot create the folder " + name).c_str());
            break;
        }
        const Fd source(::openat(from, name.c_str(), kFlags));
        const Fd target(::openat(to, name.c_str(), kFlags));
        if (!source.ok() || !target.ok()) {
            ok = false;
            error = errnoText(("cannot open the folder " + name).c_str());
            break;
        }
        if (!moveTree(source.get(), target.get(), error)) {
            ok = false;
            break;
        }
    }
    ::closedir(listing);
    return ok;
}

// Numbers the staging folders within this process; together with the process id it keeps
// extractions on different threads apart.
std::atomic<unsigned> stagingCount{0};
constexpr const char* kStagingPrefix = ".unpack-";

}  // namespace

// Writes straight into `folder`: a refused entry does not make the result fail, and files written
// before a failure stay. That is why the notice below depends on the number of files written and
// not on `ok`.
ZipResult extractZip(const std::string& archivePath, const std::string& folder, uint64_t maxEntryBytes,
                     const std::vector<std::string>& kept) {
    ZipLimits limits;
    limits.entryBytes = maxEntryBytes;
    ZipResult result = extractInto(archivePath, folder, limits, kept, false);
    // What it unpacked may stand in front of a resource of the same name.
    if (result.filesWritten > 0) FileUtils::getInstance().writableFolderChanged();
    return result;
}

// Unpacks everything into a staging folder first, so a damaged archive or a refused entry leaves
// the existing files of `folder` untouched. Unlike extractZip, a single refused entry fails the
// whole archive.
ZipResult extractZipWhole(const std::string& archivePath, const std::string& folder, const ZipLimits& limits,
                          const std::vector<std::string>& kept) {
    const std::string root = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // The staging folder lies inside the target folder so that moveTree can rename its files into
    // place. The dot prefix is what removeZipStaging searches for, so both must use the same
    // constant.
    const std::string staging = root + kStagingPrefix + std::to_string(::getpid()) + "-" +
                                std::to_string(stagingCount.fetch_add(1) + 1);
    std::error_code ec;
    // A folder of this name can be left from an earlier process with the same id; its files would
    // otherwise be moved into place along with the new ones.
    std::filesystem::remove_all(staging, ec);
    ZipResult result = extractInto(archivePath, staging, limits, kept, true);
    if (result.ok && !result.refused.empty()) result.error = "entries refused";
    if (result.ok && result.refused.empty()) {
        const Fd from(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const Fd to(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::string error;
        if (!from.ok() || !to.ok())
            error = errnoText("cannot open the folders");
        else
            moveTree(from.get(), to.get(), error);
        if (!error.empty()) {
            LOG_WARN("zip: %s: %s", archivePath.c_str(), error.c_str());
            result.error = error;
        }
    }
    // The error text decides the outcome, whether it was set by the extraction, by refused entries
    // or by the move.
    result.ok = result.error.empty();
    if (!result.ok) result.filesWritten = 0;
    // Runs after success as well, because moveTree leaves the emptied subfolders behind. A failure
    // here is only logged and does not change the result.
    std::filesystem::remove_all(staging, ec);
    if (ec) LOG_WARN("zip: cannot remove the staging folder %s: %s", staging.c_str(), ec.message().c_str());
    if (result.ok && result.filesWritten > 0) FileUtils::getInstance().writableFolderChanged();
    return result;
}

// Goes by the prefix alone, whatever process id follows, so it must not run while an extraction
// into the same folder is under way. It looks only at direct children of `folder`; if the folder
// cannot be listed, the loop has nothing to visit.
void removeZipStaging(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kStagingPrefix, 0) != 0) continue;
        std::error_code removed;
        std::filesystem::remove_all(entry.path(), removed);
        if (removed)
            LOG_WARN("zip: cannot remove %s, left by an unpacking cut short: %s", entry.path().c_str(),
                     removed.message().c_str());
        else
            LOG_INFO("zip: removed %s, left by an unpacking cut short", entry.path().c_str());
    }
}

}  // namespace eng
