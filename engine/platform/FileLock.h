#pragma once
#include <memory>
#include <string>

namespace eng {

// An advisory lock on a file (created when missing), held for as long as the object lives. The
// system lets go of it when the process ends, however it ends, so a crashed run holds nothing.
class FileLock {
  public:
    enum class Outcome { Held, Busy, Failed };
    // The lock, or null with the outcome (Busy: another process holds it) and, on failure, why.
    static std::unique_ptr<FileLock> tryLock(const std::string& path, Outcome& outcome, std::string& why);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace eng
