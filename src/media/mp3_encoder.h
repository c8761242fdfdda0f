// MP3 sound for the SWF export: the LAME encoder behind a chunked
// interface, the box-filter resampler to 11025 Hz and the conversion of a
// wave file into an MP3 file.
#pragma once

#include "media/temp_output.h"
#include "media/wave_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The bit rates offered for the sound, in kbps: the rates MPEG-2 and 2.5
// layer III carry at the export's 11025 Hz.
inline constexpr int kMp3Bitrates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
inline constexpr int kDefaultMp3Bitrate = 40;
// The sample rate of the exported sound.
inline constexpr int kMp3SoundRate = 11025;

class CMp3Encoder {
public:
    CMp3Encoder() = default;
    // Closes (writes what is left) when still open.
    ~CMp3Encoder();
    CMp3Encoder(const CMp3Encoder&) = delete;
    CMp3Encoder& operator=(const CMp3Encoder&) = delete;

    void SetPath(const std::string& path) { m_path = path; }
    // 16-bit PCM, one or two channels.
    void SetFormat(const CWaveFormat& format) { m_format = format; }
    void SetBitrate(int kbps) { m_bitrate = kbps; }
    // Starts the encoder and creates the output (through a temporary beside
    // it). A chunk is requested bytes of interleaved 16-bit samples, or one
    // MP3 frame's worth when requested is 0. False with the reason in
    // GetError().
    bool Init(size_t requested);
    size_t ChunkBytes() const { return m_chunkBytes; }
    // After Init: the samples of one MP3 frame, and how many samples the
    // decoded sound lags its input (the encoder's delay and a decoder's
    // 529).
    int FrameSamples() const { return m_frameSamples; }
    int LeadSamples() const { return m_leadSamples; }
    // Encodes one chunk (ChunkBytes() bytes); the MP3 bytes written, -1 on
    // failure.
    int Encode(const int16_t* pcm);
    // Flushes the encoder, writes the stream's info frame and renames the
    // file into place. True when nothing is open.
    bool Close();
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(std::string why);
    void Release();

    std::string m_path;
    CWaveFormat m_format;
    int m_bitrate = kDefaultMp3Bitrate;
    void* m_lame = nullptr; // lame_global_flags
    size_t m_chunkBytes = 0;
    int m_frameSamples = 0;
    int m_leadSamples = 0;
    std::vector<unsigned char> m_output;
    CTemporaryOutput m_file;
    std::string m_error;
};

// Where a resampling to 11025 Hz stands between blocks of one sound.
struct CResampleState {
    int64_t position = 0;
    int64_t accumulator[2] = {0, 0};
};

// Box-filter resampling of 16-bit samples to 11025 Hz, carried across
// blocks in state. out needs room for count x (11025 / inRate + 2)
// samples (frames for stereo). Returns the samples (frames) written.
size_t ResampleMono16(const int16_t* in, int16_t* out, int inRate, CResampleState& state,
                      size_t count);
size_t ResampleStereo16(const int16_t* in, int16_t* out, int inRate, CResampleState& state,
                        size_t frames);

// The wave file's sound from fromSeconds on as MP3 at 11025 Hz with its own
// channel count, 8-bit samples widened (b x 256 - 32767). False with the
// reason in error for a file that is not 8- or 16-bit PCM of one or two
// channels. With leadFrames, the sound is preceded by as much silence as
// makes the encoder's lead whole MP3 frames, and *leadFrames tells how
// many: left out (after the info frame), they leave a stream whose first
// decoded sample is the one at fromSeconds. The sound ends at toSeconds
// when that is not negative. stopped, when given, is asked between pieces
// of a few kilobytes; true ends the work, false with error "stopped".
bool CompressWaveToMp3(const std::string& wavePath, const std::string& mp3Path, int bitrate,
                       std::string& error, double fromSeconds = 0, int* leadFrames = nullptr,
                       double toSeconds = -1, const std::function<bool()>& stopped = {});
// CompressWaveToMp3 into a new file of the temporary folder; its path, or
// empty (with the reason in error) when that failed. The caller removes it.
std::string MakeTempMp3File(const std::string& wavePath, int bitrate, std::string& error,
                            double fromSeconds = 0, int* leadFrames = nullptr,
                            double toSeconds = -1, const std::function<bool()>& stopped = {});
