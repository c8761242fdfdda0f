/*
 * Keeps a list of path strings behind one mutex and tells whether a given path leads to a listed
 * file. Paths are stored as spelled, while lookups compare what stat reports.
 */
#include "foundation/io/input_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_lock;
std::vector<std::string> g_inputs;

} // namespace

void NoteProjectInputFile(const std::string& path) {
    if (path.empty())
        return;
    const std::lock_guard<std::mutex> lock(g_lock);
    // Only the exact spelling is compared, so two names of one file can both be listed.
    if (std::find(g_inputs.begin(), g_inputs.end(), path) == g_inputs.end())
        g_inputs.push_back(path);
}

void ForgetProjectInputFiles() {
    const std::lock_guard<std::mutex> lock(g_lock);
    g_inputs.clear();
}

std::vector<std::string> GetProjectInputFiles() {
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_inputs;
}

void SetProjectInputFiles(std::vector<std::string> paths) {
    const std::lock_guard<std::mutex> lock(g_lock);
    g_inputs = std::move(paths);
}

bool IsSameFile(const std::string& path, const std::string& other) {
    // stat follows links: a link to the file is the file.
    struct stat a {};
    struct stat b {};
    if (path.empty() || other.empty() || stat(path.c_str(), &a) != 0 ||
        stat(other.c_str(), &b) != 0)
        return false;
    // Inode numbers are unique only within one file system, so the device must match too.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FindProjectInputFile(const std::string& path) {
    // Works on a copy, so the lock is not held during the stat calls, which can be slow.
    const std::vector<std::string> inputs = GetProjectInputFiles();
    for (const std::string& input : inputs)
        if (IsSameFile(path, input))
            return input;
    return {};
}

std::string ProjectInputRefusal(const std::string& path, const std::string& input) {
    if (path == input)
        return path + ": the project reads this file; writing over it would lose it. Choose "
                      "another name.";
    return path + ": this is " + input +
           ", which the project reads; writing over it would lose it. Choose another name.";
}
