#include "engine/platform/FileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/platform/Background.h"
#include "engine/platform/Log.h"
#include "engine/platform/StoreSync.h"

namespace eng {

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
    waiting_ = Text{path, std::move(text), durable, ++handedOver_, inPlace_};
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

std::string FileWriter::lastFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void FileWriter::setInPlace(bool inPlace) {
    std::lock_guard<std::mutex> lock(mutex_);
    inPlace_ = inPlace;
}

void FileWriter::writeOne(const Text& next) {
    auto put = [&] {
        return next.inPlace ? files_->overwrite(next.path, next.text)
                            : files_->replace(next.path, next.text, next.durable);
    };
    DiskError error = put();
    const std::string folder = next.path.substr(0, next.path.rfind('/') + 1);
    if (error.code == ENOENT && !folder.empty() && !files_->exists(folder)) {
        // Someone took the folder away while the game runs: it is made again, and the text goes on.
        if (const DiskError made = files_->makeFolder(folder)) {
            error = made;
        } else {
            LOG_WARN("the folder %s was gone; made again", folder.c_str());
            error = put();
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error) {
        if (!failure_.empty()) LOG_WARN("%s written again", next.path.c_str());
        failure_.clear();
        return;
    }
    failures_.fetch_add(1, std::memory_order_relaxed);
    // A full or read-only disk fails every write the same way: the log says it once.
    const std::string cause = std::strerror(error.code);
    if (cause != failure_) LOG_ERROR("%s", error.text().c_str());
    failure_ = cause;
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
    writeOne(next);
    storesync::fileWritten();
    lock.lock();
    lastWrite_ = std::chrono::steady_clock::now();
    ++writes_;
    done_ = next.number;
    written_.notify_all();
}

}  // namespace eng
