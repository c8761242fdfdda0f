/*
 * Passes frames to a pool of encoding threads through a queue guarded by one mutex. A worker
 * encodes its job without the lock, returns the pixel buffer to the spares and signals completion,
 * which is what Add, Finish and the destructor wait for. The first failure is kept, and jobs taken
 * after it pass through unwritten.
 */
#include "foundation/imagefile/frame_file_writer.h"

#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pixels queued at once, beyond a single frame: frames of 256 MiB and more
// (8192 x 8192) are written one at a time while the next is drawn, those of
// 1 GiB while nothing is drawn.
constexpr size_t kMaxPendingBytes = size_t(512) << 20;

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

} // namespace

// One job more than there are threads may be pending, so with 4 threads a fifth frame can wait
// while four are encoded. The threads start in the body, once the members they use are
// initialised.
CFrameFileWriter::CFrameFileWriter(int threads, int quality)
    : m_quality(quality), m_maxPending(size_t(std::max(threads, 1)) + 1) {
    for (int i = 0; i < std::max(threads, 1); ++i)
        m_threads.emplace_back([this] { Work(); });
}

// Draining before m_stopping is set lets the queued jobs finish; the workers then find the queue
// empty and return, so the joins end.
CFrameFileWriter::~CFrameFileWriter() {
    {
        std::unique_lock lock(m_mutex);
        Drain(lock);
        m_stopping = true;
    }
    m_jobReady.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

// Expects the lock held; the wait releases it so that workers can report. With nothing pending a
// frame of any size is admitted, since one beyond kMaxPendingBytes would otherwise wait forever.
// Two frames of 256 MiB fit exactly; a third waits.
bool CFrameFileWriter::WaitForRoom(std::unique_lock<std::mutex>& lock, size_t bytes) {
    const auto start = std::chrono::steady_clock::now();
    m_jobDone.wait(lock, [this, bytes] {
        return m_failed || m_pending == 0 ||
               (m_pending < m_maxPending && m_pendingBytes + bytes <= kMaxPendingBytes);
    });
    m_waitSeconds += SecondsSince(start);
    return !m_failed;
}

// Called with the lock held. An empty result still carries the rect, so HasPixels tells whether a
// buffer came with it.
CArgbImage CFrameFileWriter::TakeSpare(const RECT& rect) {
    // Buffers of other sizes are not used again.
    std::erase_if(m_spare, [&rect](const CArgbImage& image) { return image.rect != rect; });
    CArgbImage spare;
    if (!m_spare.empty()) {
        spare = std::move(m_spare.back());
        m_spare.pop_back();
    }
    spare.rect = rect;
    return spare;
}

void CFrameFileWriter::Queue(std::unique_lock<std::mutex>& lock, const std::string& path,
                             CArgbImage&& frame) {
    CJob job;
    job.path = path;
    job.frame = std::move(frame);
    const std::string folder = FolderOf(path);
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
        m_folders.push_back(folder);
    m_pendingBytes += job.frame.PixelCount() * sizeof(uint32_t);
    m_queue.push_back(std::move(job));
    ++m_pending;
    // The lock is let go around the notify so that the woken worker can take it at once; callers
    // rely on holding it again on return.
    lock.unlock();
    m_jobReady.notify_one();
    lock.lock();
}

bool CFrameFileWriter::Add(const std::string& path, const uint32_t* pixels, int width, int height) {
    const RECT rect{0, 0, std::max(width, 0), std::max(height, 0)};
    CArgbImage copy;
    std::unique_lock lock(m_mutex);
    if (!WaitForRoom(lock, size_t(rect.right) * size_t(rect.bottom) * sizeof(uint32_t)))
        return false;
    copy = TakeSpare(rect);
    try {
        if (!copy.HasPixels())
            copy.Allocate(rect);
    } catch (const std::bad_alloc&) {
        m_failed = true;
        m_error = path + ": not enough memory to hold the frame for writing";
        return false;
    }
    // The copy is complete before Add returns, so the caller may reuse its own pixels.
    std::copy(pixels, pixels + copy.PixelCount(), copy.Pixels());
    Queue(lock, path, std::move(copy));
    return true;
}

bool CFrameFileWriter::Add(const std::string& path, CArgbImage& frame) {
    const RECT rect = frame.rect;
    std::unique_lock lock(m_mutex);
    if (m_failed)
        return false;
    // Queued before waiting: the room sought is for the caller's next frame, and a buffer finished
    // meanwhile can come back as the spare.
    Queue(lock, path, std::move(frame));
    const bool room = WaitForRoom(lock, size_t(frame.Width()) * size_t(frame.Height()) * 4);
    frame = TakeSpare(rect);
    return room;
}

void CFrameFileWriter::Drain(std::unique_lock<std::mutex>& lock) {
    m_jobDone.wait(lock, [this] { return m_pending == 0; });
}

bool CFrameFileWriter::Finish() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    Drain(lock);
    if (!m_failed) {
        for (const std::string& folder : m_folders) {
            if (!SyncFileSystemOf(folder)) {
                m_failed = true;
                m_error = folder + ": the frames could not be flushed to disk (" +
                          std::strerror(errno) + ")";
                break;
            }
        }
    }
    m_folders.clear();
    m_waitSeconds += SecondsSince(start);
    return !m_failed;
}

void CFrameFileWriter::Work() {
    // Each file still goes through a temporary file and a rename; Finish
    // syncs once for all of them.
    const CDeferFileSync deferSync;
    CImageFileReader writer;
    writer.SetQuality(m_quality);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_jobReady.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        CJob job = std::move(m_queue.front());
        m_queue.pop_front();
        // After a failure jobs are still taken and counted down, or Drain would never see
        // m_pending reach 0.
        const bool skip = m_failed;
        lock.unlock();
        bool written = skip;
        std::string error;
        if (!skip) {
            // A large frame's encoding may need more memory than there is:
            // that fails the export rather than ending the process.
            try {
                written = writer.Save(job.path, 0, 0, job.frame.Width(), job.frame.Height(),
                                      job.frame.Pixels(), 0);
                if (!written)
                    error = writer.GetError();
            } catch (const std::bad_alloc&) {
                error = job.path + ": not enough memory to encode the frame";
            }
        }
        lock.lock();
        if (!written && !m_failed) {
            m_failed = true;
            m_error = error;
        }
        // Computed before the frame is moved away, so that it takes off the same bytes Queue
        // added.
        m_pendingBytes -= job.frame.PixelCount() * sizeof(uint32_t);
        m_spare.push_back(std::move(job.frame));
        --m_pending;
        m_jobDone.notify_all();
    }
}
