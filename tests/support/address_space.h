// Caps on the address space, for tests that run a child process short of
// memory.
#pragma once

#include "sanitizers.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>

// The address space the process holds now, in bytes (0 without
// /proc/self/statm).
inline size_t AddressSpaceNow() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

// The sanitizers reserve address space of their own as they go, so a cap
// only means something in a build without them: tests that cap it are not
// built with a sanitizer at all.
#if QUORVANE_ADDRESS_SANITIZER || QUORVANE_THREAD_SANITIZER
#define QUORVANE_ADDRESS_SPACE_CAPS_HOLD 0
#else
#define QUORVANE_ADDRESS_SPACE_CAPS_HOLD 1
#endif
