/*
 * Plays a PCM wave by keeping a ring of buffers filled ahead of the output device, which takes its
 * bytes through Pull. Fill writes at m_next, Pull empties at m_head and m_queued counts the filled
 * buffers between them. m_mutex guards this state, since Pull may run on the device's own thread,
 * and it is released while the device opens or closes. After the end of the data silence is
 * queued, so playing goes on until Stop.
 */
#include "media/wave_player.h"

#include <algorithm>
#include <cstring>

CWavePlayer::CWavePlayer(std::unique_ptr<IWaveOutDevice> device) : m_device(std::move(device)) {}

CWavePlayer::~CWavePlayer() {
    Stop();
}

// Called with m_mutex held. The new reader takes the place of m_reader only after all checks have
// passed. The block align must match the samples: 2 channels of 16 bits need 4.
bool CWavePlayer::OpenReader(const std::string& path) {
    auto reader = std::make_unique<CWaveMmioFile>();
    if (!reader->Open(path, nullptr, WaveMode::Read)) {
        m_error = reader->GetError();
        return false;
    }
    const CWaveFormat& format = reader->GetFormat();
    if (format.formatTag != CWaveFormat::kPcm ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || format.samplesPerSec == 0 ||
        format.blockAlign != format.channels * format.bitsPerSample / 8) {
        m_error = path + ": cannot play format tag " + std::to_string(format.formatTag) + " with " +
                  std::to_string(format.bitsPerSample) + " bits, block align " +
                  std::to_string(format.blockAlign) + " at " +
                  std::to_string(format.samplesPerSec) + " Hz";
        return false;
    }
    m_reader = std::move(reader);
    m_format = format;
    return true;
}

bool CWavePlayer::Play(const std::string& path, float startSeconds) {
    // Before the lock, because Stop takes the same mutex itself.
    Stop();
    std::unique_lock lock(m_mutex);
    m_error.clear();
    m_startOffset = 0;
    if (!m_device) {
        m_error = "no output device";
        return false;
    }
    if (!OpenReader(path))
        return false;
    // Worked out from the checked fields; the header's avgBytesPerSec is not checked and not used.
    const uint64_t bytesPerSecond =
        uint64_t(m_format.samplesPerSec) * m_format.channels * m_format.bitsPerSample / 8;
    const double start = std::max(0.0, double(startSeconds));
    // Whole sample frames: a start inside one would swap bytes or channels.
    uint64_t offset = uint64_t(double(bytesPerSecond) * start);
    // At 176400 bytes a second with 4-byte frames, a start at 0.1001 s gives 17657, rounded down
    // to 17656.
    offset -= offset % m_format.blockAlign;
    size_t skipped = 0;
    if (offset > 0 && (offset >= m_reader->GetSize() ||
                       !m_reader->Read(nullptr, size_t(offset), skipped) || skipped < offset)) {
        // Beyond the end: from the beginning.
        if (!OpenReader(path))
            return false;
        offset = 0;
    }
    m_startOffset = offset;

    m_buffers.assign(kBufferCount, CBuffer{});
    for (CBuffer& buffer : m_buffers)
        buffer.data.resize(kBufferSize);
    // Set before Fill, which does nothing while this is false.
    m_playing = true;
    m_queued = m_next = m_head = 0;
    Fill();
    // The device may pull as soon as it opens.
    lock.unlock();
    std::string error;
    bool opened = m_device->Open(m_format, *this, error);
    // A device that fails to open gets one second try with the same arguments.
    if (!opened)
        opened = m_device->Open(m_format, *this, error);
    lock.lock();
    if (!opened) {
        m_playing = false;
        m_reader.reset();
        m_buffers.clear();
        m_error = error.empty() ? "the output device did not open" : error;
        return false;
    }
    // Only from here on does Stop close the device and GetPositionMs ask it for the time.
    m_deviceOpen = true;
    return true;
}

// Called with m_mutex held.
void CWavePlayer::Fill() {
    // 8-bit samples are unsigned: their silence is 128.
    const uint8_t silence = m_format.bitsPerSample == 8 ? 0x80 : 0;
    while (m_playing && m_queued < m_buffers.size()) {
        CBuffer& buffer = m_buffers[m_next];
        size_t done = 0;
        // The first error is kept. A failed read leaves done at 0 and so turns into silence below.
        if (!m_reader->Read(buffer.data.data(), kBufferSize, done) && m_error.empty())
            m_error = m_reader->GetError();
        // A last, partly filled buffer keeps its short length, so silence follows the sound
        // directly. No buffer is queued with length 0, so Pull gets on with each one.
        if (done == 0) {
            std::memset(buffer.data.data(), silence, kBufferSize);
            done = kBufferSize;
        }
        buffer.length = done;
        buffer.played = 0;
        ++m_queued;
        m_next = (m_next + 1) % m_buffers.size();
    }
}

// Fills all of out, across several buffers when the request is larger than what is left in one,
// and with silence once playing has stopped.
void CWavePlayer::Pull(uint8_t* out, size_t size) {
    std::lock_guard lock(m_mutex);
    const uint8_t silence = m_format.bitsPerSample == 8 ? 0x80 : 0;
    while (size > 0) {
        if (!m_playing || m_queued == 0) {
            std::memset(out, silence, size);
            return;
        }
        CBuffer& buffer = m_buffers[m_head];
        const size_t n = std::min(size, buffer.length - buffer.played);
        std::memcpy(out, buffer.data.data() + buffer.played, n);
        buffer.played += n;
        out += n;
        size -= n;
        if (buffer.played == buffer.length) {
            // The device is done with it: refill.
            m_head = (m_head + 1) % m_buffers.size();
            --m_queued;
            Fill();
        }
    }
}

int64_t CWavePlayer::GetPositionMs() const {
    std::lock_guard lock(m_mutex);
    if (!m_playing || !m_deviceOpen)
        return 0;
    // The mutex is held during this call, so the device must not wait in it for a running Pull.
    return m_device->PlayedMs();
}

// Stays true after the sound has ended, until Stop.
bool CWavePlayer::IsPlaying() const {
    std::lock_guard lock(m_mutex);
    return m_playing;
}

void CWavePlayer::Stop() {
    bool close = false;
    {
        std::lock_guard lock(m_mutex);
        // Cleared first, so that nothing is refilled while the device stops.
        m_playing = false;
        // Taken and cleared under the lock, so that of two calls to Stop only one closes the
        // device.
        close = m_deviceOpen;
        m_deviceOpen = false;
    }
    // Outside the lock: the device's thread may be waiting in Pull.
    if (close)
        m_device->Close();
    std::lock_guard lock(m_mutex);
    // The reader and buffers go only after the device has closed.
    m_reader.reset();
    m_buffers.clear();
    m_queued = m_next = m_head = 0;
}

std::string CWavePlayer::GetError() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}
