// What applying key tracks at a frame does.
#pragma once

enum class KeyMode {
    Evaluate, // the tracks' values at the frame go into their targets
    Record,   // the targets' values are stored as keys at the frame
};
