/*
 * Turns inotify events into notifications for registered files. Registering stores a file's
 * last-write time, adds a watch for its directory if that is new, and starts the worker thread.
 * The worker sleeps in poll, marks the directories that events concern, compares the stored times
 * of their files under the lock, and then calls the receivers with the lock released. An eventfd
 * interrupts the sleep when the thread must stop or pick up a new inotify descriptor. Nothing
 * registers until the watcher is enabled.
 */
#include "foundation/io/file_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct FileWatchRecord {
    std::string path;
    uint64_t lastWriteTime = 0; // 0 for a directory path
    std::weak_ptr<IFileWatchReceiver> receiver;
};

// Events that change a file's last-write time or its presence. Plain writes
// (IN_MODIFY) are left out: a save reports once, when the file is closed.
constexpr uint32_t kDirectoryEvents =
    IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

class CFileWatcher {
public:
    CFileWatcher() { m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    ~CFileWatcher() {
        Stop();
        if (m_wakeFd >= 0)
            close(m_wakeFd);
    }

    void Enable() { m_enabled = true; }
    bool IsEnabled() const { return m_enabled; }
    int Register(const std::string& path, std::weak_ptr<IFileWatchReceiver> receiver);
    void Start();
    void Stop();
    void SetMainReceiver(std::weak_ptr<IFileWatchReceiver> receiver) {
        std::lock_guard guard(m_lock);
        m_mainReceiver = std::move(receiver);
    }
    std::weak_ptr<IFileWatchReceiver> MainReceiver() {
        std::lock_guard guard(m_lock);
        return m_mainReceiver;
    }

private:
    using Delivery = std::pair<std::weak_ptr<IFileWatchReceiver>, std::string>;

    void StartLocked();
    void Wake() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wakeFd, &one, sizeof one);
    }
    void ThreadProc();
    // Reads the pending inotify events; the indices of the directories they
    // concern are set in changed.
    void CollectChanges(std::vector<bool>& changed);
    void CheckDirectory(size_t index, std::vector<Delivery>& due);

    std::mutex m_lock;
    // Atomic because IsEnabled reads it without the lock.
    std::atomic<bool> m_enabled{false};
    bool m_stop = false;
    // Set when the thread is created and cleared by the thread itself on its way out, so it stays
    // true while Stop is still joining.
    bool m_running = false;
    int m_wakeFd = -1;
    // Opened by Register for the first new directory and closed by the worker when it stops, which
    // also releases its watches.
    int m_inotifyFd = -1;
    std::thread m_thread;
    int m_nextId = 1;
    std::unordered_map<int, FileWatchRecord> m_watches;
    // Not cleared when the thread stops, which is why a path is accepted only once.
    std::vector<std::string> m_registeredPaths;
    // Parallel to m_handles: the same index means the same directory, so both must grow and be
    // cleared together.
    std::vector<std::string> m_directories;
    std::vector<int> m_handles; // inotify watch per directory, -1 when none
    std::weak_ptr<IFileWatchReceiver> m_mainReceiver;
};

// Built on first use and destroyed at program exit, where the destructor joins a thread that still
// runs.
CFileWatcher& Watcher() {
    static CFileWatcher watcher;
    return watcher;
}

int CFileWatcher::Register(const std::string& path, std::weak_ptr<IFileWatchReceiver> receiver) {
    std::lock_guard guard(m_lock);
    if (!m_enabled || receiver.expired())
        return 0;
    if (std::find(m_registeredPaths.begin(), m_registeredPaths.end(), path) !=
        m_registeredPaths.end())
        return 0;
    const std::string directory = GetDirectoryOfPath(path);
    uint64_t time = 0;
    // A file must be readable now, since its present time is the baseline for later comparisons. A
    // directory path skips this and keeps time 0.
    if (!IsDirectoryPath(path) && !GetLastWriteTime(path, time))
        return 0;
    // Ids start at 1, which leaves 0 free to mean that nothing was registered.
    const int id = m_nextId++;
    m_watches[id] = FileWatchRecord{path, time, std::move(receiver)};
    m_registeredPaths.push_back(path);
    if (std::find(m_directories.begin(), m_directories.end(), directory) == m_directories.end()) {
        if (m_inotifyFd < 0)
            m_inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // A directory that cannot be watched (watch limit, permissions) is
        // kept in the list, so it is not tried again; its files are simply
        // never announced.
        const int handle =
            m_inotifyFd < 0
                ? -1
                : inotify_add_watch(m_inotifyFd, directory.empty() ? "." : directory.c_str(),
                                    kDirectoryEvents);
        m_directories.push_back(directory);
        m_handles.push_back(handle);
        // The thread rebuilds its wait list (the inotify descriptor may be new).
        Wake();
    }
    StartLocked();
    return id;
}

void CFileWatcher::Start() {
    std::lock_guard guard(m_lock);
    StartLocked();
}

void CFileWatcher::StartLocked() {
    // Between Stop taking the thread object and the thread's end, m_thread is no longer joinable;
    // m_running then keeps a second worker from starting.
    if (m_running || m_thread.joinable() || m_wakeFd < 0)
        return;
    m_stop = false;
    // A new worker begins with its own descriptor at -1 and copies m_inotifyFd only after a wake,
    // so one must be pending for its first poll.
    Wake();
    m_running = true;
    m_thread = std::thread(&CFileWatcher::ThreadProc, this);
}

