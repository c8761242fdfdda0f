// A file-watch receiver that records what it is told, for the tests.
#pragma once

#include "foundation/io/file_watcher.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class CRecordingReceiver : public IFileWatchReceiver {
public:
    void OnFileWatchNotify(std::string path) override {
        std::lock_guard guard(m_lock);
        m_paths.push_back(std::move(path));
        m_changed.notify_all();
    }
    // Waits until the path has been announced count times in all (five
    // seconds at most); true when it has.
    bool WaitFor(const std::string& path, size_t count = 1) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
            return size_t(std::count(m_paths.begin(), m_paths.end(), path)) >= count;
        });
    }
    std::vector<std::string> Paths() {
        std::lock_guard guard(m_lock);
        return m_paths;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_paths;
};
