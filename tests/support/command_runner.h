// Runs outside programs (ImageMagick, quorvane-render itself, FFmpeg) for
// the tests. Arguments go to the program as a list, never through a shell,
// so paths need no quoting and cannot be taken for options of a shell.
#pragma once

#include <string>
#include <vector>

struct CCommandResult {
    // The exit status; -1 when the program could not be started or was
    // ended by a signal.
    int status = -1;
    std::string out;
    std::string err; // or why the program could not be started
};

// Runs arguments[0], found on PATH unless it names a path, with the rest as
// its arguments and empty standard input, in folder when one is given, and
// waits for it.
CCommandResult RunCommand(const std::vector<std::string>& arguments,
                          const std::string& folder = std::string());

// True when the program runs and exits with 0 (a tool asked for its
// version: is it installed).
bool CommandSucceeds(const std::vector<std::string>& arguments);

// The pixel (2, 2) of the first picture of a file as ImageMagick reads it:
// red, green, blue and alpha (255 for a file without alpha). Empty when it
// cannot be read.
std::vector<int> JudgedPixel(const std::string& path);
