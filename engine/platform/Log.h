#pragma once
#include <cstdarg>
#include <string>

namespace eng {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

// Process log: stderr always, plus an optional file. Thread-safe.
class Log {
  public:
    static void setLevel(LogLevel level);
    static LogLevel level();
    static bool parseLevel(const std::string& text, LogLevel& out);
    // Also append every line to this file ("" stops it).
    static void setFile(const std::string& path);

    static void write(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void writev(LogLevel level, const char* fmt, va_list args);
};

}  // namespace eng

#define LOG_ERROR(...) ::eng::Log::write(::eng::LogLevel::Error, __VA_ARGS__)
#define LOG_WARN(...) ::eng::Log::write(::eng::LogLevel::Warn, __VA_ARGS__)
#define LOG_INFO(...) ::eng::Log::write(::eng::LogLevel::Info, __VA_ARGS__)
#define LOG_DEBUG(...) ::eng::Log::write(::eng::LogLevel::Debug, __VA_ARGS__)
