/*
 * Takes the second number of /proc/self/statm, the resident pages, and scales it: 500 pages of
 * 4096 bytes give 2000 KiB.
 */
#include "engine/platform/Memory.h"

#include <unistd.h>

#include <cstdio>

namespace eng {

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace eng
