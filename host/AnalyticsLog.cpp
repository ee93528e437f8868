/*
 * Formats an event as one line of JSON and appends it to the log file, which is opened and closed
 * for each event.
 */
#include "host/AnalyticsLog.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

#include "engine/platform/Log.h"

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
    // One write of the whole line in append mode, so lines never interleave or split.
    FILE* file = std::fopen(path_.c_str(), "ab");
    bool written = file && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // Buffered bytes may reach the disk only on closing, so a failed fclose counts as a failed
    // write.
    if (file && std::fclose(file) != 0) written = false;
    if (!written) LOG_ERROR("analytics: cannot append to %s", path_.c_str());
}

}  // namespace host
