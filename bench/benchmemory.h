// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Resident memory of this process in MB, read from /proc/self/status: "VmRSS:" now, "VmHWM:"
// the peak so far. -1 when it cannot be read.
inline long statusMb(const char *field) {
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, length) == 0)
            kb = std::atol(line + length);
    }
    std::fclose(f);
    return kb < 0 ? -1 : kb / 1024;
}

inline long peakRssMb() {
    return statusMb("VmHWM:");
}
inline long currentRssMb() {
    return statusMb("VmRSS:");
}
