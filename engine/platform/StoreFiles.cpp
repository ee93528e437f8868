#include "engine/platform/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/platform/Log.h"

namespace eng {

namespace {

constexpr int kAsideNames = 100;  // .bad, .bad.1, ... .bad.99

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

DiskError failed(int code, std::string what) {
    return DiskError{code ? code : EIO, std::move(what)};
}

bool fsyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The folder holding `path`, as open(2) takes it.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A new file at `path`, never an old one nor the target of a link planted there.
int createFresh(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Writes and closes `fd`, syncing first when asked; the errno of the first failure, or 0.
int writeAndClose(int fd, std::string_view data, bool sync) {
    int err = 0;
    if (!writeAll(fd, data.data(), data.size()) || (sync && ::fsync(fd) != 0)) err = errno ? errno : EIO;
    if (::close(fd) != 0 && !err) err = errno;
    return err;
}

}  // namespace

std::string DiskError::text() const {
    return what + ": " + std::strerror(code);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

DiskError replaceFile(const std::string& path, std::string_view data, bool durable) {
    const std::string tmp = path + ".tmp";
    int fd = createFresh(tmp);
    if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = createFresh(tmp);  // a crash's leftover
    if (fd < 0) return failed(errno, "cannot write " + tmp);
    if (const int err = writeAndClose(fd, data, durable)) {
        ::unlink(tmp.c_str());
        return failed(err, "cannot save " + path);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failed(err, "cannot save " + path);
    }
    // The rename itself is durable only once the folder entry is synced.
    const std::string folder = folderOf(path);
    if (durable && !fsyncPath(folder, O_RDONLY | O_DIRECTORY))
        LOG_WARN("cannot sync folder %s: %s", folder.c_str(), std::strerror(errno));
    return {};
}

DiskError overwriteFile(const std::string& path, std::string_view data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return failed(errno, "cannot write " + path);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(EINVAL, "cannot write " + path);
    }
    // Cut to the new length after writing, not to nothing before: a file emptied and written again
    // is flushed to the disk at its close.
    int err = 0;
    if (!writeAll(fd, data.data(), data.size()) || ::ftruncate(fd, static_cast<off_t>(data.size())) != 0)
        err = errno ? errno : EIO;
    if (::close(fd) != 0 && !err) err = errno;
    return err ? failed(err, "cannot save " + path) : DiskError{};
}

ReadOutcome readRegularFile(const std::string& path, size_t most, std::string& text, std::string& problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        problem = errno == ELOOP ? std::string("is a link, which is not followed")
                                 : std::string("cannot be opened: ") + std::strerror(errno);
        return ReadOutcome::Refused;
    }
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || static_cast<unsigned long long>(st.st_size) > most) {
        problem = regular ? "is larger than " + std::to_string(most) + " bytes" : "is not a regular file";
        ::close(fd);
        return ReadOutcome::Refused;
    }
    text.clear();
    text.reserve(static_cast<size_t>(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return ReadOutcome::Refused;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > most) {  // it grew while being read
            problem = "is larger than " + std::to_string(most) + " bytes";
            ::close(fd);
            return ReadOutcome::Refused;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadOutcome::Read;
}

int openForAppend(const std::string& path) {
    // Non-blocking, so that a FIFO planted at the name cannot stall the game; it is refused below.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

StoreFiles& StoreFiles::system() {
    static StoreFiles disk;
    return disk;
}

ReadOutcome StoreFiles::read(const std::string& path, size_t most, std::string& text, std::string& problem) {
    return readRegularFile(path, most, text, problem);
}

DiskError StoreFiles::replace(const std::string& path, std::string_view data, bool durable) {
    return replaceFile(path, data, durable);
}

DiskError StoreFiles::overwrite(const std::string& path, std::string_view data) {
    return overwriteFile(path, data);
}

bool StoreFiles::exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

DiskError StoreFiles::makeFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return failed(ec.value(), "cannot create folder " + folder);
    return {};
}

std::string StoreFiles::keepAside(const std::string& path, Aside how, size_t most, std::string& why) {
    std::string text;
    if (how == Aside::Copy) {
        // Nothing on disk yet leaves `why` empty.
        if (read(path, most, text, why) != ReadOutcome::Read) return "";
    }
    for (int n = 0; n < kAsideNames; ++n) {
        const std::string aside = path + ".bad" + (n ? "." + std::to_string(n) : "");
        if (how == Aside::Move) {
            if (renameNoReplace(path, aside) == 0) return aside;
            if (errno == EINVAL) {  // a file system without the no-replace rename: look first
                if (exists(aside)) continue;
                if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
            }
        } else {
            const int fd = createFresh(aside);
            if (fd >= 0) {
                if (const int err = writeAndClose(fd, text, true)) {
                    ::unlink(aside.c_str());
                    why = std::strerror(err);
                    return "";
                }
                return aside;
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

}  // namespace eng
