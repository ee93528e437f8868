#include "host/AnalyticsLog.h"

namespace host {

// A desktop player's analytics are the file alone: the terminal's log stays the game's own.
void AnalyticsLog::showLine(const std::string&) {}

}  // namespace host
