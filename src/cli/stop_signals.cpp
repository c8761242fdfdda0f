/*
 * Keeps the last stop signal in one flag, which the handler sets and the other functions read.
 * RaiseStopSignal belongs at the end, after the caller's cleanup.
 */
#include "cli/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace {

// volatile sig_atomic_t is the type a handler may write portably; 0 means no signal came.
volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int signal) {
    g_stopSignal = signal;
}

} // namespace

void InstallStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // Reads and writes under way go on; the render looks at the flag
        // between frames.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

int StopSignal() {
    return g_stopSignal;
}

const char* StopSignalName() {
    switch (g_stopSignal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

void RaiseStopSignal() {
    const int signal = g_stopSignal;
    if (signal == 0)
        return;
    // With OnStopSignal still installed, raise would only set the flag again and the process would
    // run on.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
