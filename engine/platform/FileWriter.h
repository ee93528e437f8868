#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/platform/StoreFiles.h"

namespace eng {

// Writes whole files on a thread of its own, so the caller never waits on the disk. Each text
// replaces its file atomically: it goes to `<path>.tmp` beside it and is renamed over the file, so
// after a crash at any instant the file is some whole version. Hand-overs coalesce: a text handed
// over while another is being written replaces any text still waiting, so only the newest is
// written and a file never goes back to an older version. Texts that come in a burst (a bot playing
// in virtual time, coins credited frame by frame) fold the same way: a write waits out a short quiet
// gap after the last one, unless a caller waits for it or the writer stops. A failed write is
// logged once per cause (the next failure for the same reason is not, a success after it is); the
// caller's next text tries again. A folder that has gone is made again before the next text. The thread
// starts with the first text and stops at destruction and around fork(): no writer runs across a fork, and
// each process starts its own when it next writes. When background work runs inline (Background.h) there is
// no thread: each text is written at once.
class FileWriter {
  public:
    // The quiet gap is short enough that a player's move is still in the file at once: moves come
    // at least 0.67 s apart.
    explicit FileWriter(std::chrono::milliseconds quietGap = std::chrono::milliseconds(250))
        : quietGap_(quietGap) {}
    // The disk the texts go to (the system's unless a test or a platform puts another in its place);
    // set it while nothing is waiting.
    void setFiles(StoreFiles* files) { files_ = files ? files : &StoreFiles::system(); }
    // A throwaway folder's texts are written over their files in place (overwriteFile), neither
    // atomic nor synced; applies to the texts handed over from now on.
    void setInPlace(bool inPlace);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    // Writes what is still waiting, then stops the thread.
    ~FileWriter();

    // Hands over the whole new text of `path` and returns at once; the number to wait for. A
    // `durable` text is synced to disk before the rename, and its folder after it.
    uint64_t write(const std::string& path, std::string text, bool durable);
    // Waits until the text numbered `number`, or a newer one, has been written (or has failed).
    void waitFor(uint64_t number);
    // Waits until everything handed over has been written.
    void waitUntilIdle();
    // A text waits for the writer: a newer one would take its place.
    bool hasWaiting();
    // Files written so far.
    uint64_t writes();
    // Why the last text written could not be written: "" when it was (or none was written yet).
    std::string lastFailure();
    // Counts the texts that could not be written; cheap enough to look at every frame.
    uint64_t failures() const { return failures_.load(std::memory_order_relaxed); }

    // Before fork(): writes what waits, stops the thread and holds the hand-over until afterFork(),
    // which both processes call.
    void beforeFork();
    void afterFork();

  private:
    struct Text {
        std::string path;
        std::string text;
        bool durable = false;
        uint64_t number = 0;
        bool inPlace = false;
    };
    void run();
    // Writes the waiting text; `lock` holds mutex_, and is let go of during the write.
    void writeWaiting(std::unique_lock<std::mutex>& lock);
    // Writes one text, making its folder again when it has gone; logs what is new.
    void writeOne(const Text& text);
    // Waits until nothing is waiting or being written; `lock` holds mutex_.
    void waitIdle(std::unique_lock<std::mutex>& lock);
    void stop(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;     // the thread: a text is waiting, a caller waits, or stop
    std::condition_variable written_;  // callers: a text has been written
    std::optional<Text> waiting_;
    bool stopping_ = false;
    bool inPlace_ = false;
    uint64_t handedOver_ = 0;  // number of the newest text handed over
    uint64_t done_ = 0;        // number of the newest text written
    uint64_t wanted_ = 0;      // number of the newest text a caller waits for
    uint64_t writes_ = 0;
    std::string failure_;  // the cause of the last failed write, while the next has not succeeded
    std::atomic<uint64_t> failures_{0};
    StoreFiles* files_ = &StoreFiles::system();
    const std::chrono::milliseconds quietGap_;
    std::chrono::steady_clock::time_point lastWrite_{};  // the end of the last write
    std::thread thread_;
};

}  // namespace eng
