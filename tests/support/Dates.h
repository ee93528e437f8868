#pragma once
#include <cstdint>
#include <ctime>

// UTC seconds at noon of that date: far from either midnight, so a day's rules hold whatever the zone.
inline int64_t noon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return static_cast<int64_t>(timegm(&t));
}
