#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/platform/StoreFiles.h"

// The real disk behind the store's file interface, with faults put in on demand: every whole-file
// write fails with `failWith` (ENOSPC, EROFS) while it is set, or waits while `hold` is set.
class FakeDisk : public eng::StoreFiles {
  public:
    std::atomic<int> failWith{0};
    std::atomic<int> attempts{0};
    std::atomic<int> durableAttempts{0};

    eng::DiskError replace(const std::string& path, std::string_view data, bool durable) override {
        ++attempts;
        if (durable) ++durableAttempts;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (held_) {
                heldText_ = std::string(data);
                waiting_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !held_; });
                waiting_ = false;
            }
        }
        if (const int code = failWith.load()) return {code, "cannot write " + path + ".tmp"};
        return eng::StoreFiles::replace(path, data, durable);
    }

    void hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    // Waits until a write is held; the text it holds.
    std::string waitForHeldWrite() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_; });
        return heldText_;
    }
    void letGo() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool waiting_ = false;
    std::string heldText_;
};
