#pragma once
#include <cstdint>
#include <ctime>

// UTC seconds at that moment.
inline int64_t utc(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

// UTC seconds at noon of that date: far from either midnight, so a day's rules hold whatever the zone.
inline int64_t noon(int year, int month, int day) {
    return utc(year, month, day);
}
