/*
 * Takes an exclusive flock without waiting and ties it to an open descriptor, which the returned
 * FileLock owns and closes when destroyed.
 */
#include "engine/platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

std::unique_ptr<FileLock> FileLock::tryLock(const std::string& path, Outcome& outcome, std::string& why) {
    // Never through a link planted at the name, nor stalled by a FIFO there.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        outcome = Outcome::Failed;
        why = std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno; both the Busy test and the message need
        // the error flock gave.
        const int error = errno;
        ::close(fd);
        outcome = error == EWOULDBLOCK ? Outcome::Busy : Outcome::Failed;
        why = std::strerror(error);
        return nullptr;
    }
    outcome = Outcome::Held;
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

}  // namespace eng
