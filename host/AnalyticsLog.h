#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The desktop's analytics sink: one JSON line per event appended to a file,
// {"t": <UTC seconds>, "event": "<name>", "params": [["key", "value"], ...]}, pairs in sent order.
// A line that cannot be appended is logged once per cause, not once per event. In the browser each
// line also goes to the page's console, where a developer looks first.
class AnalyticsLog {
  public:
    explicit AnalyticsLog(std::string path) : path_(std::move(path)) {}
    // nameAndPairs: the event name, then keys and values; a key left without a value gets "".
    void append(int64_t utcSeconds, const std::vector<std::string>& nameAndPairs) const;
    static std::string formatLine(int64_t utcSeconds, const std::vector<std::string>& nameAndPairs);
    const std::string& path() const { return path_; }

  private:
    // The platform's other place for a line: the page's console (web/), none on the desktop (posix/).
    static void showLine(const std::string& line);

    std::string path_;
    mutable int lastError_ = 0;  // the errno of the last append that failed; 0 after one that worked
};

}  // namespace host