void CFileWatcher::Stop() {
    std::thread thread;
    {
        std::lock_guard guard(m_lock);
        if (!m_thread.joinable())
            return;
        m_stop = true;
        Wake();
        // Moved out so that the join happens without the lock: the worker needs that lock to see
        // m_stop, and joining while holding it would deadlock.
        thread = std::move(m_thread);
    }
    thread.join();
}

void CFileWatcher::CollectChanges(std::vector<bool>& changed) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_inotifyFd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Tested before the handles are compared, because an overflow event carries the
            // descriptor -1, which would match just the directories without a watch.
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: look at every directory.
                std::fill(changed.begin(), changed.end(), true);
                continue;
            }
            // The search goes on after a match: inotify returns the same descriptor for two
            // spellings of one directory, such as "img/" and "./img/".
            for (size_t i = 0; i < m_handles.size(); ++i) {
                if (m_handles[i] != event->wd)
                    continue;
                changed[i] = true;
                if (event->mask & IN_IGNORED)
                    m_handles[i] = -1; // the directory itself went away
            }
        }
    }
}

void CFileWatcher::CheckDirectory(size_t index, std::vector<Delivery>& due) {
    const std::string& directory = m_directories[index];
    for (auto& [id, record] : m_watches) {
        // Only files directly in the directory match: "img/sub/a.png" belongs to "img/sub/", not
        // to "img/".
        if (GetDirectoryOfPath(record.path) != directory)
            continue;
        if (IsDirectoryPath(record.path)) {
            due.emplace_back(record.receiver, record.path);
            record.lastWriteTime = 0;
            continue;
        }
        uint64_t time = 0;
        // A missing file is passed over with its old time kept, so it is announced if it returns
        // with another one. Any difference counts, so a file replaced by an older copy is
        // announced too.
        if (!GetLastWriteTime(record.path, time) || time == record.lastWriteTime)
            continue;
        due.emplace_back(record.receiver, record.path);
        record.lastWriteTime = time;
    }
}

void CFileWatcher::ThreadProc() {
    // The lowest priority a thread can give itself: nice 19.
    setpriority(PRIO_PROCESS, gettid(), 19);
    int inotifyFd = -1;
    for (;;) {
        pollfd waits[2] = {{m_wakeFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
        // The inotify entry is left out until there is a descriptor. With no timeout, the thread
        // uses no processor time while nothing happens.
        const int ready = poll(waits, inotifyFd >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR)
            usleep(100000); // never spin on a failing wait
        std::vector<Delivery> due;
        {
            std::lock_guard guard(m_lock);
            // Checked before events are read, so changes still pending at a stop are not
            // delivered. The wake count stays unread, which costs the next worker no more than an
            // early return from poll.
            if (m_stop) {
                if (m_inotifyFd >= 0)
                    close(m_inotifyFd);
                m_inotifyFd = -1;
                m_watches.clear();
                m_directories.clear();
                m_handles.clear();
                m_running = false;
                return;
            }
            if (waits[0].revents & POLLIN) {
                uint64_t count = 0;
                // One read resets the counter, so several wakes before it collapse into one: three
                // calls to Wake read as 3 and leave 0.
                [[maybe_unused]] const ssize_t n = read(m_wakeFd, &count, sizeof count);
                inotifyFd = m_inotifyFd;
            }
            // A descriptor picked up just above was not in this poll, so its revents is still 0;
            // its queued events make the next poll return at once.
            if (inotifyFd >= 0 && (waits[1].revents & POLLIN)) {
                std::vector<bool> changed(m_directories.size(), false);
                CollectChanges(changed);
                for (size_t i = 0; i < changed.size(); ++i)
                    if (changed[i])
                        CheckDirectory(i, due);
            }
        }
        // Receivers are called outside the lock, so they may register files.
        for (auto& [receiver, path] : due)
            if (auto target = receiver.lock())
                target->OnFileWatchNotify(std::move(path));
    }
}

} // namespace

void EnableFileWatcher() {
    Watcher().Enable();
}
bool IsFileWatcherEnabled() {
    return Watcher().IsEnabled();
}

int RegisterFileWatch(const std::string& path, std::weak_ptr<IFileWatchReceiver> receiver) {
    return Watcher().Register(path, std::move(receiver));
}

void StartFileWatcher() {
    Watcher().Start();
}
void StopFileWatcher() {
    Watcher().Stop();
}

void SetMainFileWatchReceiver(std::weak_ptr<IFileWatchReceiver> receiver) {
    Watcher().SetMainReceiver(std::move(receiver));
}
std::weak_ptr<IFileWatchReceiver> GetMainFileWatchReceiver() {
    return Watcher().MainReceiver();
}

bool GetLastWriteTime(const std::string& path, uint64_t& time) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005 and two saves
    // within one second can still differ.
    time = uint64_t(st.st_mtim.tv_sec) * 1000000000u + uint64_t(st.st_mtim.tv_nsec);
    return true;
}

std::string GetDirectoryOfPath(const std::string& path) {
    // "img/a.png" gives "img/", and "a.png" gives an empty string, for which Register watches ".".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsDirectoryPath(const std::string& path) {
    return !path.empty() && path.back() == '/';
}
