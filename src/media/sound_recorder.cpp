/*
 * Moves captured sound from the thread that delivers it to a wave file written on a second thread.
 * Deliveries are cut into fixed-size buffers, and each buffer passes through a single slot that
 * the writer empties before the next one is taken. The state and the slot's flags are guarded by
 * m_mutex, and m_changed wakes whichever side is waiting. Stopping has a fixed order: raise
 * m_stopping, stop the device, wait out a running delivery, join the writer, then write the
 * remaining tail and close the file on the calling thread.
 */
#include "media/sound_recorder.h"

#include "media/sound_levels.h"

#include <algorithm>
#include <cstdio>

namespace {

// Every sixth buffer asks the sink to redraw.
constexpr int kBuffersPerDraw = 6;

std::string Seconds(const CWaveFormat& format, uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f",
                  format.avgBytesPerSec ? double(bytes) / format.avgBytesPerSec : 0.0);
    return text;
}

} // namespace

CSoundRecorder::CSoundRecorder(std::unique_ptr<ISoundInputDevice> device)
    : m_device(std::move(device)) {}

CSoundRecorder::~CSoundRecorder() {
    Close();
}

bool CSoundRecorder::Prepare(const std::string& path, const CWaveFormat& format) {
    Close();
    std::lock_guard lock(m_mutex);
    m_error.clear();
    if (!m_device || !m_device->IsAvailable()) {
        m_error = "no input device";
        return false;
    }
    // The block align must match exactly, for example 2 channels of 16 bits give 4. This also
    // keeps it from being zero, which the remainders taken below and in Stop depend on.
    if (format.formatTag != CWaveFormat::kPcm || (format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || format.samplesPerSec == 0 ||
        format.blockAlign != format.channels * format.bitsPerSample / 8) {
        m_error = "cannot record format tag " + std::to_string(format.formatTag) + ", " +
                  std::to_string(format.channels) + " channels, " +
                  std::to_string(format.bitsPerSample) + " bits, block align " +
                  std::to_string(format.blockAlign) + " at " +
                  std::to_string(format.samplesPerSec) + " Hz";
        return false;
    }
    auto output = std::make_unique<CWaveMmioFile>();
    output->SetKeepWrittenPart(true);
    if (!output->Open(path, &format, WaveMode::Write)) {
        m_error = output->GetError();
        return false;
    }
    m_output = std::move(output);
    m_format = format;
    m_dataLimit = std::min(m_output->GetDataRoom(), m_limitWanted);
    // Rounded down so that a recording cut at the limit ends on a whole sample frame: a limit of
    // 10 bytes with a block align of 4 becomes 8.
    m_dataLimit -= m_dataLimit % format.blockAlign;
    m_ended = m_atLimit = m_cutShort = false;
    // Whole sample frames per buffer.
    m_bufferSize = kBufferSize - kBufferSize % format.blockAlign;
    m_pending.clear();
    m_pending.reserve(m_bufferSize);
    m_history.clear();
    m_history.reserve(kHistoryBuffers * m_bufferSize);
    m_total = 0;
    m_buffersSinceDraw = 0;
    m_stopping = false;
    m_state = State::Prepared;
    return true;
}

bool CSoundRecorder::StartCapture() {
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Prepared) {
            // Why Prepare failed says more.
            if (m_error.empty())
                m_error = "not prepared";
            return false;
        }
        m_slotFull = false;
        // Still true from an earlier recording's StopWriter; left set, it would make the new
        // writer return as soon as it found the slot empty.
        m_writerStop = false;
        m_state = State::Capturing;
    }
    m_writer = std::thread([this] { WriterBody(); });
    std::string error;
    // Called with the writer already running and m_mutex free, because the device may deliver at
    // once and a delivery needs both.
    if (m_device->Start(m_format, *this, error))
        return true;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    // The writer uses m_output without the lock, so it has to be joined before the output is
    // dropped.
    StopWriter();
    std::lock_guard lock(m_mutex);
    m_output.reset();
    m_state = State::Stopped;
    m_error = error.empty() ? "the input device did not start" : error;
    return false;
}

