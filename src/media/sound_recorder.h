// The sound recorder: captured sound goes, one buffer at a time, to a
// writer thread that appends it to a wave file. The capture device is an
// interface, so that the window layer plugs in the system's sound input and
// tests feed buffers by hand; the device may deliver from any thread.
//
// constructed -> prepared (Prepare: the output file is open) -> capturing
// (StartCapture) -> stopped (Stop: the file is complete under its name)
// -> closed (Close). Closing or destroying a recorder at any point stops
// the device and joins the writer first, so a recording closed mid-way
// leaves a complete wave file (or, before any capture, none) and no thread.
#pragma once

#include "media/wave_file.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSoundRecorder;

// Where captured sound comes from.
class ISoundInputDevice {
public:
    virtual ~ISoundInputDevice() = default;
    // False when the system has no input device.
    virtual bool IsAvailable() const = 0;
    // Starts capturing in format and handing the bytes to
    // recorder.OnCapturedData; false with the reason in error.
    virtual bool Start(const CWaveFormat& format, CSoundRecorder& recorder, std::string& error) = 0;
    // No call of OnCapturedData follows the return.
    virtual void Stop() = 0;
};

// Told of every buffer written, on the thread that delivered it.
class IRecordDataSink {
public:
    virtual ~IRecordDataSink() = default;
    // draw: set on every sixth buffer, when the waveform is worth redrawing.
    virtual void OnData(const uint8_t* samples, size_t byteCount, bool draw) = 0;
};

class CSoundRecorder {
public:
    static constexpr size_t kBufferSize = 1152;
    static constexpr size_t kHistoryBuffers = 20;

    explicit CSoundRecorder(std::unique_ptr<ISoundInputDevice> device);
    ~CSoundRecorder();
    CSoundRecorder(const CSoundRecorder&) = delete;
    CSoundRecorder& operator=(const CSoundRecorder&) = delete;

    // Opens the output wave file (through a temporary beside it) for
    // format. False, with nothing created, when there is no input device,
    // the format is not 8- or 16-bit PCM of 1 or 2 channels, or the file
    // cannot be made.
    bool Prepare(const std::string& path, const CWaveFormat& format);
    // Starts the writer thread and the device. False, with the output
    // discarded, when the recorder is not prepared or the device fails.
    bool StartCapture();
    // Milliseconds captured, -1 while not capturing.
    int64_t GetPositionMs() const;
    // Ends the capture: the device is stopped, the writer joined and the
    // wave file completed under its name. False when the file could not
    // be written, or holds only the first part of the capture (IsCutShort);
    // the reason is in GetError.
    bool Stop();
    // After Stop: the recording ended early, when writing failed (a full
    // disk) or at the wave file's size limit, and the file keeps what was
    // recorded until then. No data is taken after that point.
    bool IsCutShort() const;
    // The most bytes of sound a recording takes, in place of the wave
    // file's own limit when smaller; set before Prepare (tests reach the
    // limit with it).
    void SetDataLimit(uint64_t bytes) { m_limitWanted = bytes; }
    // Stops, then frees the buffers.
    void Close();

    // The device's delivery: any number of bytes, cut into buffers of
    // kBufferSize (less the remainder of the block align). Blocks until the
    // writer has taken the previous buffer; returns at once once stopping.
    void OnCapturedData(const uint8_t* data, size_t size);

    // Not owned; SetSink(nullptr) returns only when no call to the old sink
    // is in progress.
    void SetSink(IRecordDataSink* sink);
    // "mm : ss" of the sound captured.
    std::string GetElapsedText() const;
    uint64_t GetTotalBytes() const;
    // The last buffers captured, oldest first (the waveform's data).
    std::vector<uint8_t> GetHistory() const;
    const CWaveFormat& GetFormat() const { return m_format; }
    bool IsCapturing() const;
    std::string GetError() const;

private:
    enum class State { Idle, Prepared, Capturing, Stopped };

    void HandBuffer(const uint8_t* data, size_t size);
    void WriterBody();
    void StopWriter();

    std::unique_ptr<ISoundInputDevice> m_device;
    CWaveFormat m_format;
    // Open from Prepare until Stop; dropping it unfinished removes it.
    std::unique_ptr<CWaveMmioFile> m_output;
    size_t m_bufferSize = kBufferSize;
    uint64_t m_limitWanted = UINT64_MAX;
    // Bytes of sound the file takes, in whole sample frames.
    uint64_t m_dataLimit = 0;

    // Guards everything below it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Idle;
    bool m_stopping = false;
    // The buffer handed to the writer; m_slotFull until it is written.
    std::vector<uint8_t> m_slot;
    bool m_slotFull = false;
    bool m_writerStop = false;
    // A write failed or the limit was reached: no more data is taken.
    bool m_ended = false;
    bool m_atLimit = false;
    bool m_cutShort = false;
    // Bytes delivered that do not fill a buffer yet.
    std::vector<uint8_t> m_pending;
    uint64_t m_total = 0;
    std::vector<uint8_t> m_history;
    int m_buffersSinceDraw = 0;
    std::string m_error;

    std::mutex m_sinkMutex;
    IRecordDataSink* m_sink = nullptr;
    // Serialises deliveries from several threads.
    std::mutex m_deliveryMutex;
    std::thread m_writer;
};
