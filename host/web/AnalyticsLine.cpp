#include <emscripten.h>

#include "host/AnalyticsLog.h"

namespace host {
namespace {

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(void, toConsole, (const char* line), { console.info("analytics: " + UTF8ToString(line)); });
// clang-format on

}  // namespace

void AnalyticsLog::showLine(const std::string& line) {
    // The line without its newline.
    toConsole(line.substr(0, line.find_last_not_of('\n') + 1).c_str());
}

}  // namespace host