int64_t CSoundRecorder::GetPositionMs() const {
    std::lock_guard lock(m_mutex);
    if (m_state != State::Capturing || m_stopping || m_format.avgBytesPerSec == 0)
        return -1;
    // To the nearest millisecond.
    return int64_t((m_total * 1000 + m_format.avgBytesPerSec / 2) / m_format.avgBytesPerSec);
}

void CSoundRecorder::OnCapturedData(const uint8_t* data, size_t size) {
    std::lock_guard delivery(m_deliveryMutex);
    std::vector<uint8_t> buffer;
    size_t used = 0;
    while (used < size) {
        {
            std::lock_guard lock(m_mutex);
            // Checked again for each buffer, since the lock is released around HandBuffer and a
            // stop or a failed write can come in between.
            if (m_state != State::Capturing || m_stopping || m_ended)
                return;
            // With nothing pending and 1152-byte buffers, a delivery of 3000 bytes hands over two
            // buffers and leaves 696 bytes pending.
            const size_t take = std::min(size - used, m_bufferSize - m_pending.size());
            m_pending.insert(m_pending.end(), data + used, data + used + take);
            used += take;
            if (m_pending.size() < m_bufferSize)
                return;
            // A copy of its own, because HandBuffer takes m_mutex itself and the sink reads the
            // bytes after that lock is released.
            buffer.assign(m_pending.begin(), m_pending.end());
            m_pending.clear();
        }
        HandBuffer(buffer.data(), buffer.size());
    }
}

void CSoundRecorder::HandBuffer(const uint8_t* data, size_t size) {
    bool draw = false;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_slotFull || m_stopping; });
        if (m_stopping || m_ended)
            return;
        m_slot.assign(data, data + size);
        m_slotFull = true;
        m_changed.notify_all();
        m_total += size;
        const size_t room = kHistoryBuffers * m_bufferSize;
        // Makes room before inserting, so the history never outgrows its reserve: at 20 buffers of
        // 1152 bytes it holds 23040, and the next buffer pushes out the oldest 1152.
        if (m_history.size() + size > room)
            m_history.erase(m_history.begin(),
                            m_history.begin() + std::ptrdiff_t(m_history.size() + size - room));
        m_history.insert(m_history.end(), data, data + size);
        if (++m_buffersSinceDraw >= kBuffersPerDraw) {
            m_buffersSinceDraw = 0;
            draw = true;
        }
        // One buffer at a time: the next is taken only once this one is
        // written.
        m_changed.wait(lock, [this] { return !m_slotFull || m_stopping; });
    }
    // The sink is called without m_mutex, so it may use the getters. The delivery and sink mutexes
    // are both held, so OnData must not call Stop or SetSink.
    std::lock_guard sinkLock(m_sinkMutex);
    if (m_sink)
        m_sink->OnData(data, size, draw);
}

void CSoundRecorder::WriterBody() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A full slot wins over the stop flag, so a buffer already handed over is still written
        // before the thread ends.
        m_changed.wait(lock, [this] { return m_slotFull || m_writerStop; });
        if (!m_slotFull)
            return;
        // The slot stays put while it is full; the file is the writer's
        // alone while it runs.
        lock.unlock();
        // Whole buffers of whole frames, up to the limit.
        const uint64_t room = m_dataLimit - std::min(m_dataLimit, m_output->GetWrittenSize());
        // With 500 bytes of room a 1152-byte buffer is cut to 500, and that shortfall is what
        // marks the limit as reached below.
        const size_t bytes = size_t(std::min<uint64_t>(m_slot.size(), room));
        size_t done = 0;
        const bool ok = bytes == 0 || m_output->Write(m_slot.data(), bytes, done);
        const uint64_t written = m_output->GetWrittenSize();
        lock.lock();
        // HandBuffer counted the whole buffer in advance, so the total is set back to what the
        // file really took. A write that succeeded but was cut means the limit; otherwise it was a
        // failure.
        if (!ok || bytes < m_slot.size()) {
            if (!ok && m_error.empty())
                m_error = m_output->GetError();
            m_atLimit = ok;
            m_ended = true;
            m_total = written;
        }
        m_slotFull = false;
        m_changed.notify_all();
    }
}

