#pragma once
#include "Classes/OneTaskData.h"

// One entry of a calendar month, in day order.
struct DayTaskData {
    OneTaskData tasks;
};
