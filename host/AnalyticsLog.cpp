#include "host/AnalyticsLog.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/Log.h"
#include "engine/platform/StoreFiles.h"

namespace host {
namespace {

// The writer adds the quotes and escapes quotes, backslashes and control characters, so a line
// break in a name cannot split the line.
std::string quoted(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return buffer.GetString();
}

}  // namespace

std::string AnalyticsLog::formatLine(int64_t utcSeconds, const std::vector<std::string>& nameAndPairs) {
    std::string line = "{\"t\": " + std::to_string(utcSeconds) + ", \"event\": ";
    line += quoted(nameAndPairs.empty() ? std::string() : nameAndPairs[0]);
    line += ", \"params\": [";
    // Keys sit at odd positions, after the name: {"start", "level", "3", "x"} gives [["level",
    // "3"], ["x", ""]].
    for (size_t i = 1; i < nameAndPairs.size(); i += 2) {
        if (i > 1) line += ", ";
        const std::string value = i + 1 < nameAndPairs.size() ? nameAndPairs[i + 1] : std::string();
        line += "[" + quoted(nameAndPairs[i]) + ", " + quoted(value) + "]";
    }
    line += "]}\n";
    return line;
}

void AnalyticsLog::append(int64_t utcSeconds, const std::vector<std::string>& nameAndPairs) const {
    const std::string line = formatLine(utcSeconds, nameAndPairs);
    showLine(line);
    // One write of the whole line in append mode, so lines never interleave or split; never
    // through a link or into anything but a file at the name.
    const int fd = eng::openForAppend(path_);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && !eng::writeAll(fd, line.data(), line.size())) error = errno ? errno : EIO;
    if (fd >= 0 && ::close(fd) != 0 && !error) error = errno;
    // A full or read-only disk fails every event the same way: the log says it once.
    if (error && error != lastError_)
        LOG_ERROR("analytics: cannot append to %s: %s", path_.c_str(),
                  error == ELOOP ? "a link is in the way" : std::strerror(error));
    else if (!error && lastError_)
        LOG_WARN("analytics: %s written again", path_.c_str());
    lastError_ = error;
}

}  // namespace host