void CSoundRecorder::StopWriter() {
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_writerStop = true;
        m_changed.notify_all();
    }
    // Joined with the lock released, as the writer needs m_mutex to see the flag and return.
    m_writer.join();
}

bool CSoundRecorder::Stop() {
    State state;
    {
        std::lock_guard lock(m_mutex);
        state = m_state;
        if (state == State::Idle || state == State::Stopped)
            return m_error.empty();
        // Unblocks a delivery waiting on the writer.
        m_stopping = true;
        m_changed.notify_all();
    }
    // The device is stopped without holding m_mutex, since a delivery still under way has to take
    // it before it can return.
    if (state == State::Capturing)
        m_device->Stop();
    // A delivery from another thread has returned once this is free.
    { std::lock_guard delivery(m_deliveryMutex); }
    StopWriter();

    std::lock_guard lock(m_mutex);
    m_state = State::Stopped;
    if (state == State::Prepared) {
        // Nothing was captured: no file.
        m_output.reset();
        return true;
    }
    // The tail that did not fill a buffer, in whole sample frames.
    size_t tail = m_ended ? 0 : m_pending.size() - m_pending.size() % m_format.blockAlign;
    const uint64_t room = m_dataLimit - std::min(m_dataLimit, m_output->GetWrittenSize());
    if (tail > room) {
        tail = size_t(room);
        m_ended = m_atLimit = true;
    }
    size_t done = 0;
    if (tail > 0) {
        if (m_output->Write(m_pending.data(), tail, done))
            m_total += tail;
        else if (m_error.empty())
            m_error = m_output->GetError();
    }
    m_pending.clear();
    // Copied before closing, so that the message below can tell an earlier write error from
    // plainly reaching the limit.
    const std::string writeError = m_error;
    const bool closed = m_output->Close();
    if (!closed && m_error.empty())
        m_error = m_output->GetError();
    // The file is complete and usable here, but m_error gets a text, so Stop still returns false
    // for a shortened recording.
    if (closed && (m_atLimit || m_output->IsCutShort())) {
        const uint64_t kept = m_output->GetWrittenSize();
        m_total = kept;
        m_cutShort = true;
        const std::string seconds = Seconds(m_format, kept);
        if (m_atLimit && writeError.empty())
            m_error = "The recording was stopped at the wave file's size limit; the first " +
                      seconds + " seconds were kept.";
        else
            m_error = "The recording was cut short when writing failed (" + writeError +
                      "); the first " + seconds + " seconds were kept.";
    }
    m_output.reset();
    return closed && m_error.empty();
}

bool CSoundRecorder::IsCutShort() const {
    std::lock_guard lock(m_mutex);
    return m_cutShort;
}

// m_error and m_total survive a close; the next Prepare resets them.
void CSoundRecorder::Close() {
    Stop();
    std::lock_guard lock(m_mutex);
    m_history.clear();
    m_history.shrink_to_fit();
    m_slot.clear();
    m_state = State::Idle;
    m_stopping = false;
}

void CSoundRecorder::SetSink(IRecordDataSink* sink) {
    std::lock_guard lock(m_sinkMutex);
    m_sink = sink;
}

std::string CSoundRecorder::GetElapsedText() const {
    std::lock_guard lock(m_mutex);
    return ElapsedText(m_format, m_total);
}

uint64_t CSoundRecorder::GetTotalBytes() const {
    std::lock_guard lock(m_mutex);
    return m_total;
}

std::vector<uint8_t> CSoundRecorder::GetHistory() const {
    std::lock_guard lock(m_mutex);
    return m_history;
}

bool CSoundRecorder::IsCapturing() const {
    std::lock_guard lock(m_mutex);
    return m_state == State::Capturing && !m_stopping;
}

std::string CSoundRecorder::GetError() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}
