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

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

} // namespace

CFrameFileWriter::CFrameFileWriter(int threads, int quality)
    : m_quality(quality), m_maxPending(size_t(std::max(threads, 1)) + 1) {
    for (int i = 0; i < std::max(threads, 1); ++i)
        m_threads.emplace_back([this] { Work(); });
}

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

bool CFrameFileWriter::Add(const std::string& path, const uint32_t* pixels, int width, int height) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    m_jobDone.wait(lock, [this] { return m_pending < m_maxPending || m_failed; });
    m_waitSeconds += SecondsSince(start);
    if (m_failed)
        return false;
    CJob job;
    job.path = path;
    if (!m_spare.empty()) {
        job.pixels = std::move(m_spare.back());
        m_spare.pop_back();
    }
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    try {
        job.pixels.assign(pixels, pixels + count);
    } catch (const std::bad_alloc&) {
        m_failed = true;
        m_error = path + ": not enough memory to hold the frame for writing";
        return false;
    }
    job.width = width;
    job.height = height;
    const std::string folder = FolderOf(path);
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
        m_folders.push_back(folder);
    m_queue.push_back(std::move(job));
    ++m_pending;
    lock.unlock();
    m_jobReady.notify_one();
    return true;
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
        const bool skip = m_failed;
        lock.unlock();
        bool written = skip;
        std::string error;
        if (!skip) {
            // A large frame's encoding may need more memory than there is:
            // that fails the export rather than ending the process.
            try {
                written = writer.Save(job.path, 0, 0, job.width, job.height, job.pixels.data(), 0);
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
        m_spare.push_back(std::move(job.pixels));
        --m_pending;
        m_jobDone.notify_all();
    }
}
