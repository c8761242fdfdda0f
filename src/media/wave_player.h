// Plays a wave file from a start time through a sound output device that
// pulls what it plays, and says how far it has played, so that playback of
// the animation can follow the sound. The file streams through a ring of
// buffers read ahead of the device; after the end of the data the device
// is fed silence until Stop.
#pragma once

#include "media/wave_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CWavePlayer;

// Where the sound goes. The device pulls with CWavePlayer::Pull, from any
// thread.
class IWaveOutDevice {
public:
    virtual ~IWaveOutDevice() = default;
    // Starts pulling from player in format; false with the reason in error.
    virtual bool Open(const CWaveFormat& format, CWavePlayer& player, std::string& error) = 0;
    // No call of Pull follows the return.
    virtual void Close() = 0;
    // Milliseconds played since Open.
    virtual int64_t PlayedMs() const = 0;
};

class CWavePlayer {
public:
    static constexpr size_t kBufferCount = 16;
    static constexpr size_t kBufferSize = 16384;

    explicit CWavePlayer(std::unique_ptr<IWaveOutDevice> device);
    ~CWavePlayer();
    CWavePlayer(const CWavePlayer&) = delete;
    CWavePlayer& operator=(const CWavePlayer&) = delete;

    // Plays path from startSeconds; a start at or beyond the end of the
    // data plays from the beginning. False, with the reason in GetError,
    // when the file does not read as 8- or 16-bit PCM or the device does
    // not open (it is asked twice).
    bool Play(const std::string& path, float startSeconds);
    // Milliseconds played since Play, not counting the start; 0 when not
    // playing.
    int64_t GetPositionMs() const;
    void Stop();
    bool IsPlaying() const;
    // Bytes of the data skipped to reach the start.
    uint64_t GetStartOffset() const { return m_startOffset; }
    std::string GetError() const;

    // The device's pull: fills all of out with the sound that comes next
    // (silence when there is none).
    void Pull(uint8_t* out, size_t size);

private:
    struct CBuffer {
        std::vector<uint8_t> data;
        size_t length = 0; // bytes to play
        size_t played = 0; // of them, already pulled
    };

    // Refills every buffer the device has finished; under m_mutex.
    void Fill();
    bool OpenReader(const std::string& path);

    std::unique_ptr<IWaveOutDevice> m_device;
    mutable std::mutex m_mutex;
    std::unique_ptr<CWaveMmioFile> m_reader;
    CWaveFormat m_format;
    std::vector<CBuffer> m_buffers;
    size_t m_queued = 0; // buffers filled and not yet played out
    size_t m_next = 0;   // the next buffer to fill
    size_t m_head = 0;   // the buffer the device plays
    bool m_playing = false;
    bool m_deviceOpen = false;
    uint64_t m_startOffset = 0;
    std::string m_error;
};
