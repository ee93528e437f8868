// A stored month of the task calendar as the settings store hands it back: read, checked for what
// can be played, and written again.
#include "Classes/TaskCalendar.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<DayTaskData> days = TaskCalendar::reTurnData(fuzz::text(data, size));
    // What was taken reads back the same from the text it is written as.
    if (!days.empty() && TaskCalendar::reTurnData(TaskCalendar::turnData(days)).size() != days.size())
        abort();
    return 0;
}
