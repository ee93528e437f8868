/*
 * Filters lines by one process-wide level and prints them to stderr and, when one is set, a file.
 * write passes its arguments to writev, which formats first and takes g_mutex only to print, so
 * lines from different threads do not mix.
 */
#include "engine/platform/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::atomic<LogLevel> g_level{LogLevel::Warn};
std::mutex g_mutex;
FILE* g_file = nullptr;
// Indexed by LogLevel's value, so the order must match that enum.
const char* const kNames[] = {"error", "warn", "info", "debug"};
}  // namespace

void Log::setLevel(LogLevel level) {
    g_level = level;
}
LogLevel Log::level() {
    return g_level;
}

bool Log::parseLevel(const std::string& text, LogLevel& out) {
    for (int i = 0; i < 4; ++i) {
        if (text == kNames[i]) {
            out = static_cast<LogLevel>(i);
            return true;
        }
    }
    return false;
}

void Log::setFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Closed under the lock that writev prints under, so no thread writes to a closed file; if
    // fopen then fails, lines go to stderr only.
    if (g_file) fclose(g_file);
    g_file = path.empty() ? nullptr : fopen(path.c_str(), "a");
}

void Log::write(LogLevel level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writev(level, fmt, args);
    va_end(args);
}

void Log::writev(LogLevel level, const char* fmt, va_list args) {
    if (level > g_level.load()) return;
    char buffer[2048];
    // Longer messages are cut to 2047 bytes.
    vsnprintf(buffer, sizeof buffer, fmt, args);
    std::lock_guard<std::mutex> lock(g_mutex);
    fprintf(stderr, "[%s] %s\n", kNames[static_cast<int>(level)], buffer);
    if (g_file) {
        fprintf(g_file, "[%s] %s\n", kNames[static_cast<int>(level)], buffer);
        fflush(g_file);
    }
}

}  // namespace eng
