/*
 * Measures captured sound for the silence stop, the elapsed time and the waveform. OnBuffer chains
 * the first group: MeanLevel feeds a running average, IsSilent judges it, and SilenceLongEnough
 * times the quiet stretch through SecondsOf. The waveform functions stand apart and keep no state;
 * WaveformStep supplies the step that WaveformColumns takes.
 */
#include "media/sound_levels.h"

#include "media/byte_order_p.h"
#include "media/record_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int32_t MeanLevel(const CWaveFormat& format, const uint8_t* samples, size_t byteCount) {
    // Sizes other than 8 bits are read as 16, and an odd last byte is dropped. Samples of all
    // channels are averaged together.
    const bool wide = format.bitsPerSample != 8;
    const size_t count = wide ? byteCount / 2 : byteCount;
    if (count == 0)
        return 0;
    int64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += wide ? std::abs(int32_t(int16_t(ReadLe16(samples + 2 * i))))
                    : std::abs(int32_t(samples[i]) - 128) * 256;
    return int32_t(sum / int64_t(count));
}

uint32_t SecondsOf(const CWaveFormat& format, uint64_t byteCount) {
    if (format.samplesPerSec == 0 || format.channels == 0)
        return 0;
    // 176400 bytes of 16-bit stereo at 44100: / 44100 = 4, / 2 channels = 2, / 2 bytes = 1 second.
    uint64_t seconds = byteCount / format.samplesPerSec / format.channels;
    if (format.bitsPerSample == 16)
        seconds /= 2;
    return uint32_t(seconds);
}

bool IsSilent(const CRecordSetup& setup, int32_t level, int32_t volume) {
    // Volume 10 and sensitivity 500 give 0 + 330 + 0.499 x 40 = 349.96, cut to 349: level 348 is
    // silent, 349 is not. Sensitivities above 1001 add no more than 40.
    const float c = float(volume - 10) * 0.023655094f;
    const float sensitivity = std::min(float(setup.silenceSensitivity - 1) * 0.001f, 1.0f);
    const int32_t threshold = int32_t(c + 330.0f + sensitivity * 40.0f);
    return level < threshold;
}

bool SilenceLongEnough(const CRecordSetup& setup, const CWaveFormat& format, uint64_t byteCount) {
    // Whole seconds are compared strictly, so a limit of 5 is passed only at 6 full seconds.
    return int64_t(SecondsOf(format, byteCount)) > setup.GetSilenceSeconds();
}

std::string ElapsedText(const CWaveFormat& format, uint64_t byteCount) {
    const uint32_t seconds = SecondsOf(format, byteCount);
    char text[32];
    // Minutes do not roll over into hours: 3725 seconds read "62 : 05".
    std::snprintf(text, sizeof text, "%02u : %02u", seconds / 60, seconds % 60);
    return text;
}

CSilenceMonitor::Verdict CSilenceMonitor::OnBuffer(const uint8_t* samples, size_t byteCount,
                                                   int32_t volume) {
    // Also keeps the division by byteCount below from dividing by zero.
    if (byteCount == 0)
        return Verdict::None;
    const int32_t level = MeanLevel(m_format, samples, byteCount);
    m_bytes += byteCount;
    m_levelSum += level;
    // The mean level per buffer since the last reset.
    const int64_t buffers = int64_t(std::max<uint64_t>(m_bytes / byteCount, 1));
    const int32_t average = int32_t(m_levelSum / buffers);
    // Sound restarts both sums, so m_bytes measures only the quiet stretch since then.
    if (!IsSilent(m_setup, average, volume)) {
        m_bytes = 0;
        m_levelSum = 0;
        m_soundHeard = true;
        return Verdict::None;
    }
    if (!SilenceLongEnough(m_setup, m_format, m_bytes) || m_setup.silenceStop != 1 || !m_soundHeard)
        return Verdict::None;
    // m_soundHeard stays set, so another full stretch of silence gives Stop again.
    m_bytes = 0;
    m_levelSum = 0;
    return Verdict::Stop;
}

int WaveformStep(const CWaveFormat& format, size_t byteCount, int width) {
    if (width <= 0 || format.blockAlign == 0)
        return 0;
    // Fewer frames than columns give 0, which WaveformColumns raises to 1.
    return int(byteCount / format.blockAlign / size_t(width));
}

std::vector<CWaveColumn> WaveformColumns(const CWaveFormat& format, const uint8_t* data,
                                         size_t byteCount, int left, int top, int width, int height,
                                         int step) {
    constexpr int kLargestStep = 1280;
    std::vector<CWaveColumn> columns;
    const bool wide = format.bitsPerSample == 16;
    const size_t frameBytes = size_t(format.channels) * (wide ? 2 : 1);
    step = std::max(step, 1);
    if (step >= kLargestStep || width <= 0 || height <= 0 || frameBytes == 0 || !data)
        return columns;
    // y = top + sample x height / range: the same as dividing by the
    // range / height scale, without a zero scale for tall rectangles.
    const int64_t range = wide ? 65535 : 256;
    const size_t frames = byteCount / frameBytes;
    // Limits the result to width columns; the loop then leaves out a last column with too few
    // frames.
    const size_t usable = std::min(frames, size_t(width) * size_t(step));
    columns.reserve(usable / size_t(step));
    for (size_t first = 0; first + size_t(step) <= usable; first += size_t(step)) {
        // Both start just outside the rectangle, so the first sample replaces them.
        int smallest = top + height;
        int largest = top - 1;
        for (size_t i = first; i < first + size_t(step); ++i) {
            const uint8_t* p = data + i * frameBytes;
            // The shift makes 16-bit samples run from about 0: silence becomes 32767, which at
            // height 100 lands 49 below top.
            const int64_t sample = wide ? int64_t(int16_t(ReadLe16(p))) + 0x7FFF : int64_t(*p);
            const int y = top + int(sample * height / range);
            smallest = std::min(smallest, y);
            largest = std::max(largest, y);
        }
        columns.push_back({left + int(first / size_t(step)), largest, smallest});
    }
    return columns;
}
