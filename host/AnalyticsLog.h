#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The desktop's analytics sink: one JSON line per event appended to a file,
// {"t": <UTC seconds>, "event": "<name>", "params": [["key", "value"], ...]}, pairs in sent order.
class AnalyticsLog {
  public:
    explicit AnalyticsLog(std::string path) : path_(std::move(path)) {}
    // nameAndPairs: the event name, then keys and values; a key left without a value gets "".
    void append(int64_t utcSeconds, const std::vector<std::string>& nameAndPairs) const;
    static std::string formatLine(int64_t utcSeconds, const std::vector<std::string>& nameAndPairs);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace host
