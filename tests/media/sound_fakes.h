// Sound devices for the tests: an input that delivers the bytes it is given
// from a thread of its own, as a driver does, and an output whose clock is
// the bytes pulled from the player.
#pragma once

#include "media/sound_recorder.h"
#include "media/wave_file.h"
#include "media/wave_player.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Delivers data in chunks of chunkSize from its own thread, once, or over
// and over while loop is set, until Stop.
class CFakeSoundInput final : public ISoundInputDevice {
public:
    struct CLog {
        std::atomic<int> starts{0};
        std::atomic<int> stops{0};
        std::atomic<bool> finished{false}; // every byte delivered (once)
        std::atomic<size_t> delivered{0};
    };

    CFakeSoundInput(CLog& log, std::vector<uint8_t> data, size_t chunkSize)
        : m_log(log), m_data(std::move(data)), m_chunk(chunkSize) {}
    ~CFakeSoundInput() override { Stop(); }

    bool available = true;
    bool startFails = false;
    bool loop = false;

    bool IsAvailable() const override { return available; }
    bool Start(const CWaveFormat&, CSoundRecorder& recorder, std::string& error) override {
        ++m_log.starts;
        if (startFails) {
            error = "the device is busy";
            return false;
        }
        m_run = true;
        m_thread = std::thread([this, &recorder] {
            do {
                for (size_t at = 0; at < m_data.size() && m_run; at += m_chunk) {
                    const size_t n = std::min(m_chunk, m_data.size() - at);
                    recorder.OnCapturedData(m_data.data() + at, n);
                    m_log.delivered += n;
                }
            } while (loop && m_run);
            m_log.finished = true;
        });
        return true;
    }
    void Stop() override {
        if (!m_thread.joinable())
            return;
        ++m_log.stops;
        m_run = false;
        m_thread.join();
    }

private:
    CLog& m_log;
    std::vector<uint8_t> m_data;
    size_t m_chunk;
    std::atomic<bool> m_run{false};
    std::thread m_thread;
};

// Pulled by hand; its clock is the bytes pulled.
class CFakeSoundOutput final : public IWaveOutDevice {
public:
    struct CLog {
        int opens = 0;
        int closes = 0;
        CWaveFormat format;
    };

    explicit CFakeSoundOutput(CLog& log, int failures = 0) : m_log(log), m_failures(failures) {}

    bool Open(const CWaveFormat& format, CWavePlayer& player, std::string& error) override {
        ++m_log.opens;
        if (m_failures-- > 0) {
            error = "the device is busy";
            return false;
        }
        m_log.format = format;
        m_player = &player;
        m_pulled = 0;
        return true;
    }
    void Close() override {
        ++m_log.closes;
        m_player = nullptr;
    }
    int64_t PlayedMs() const override {
        return int64_t(m_pulled * 1000 / m_log.format.avgBytesPerSec);
    }

    // What the device plays next.
    std::vector<uint8_t> Pull(size_t size) {
        std::vector<uint8_t> out(size, 0x55);
        if (m_player)
            m_player->Pull(out.data(), size);
        m_pulled += size;
        return out;
    }

private:
    CLog& m_log;
    int m_failures;
    CWavePlayer* m_player = nullptr;
    uint64_t m_pulled = 0;
};

// PCM format of rate, channels and bits.
inline CWaveFormat PcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    CWaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = uint16_t(channels * bits / 8);
    format.avgBytesPerSec = rate * format.blockAlign;
    return format;
}

// Writes samples as a one-channel 16-bit wave of rate; false when that
// failed.
inline bool WriteMonoWave(const std::string& path, uint32_t rate,
                          const std::vector<int16_t>& samples) {
    const CWaveFormat format = PcmFormat(rate, 1, 16);
    CWaveMmioFile wave;
    size_t done = 0;
    return wave.Open(path, &format, WaveMode::Write) &&
           wave.Write(samples.data(), samples.size() * 2, done) && wave.Close();
}

// Bytes that differ from their neighbours, so that a shift shows.
inline std::vector<uint8_t> RampBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i * 7 + i / 251) & 0xFF);
    return bytes;
}
