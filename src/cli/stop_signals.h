// SIGINT, SIGTERM and SIGHUP stop a render between frames instead of
// ending the process at once: the frames written so far stay, the file being
// written is removed and the process then ends by the same signal.
#pragma once

// Catches the signals; one the process was started with ignored stays
// ignored.
void InstallStopSignals();
// The signal that asked the render to stop, or 0.
int StopSignal();
// Its name ("SIGINT"), for messages.
const char* StopSignalName();
// Ends the process by the signal that stopped it (its parent sees it
// ended by that signal); returns when none did.
void RaiseStopSignal();
