// What the sound recorder measures of the sound it captures: the level of
// a buffer, the silence test of the silence stop, the elapsed time, and the
// waveform the audio panel draws of the last buffers.
#pragma once

#include "media/wave_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CRecordSetup;

// Mean of the absolute values of the samples (integer division), on the
// scale of signed 16-bit samples: 8-bit samples (unsigned, silence at 128)
// count 256 times their distance from 128, so that the silence threshold
// holds for both sizes. 0 for no whole sample.
int32_t MeanLevel(const CWaveFormat& format, const uint8_t* samples, size_t byteCount);
// Whole seconds that byte count of the format lasts; 0 for a format
// without rate or channels.
uint32_t SecondsOf(const CWaveFormat& format, uint64_t byteCount);
// Below the silence threshold, which rises with the input volume and the
// setup's silence sensitivity.
bool IsSilent(const CRecordSetup& setup, int32_t level, int32_t volume);
// The silence has lasted longer than the setup's silence seconds.
bool SilenceLongEnough(const CRecordSetup& setup, const CWaveFormat& format, uint64_t byteCount);
// "mm : ss" of byte count in the format.
std::string ElapsedText(const CWaveFormat& format, uint64_t byteCount);

// The silence stop: fed every captured buffer, it says when silence has
// followed sound for long enough. Silence before the first sound never
// stops a recording.
class CSilenceMonitor {
public:
    enum class Verdict { None, Stop };

    // Both are read on every buffer and must outlive the monitor.
    CSilenceMonitor(const CRecordSetup& setup, const CWaveFormat& format)
        : m_setup(setup), m_format(format) {}

    // volume: the input line's volume (0 where it cannot be read).
    Verdict OnBuffer(const uint8_t* samples, size_t byteCount, int32_t volume);
    bool SoundHeard() const { return m_soundHeard; }

private:
    const CRecordSetup& m_setup;
    CWaveFormat m_format;
    uint64_t m_bytes = 0;
    int64_t m_levelSum = 0;
    bool m_soundHeard = false;
};

// One pixel column of a waveform: the line runs from the previous point
// to (x, from), the column's largest y, then on to (x, to), its smallest,
// where the next column starts. The first column starts from the left edge
// at the vertical middle.
struct CWaveColumn {
    int x = 0;
    int from = 0;
    int to = 0;
};

// The columns of the first channel of the sound data drawn into a
// rectangle, step sample frames per column (16-bit samples read signed,
// 8-bit unsigned). Nothing for steps of 1280 frames or more, for no data
// or an empty rectangle. Steps below 1 are taken as 1.
std::vector<CWaveColumn> WaveformColumns(const CWaveFormat& format, const uint8_t* data,
                                         size_t byteCount, int left, int top, int width, int height,
                                         int step);
// The step that spreads byte count over width columns.
int WaveformStep(const CWaveFormat& format, size_t byteCount, int width);
