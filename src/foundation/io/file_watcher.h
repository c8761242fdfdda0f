// The file watcher: tells a receiver when a file it registered changes on
// disk, so pictures read from image files can be refreshed while the
// program runs.
//
// One process-wide worker thread at the lowest priority waits on inotify,
// one watch per directory however many of its files are registered. When a
// directory reports a change, each registered file of it whose last-write
// time differs from the one stored is announced once, and the new time is
// stored. A registered directory path (ending in '/') is announced on every
// change in it.
//
// Delivery: OnFileWatchNotify runs on the watcher's thread, outside the
// watcher's lock, with the path by value. A receiver that lives on a UI
// thread must hand the path over to that thread itself (a queued call or a
// posted event) and return at once; it must not call StopFileWatcher. The
// watcher holds receivers weakly: a receiver destroyed while registered is
// skipped, never called.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IFileWatchReceiver {
public:
    virtual ~IFileWatchReceiver() = default;
    // "FileWatchNotify": the registered file (as it was registered) changed.
    virtual void OnFileWatchNotify(std::string path) = 0;
};

// Until this is called nothing is registered (and the image cache stores
// nothing). It cannot be undone.
void EnableFileWatcher();
bool IsFileWatcherEnabled();

// Registers the path for the receiver and starts the thread when needed.
// Returns the watch id, or 0 when nothing was registered: the watcher is
// disabled, the path was registered before (byte for byte, even if the
// watcher stopped since), the file's time cannot be read, or the receiver
// is gone.
int RegisterFileWatch(const std::string& path, std::weak_ptr<IFileWatchReceiver> receiver);

// Starts the thread when it does not run.
void StartFileWatcher();
// Stops the thread and drops every watch; registered paths stay refused.
// Returns once the thread has ended, so no receiver is called afterwards.
void StopFileWatcher();

// The receiver that stands for the application's main window: the image
// cache registers the files it serves again for it.
void SetMainFileWatchReceiver(std::weak_ptr<IFileWatchReceiver> receiver);
std::weak_ptr<IFileWatchReceiver> GetMainFileWatchReceiver();

// The file's last-write time in nanoseconds since the epoch; false when
// its status cannot be read.
bool GetLastWriteTime(const std::string& path, uint64_t& time);
// The directory part of the path up to and including its last '/' ("" when
// there is none).
std::string GetDirectoryOfPath(const std::string& path);
// True when the path ends with '/'.
bool IsDirectoryPath(const std::string& path);
