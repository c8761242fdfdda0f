// Writes an export's frame files on worker threads while the caller renders
// the next frames.
//
// Encoding a frame takes longer than rendering it, so frames are handed over
// through a short queue: Add returns at once unless the queue is full, which
// bounds the memory to a few frames, and to one frame being written beside
// the one being drawn for frames of 256 MiB and more. Each file is
// written through a temporary file put in place when whole, so it appears
// only complete; the file system is synced once, in Finish, instead of once
// per frame.
#pragma once

#include "foundation/raster/argb_image.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CFrameFileWriter {
public:
    // threads: files encoded at once (at least 1). quality: the JPEG
    // quality, as CImageFileReader::SetQuality takes it.
    CFrameFileWriter(int threads, int quality);
    // Waits for the queued frames; does not sync (call Finish for that).
    ~CFrameFileWriter();
    CFrameFileWriter(const CFrameFileWriter&) = delete;
    CFrameFileWriter& operator=(const CFrameFileWriter&) = delete;

    // Queues a copy of width x height pixels (0xAARRGGBB, top row first) to
    // be written to path, in the format its extension names. Waits while the
    // queue is full. False once a write has failed: GetError says which, and
    // nothing more is queued.
    bool Add(const std::string& path, const uint32_t* pixels, int width, int height);
    // The same without a copy: frame's pixels are queued as they are, and
    // frame gets back a buffer of the same size that is done with, or none
    // (HasPixels false: the caller allocates the next one). Waits until the
    // frames queued and the caller's next one fit the writer's memory.
    bool Add(const std::string& path, CArgbImage& frame);
    // Waits for every queued frame, then syncs the file system the frames
    // went to. False when a write or the sync failed.
    bool Finish();

    const std::string& GetError() const { return m_error; }
    // Seconds the caller spent waiting in Add and Finish: the writing that
    // rendering did not hide.
    double GetWaitSeconds() const { return m_waitSeconds; }

private:
    struct CJob {
        std::string path;
        CArgbImage frame;
    };

    void Work();
    void Drain(std::unique_lock<std::mutex>& lock);
    // Waits until a frame of bytes more fits beside those queued; false once
    // a write has failed.
    bool WaitForRoom(std::unique_lock<std::mutex>& lock, size_t bytes);
    // A finished frame's buffer of the rect's size, or an empty picture.
    CArgbImage TakeSpare(const RECT& rect);
    void Queue(std::unique_lock<std::mutex>& lock, const std::string& path, CArgbImage&& frame);

    const int m_quality;
    const size_t m_maxPending;
    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_jobDone;
    std::deque<CJob> m_queue;
    // Pixel buffers of finished jobs, reused so that a running export
    // allocates no frame memory.
    std::vector<CArgbImage> m_spare;
    size_t m_pending = 0;      // queued or being written
    size_t m_pendingBytes = 0; // their pixels' bytes
    bool m_stopping = false;
    bool m_failed = false;
    std::string m_error;
    std::vector<std::string> m_folders;
    double m_waitSeconds = 0;
    std::vector<std::thread> m_threads;
};
