/*
 * Sets llvmpipe's thread count through an environment variable, and asks Linux for the cores the
 * process may use and the threads it runs.
 */
#include "foundation/gl/driver_threads.h"

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

bool SetGLDriverThreads(int threads) {
    if (threads < 1 || threads > kMaxGLDriverThreads)
        return false;
    // llvmpipe reads its thread count when it makes a context; 0 draws on
    // the thread that calls GL.
    const std::string value = std::to_string(threads == 1 ? 0 : threads);
    // The final 1 replaces a value inherited from the environment.
    return setenv("LP_NUM_THREADS", value.c_str(), 1) == 0;
}

int GetAvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // A failed query, as when the kernel's CPU mask outgrows cpu_set_t, counts as one core.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

int CountProcessThreads() {
    std::error_code error;
    std::filesystem::directory_iterator it("/proc/self/task", error);
    if (error)
        return 0;
    int count = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return 0;
        ++count;
    }
    return count;
}
