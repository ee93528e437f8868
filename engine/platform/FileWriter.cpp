#include "engine/platform/FileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/Background.h"
#include "engine/platform/Log.h"

namespace eng {

namespace {

bool fsyncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The folder holding `path`, as open(2) takes it.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A crash at any instant leaves either the old file or the new one: the new content goes to a
// temp file in the same folder and replaces the old by rename(2).
void writeWholeFile(const std::string& path, const std::string& text, bool durable) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        LOG_ERROR("cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        return;
    }
    bool ok = writeAll(fd, text.data(), text.size()) && (!durable || ::fsync(fd) == 0);
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        LOG_ERROR("cannot save %s: %s", path.c_str(), std::strerror(err));
        ::unlink(tmp.c_str());
        return;
    }
    // The rename itself is durable only once the folder entry is synced.
    const std::string folder = folderOf(path);
    if (durable && !fsyncPath(folder, O_RDONLY | O_DIRECTORY))
        LOG_WARN("cannot sync folder %s: %s", folder.c_str(), std::strerror(errno));
}

}  // namespace

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

FileWriter::~FileWriter() {
    std::unique_lock<std::mutex> lock(mutex_);
    stop(lock);
}

uint64_t FileWriter::write(const std::string& path, std::string text, bool durable) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Only a text of the same file may take a waiting text's place.
    if (waiting_ && waiting_->path != path) waitIdle(lock);
    // A durable text replaced by a newer one passes its sync on.
    durable = durable || (waiting_ && waiting_->durable);
    waiting_ = Text{path, std::move(text), durable, ++handedOver_};
    if (background::isInline()) {
        writeWaiting(lock);
        return handedOver_;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
    return handedOver_;
}

void FileWriter::waitFor(uint64_t number) {
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_ = std::max(wanted_, number);
    wake_.notify_one();
    written_.wait(lock, [&] { return done_ >= number; });
}

void FileWriter::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    waitIdle(lock);
}

void FileWriter::waitIdle(std::unique_lock<std::mutex>& lock) {
    wanted_ = handedOver_;
    wake_.notify_one();
    written_.wait(lock, [this] { return done_ == handedOver_; });
}

bool FileWriter::hasWaiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.has_value();
}

uint64_t FileWriter::writes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

void FileWriter::stop(std::unique_lock<std::mutex>& lock) {
    stopping_ = true;
    wake_.notify_one();
    std::thread thread = std::move(thread_);
    lock.unlock();
    if (thread.joinable()) thread.join();
    lock.lock();
    stopping_ = false;
}

void FileWriter::beforeFork() {
    std::unique_lock<std::mutex> lock(mutex_);
    stop(lock);
    lock.release();  // held across the fork, so no text can start a thread meanwhile
}

void FileWriter::afterFork() {
    mutex_.unlock();
}

void FileWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) return;  // stopping, and everything is written
        // Whatever is handed over during the gap takes the waiting text's place.
        wake_.wait_until(lock, lastWrite_ + quietGap_, [this] { return stopping_ || wanted_ > done_; });
        writeWaiting(lock);
    }
}

void FileWriter::writeWaiting(std::unique_lock<std::mutex>& lock) {
    Text next = std::move(*waiting_);
    waiting_.reset();
    lock.unlock();
    writeWholeFile(next.path, next.text, next.durable);
    lock.lock();
    lastWrite_ = std::chrono::steady_clock::now();
    ++writes_;
    done_ = next.number;
    written_.notify_all();
}

}  // namespace eng
