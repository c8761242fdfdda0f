/*
 * Turns the PCM sound of a wave file into an MP3 at 11025 Hz. CompressWaveToMp3 reads small
 * blocks, widens them to 16 bits, resamples them unless the rate already fits, and collects the
 * result in a pending buffer from which whole chunks go to CMp3Encoder. The encoder runs from Init
 * through Encode calls to Close. A failure on the way releases LAME and discards the output, after
 * which Encode returns -1 and Close has nothing to do. The resampling functions keep their place
 * in CResampleState, so one state has to serve all blocks of one sound, in order.
 */
#include "media/mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The class holds the handle as a void pointer, which keeps the LAME header out of its own header.
lame_global_flags* Lame(void* handle) {
    return static_cast<lame_global_flags*>(handle);
}

// Unsigned sample values, so that the weighted sums stay positive.
constexpr int64_t kSampleShift = 32767;

int16_t ClampSample(int64_t value) {
    return int16_t(std::clamp<int64_t>(value, -32768, 32767));
}

// One channel's step of the box filter: emits the outputs that input x
// completes and carries its remainder in the accumulator.
template <typename Emit>
void ResampleStep(int64_t x, int inRate, int64_t oldPosition, int64_t& position,
                  int64_t& accumulator, Emit emit) {
    // Time is counted in units of which an input sample lasts kMp3SoundRate and an output sample
    // inRate. At 22050 Hz the first input only adds 11025 units to the accumulator; the second
    // brings the position to 22050 and emits the mean of both.
    const int64_t shifted = x + kSampleShift;
    bool emitted = false;
    // At inRate 8000 one input can complete several outputs. The first takes only the inRate -
    // before units it still lacks, the later ones a full inRate of the same sample, hence before =
    // 0.
    for (int64_t p = position, before = oldPosition; p >= inRate; p -= inRate, before = 0) {
        emit(ClampSample((accumulator + shifted * (inRate - before)) / inRate - kSampleShift));
        accumulator = 0;
        emitted = true;
    }
    // After an emit only the units past the last output are carried over; otherwise the input's
    // full share joins the sum. At 8000 Hz the first input emits once and carries 11025 - 8000 =
    // 3025 units.
    accumulator = emitted ? shifted * (position % inRate) : accumulator + shifted * kMp3SoundRate;
}

} // namespace

CMp3Encoder::~CMp3Encoder() {
    Close();
}

bool CMp3Encoder::Fail(std::string why) {
    m_error = m_path + ": " + std::move(why);
    Release();
    return false;
}

// Clearing m_lame is what makes a later Encode, Close or destructor see a closed encoder, so LAME
// is never closed twice.
void CMp3Encoder::Release() {
    if (m_lame)
        lame_close(Lame(m_lame));
    m_lame = nullptr;
    m_file.Discard();
}

// A second Init drops an encoding that is still open. Path, format and bit rate are read here, so
// they have to be set before.
bool CMp3Encoder::Init(size_t requested) {
    Release();
    m_error.clear();
    if (m_format.formatTag != CWaveFormat::kPcm || m_format.bitsPerSample != 16 ||
        m_format.channels < 1 || m_format.channels > 2 || m_format.samplesPerSec == 0)
        return Fail("the encoder takes 16-bit PCM of one or two channels");
    if (std::find(std::begin(kMp3Bitrates), std::end(kMp3Bitrates), m_bitrate) ==
        std::end(kMp3Bitrates))
        return Fail("no MP3 bit rate of " + std::to_string(m_bitrate) + " kbps");
    lame_global_flags* lame = lame_init();
    if (!lame)
        return Fail("the MP3 encoder could not be started");
    // Stored before the first call that can fail, so that Fail closes the LAME handle through
    // Release.
    m_lame = lame;
    const int rate = int(m_format.samplesPerSec);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, m_format.channels);
    lame_set_mode(lame, m_format.channels == 1 ? MONO : STEREO);
    lame_set_brate(lame, m_bitrate);
    lame_set_original(lame, 1);
    // LAME sets the first frame aside for the info that Close writes into it.
    lame_set_bWriteVbrTag(lame, 1);
    // Every frame decodes on its own, as the movie's sound blocks need.
    lame_set_disable_reservoir(lame, 1);
    if (lame_init_params(lame) < 0)
        return Fail("the MP3 encoder refused " + std::to_string(rate) + " Hz at " +
                    std::to_string(m_bitrate) + " kbps");
    m_frameSamples = lame_get_framesize(lame);
    // A decoder's overlap of 528 samples and its one-sample filter delay.
    constexpr int kDecoderDelay = 529;
    m_leadSamples = lame_get_encoder_delay(lame) + kDecoderDelay;
    const size_t frameBytes = size_t(m_frameSamples) * m_format.channels * 2;
    const size_t whole = size_t(m_format.channels) * 2;
    // Rounded down to whole sample frames: 1023 requested bytes of stereo give 1020.
    m_chunkBytes = requested > 0 ? requested / whole * whole : frameBytes;
    if (m_chunkBytes == 0)
        return Fail("a chunk of " + std::to_string(requested) + " bytes holds no sample");
    // LAME's own bound of its output for a block of samples.
    const size_t samples = m_chunkBytes / whole;
    m_output.resize(samples * 5 / 4 + 7200);
    // Create fills m_error itself, so this path releases without going through Fail, which would
    // replace the reason.
    if (!m_file.Create(m_path, m_error)) {
        Release();
        return false;
    }
    return true;
}

// pcm must hold ChunkBytes() bytes, since no shorter length can be passed. A result of 0 is no
// failure: LAME gathers samples until it has a frame to put out.
int CMp3Encoder::Encode(const int16_t* pcm) {
    if (!m_lame)
        return -1;
    lame_global_flags* lame = Lame(m_lame);
    const int frames = int(m_chunkBytes / (size_t(m_format.channels) * 2));
    // With one channel LAME reads the left buffer only.
    const int written =
        m_format.channels == 2
            ? lame_encode_buffer_interleaved(lame, const_cast<short*>(pcm), frames, m_output.data(),
                                             int(m_output.size()))
            : lame_encode_buffer(lame, pcm, pcm, frames, m_output.data(), int(m_output.size()));
    if (written < 0) {
        Fail("the MP3 encoder failed (" + std::to_string(written) + ")");
        return -1;
    }
    if (std::fwrite(m_output.data(), 1, size_t(written), m_file.File()) != size_t(written)) {
        Fail(std::string("write failed: ") + std::strerror(errno));
        return -1;
    }
    return written;
}

// The order matters: the flush gives the last frames, the info frame can only be written once they
// are in the file, and LAME must still be open for both. The rename comes last. As a failed Encode
// has already closed everything, its failure must be taken from its own result, not from here.
bool CMp3Encoder::Close() {
    if (!m_lame)
        return true;
    lame_global_flags* lame = Lame(m_lame);
    const int written = lame_encode_flush(lame, m_output.data(), int(m_output.size()));
    if (written < 0)
        return Fail("the MP3 encoder failed at the end (" + std::to_string(written) + ")");
    if (std::fwrite(m_output.data(), 1, size_t(written), m_file.File()) != size_t(written))
        return Fail(std::string("write failed: ") + std::strerror(errno));
    // The info frame at the start: the stream's length for players that seek.
    lame_mp3_tags_fid(lame, m_file.File());
    lame_close(lame);
    m_lame = nullptr;
    return m_file.Commit(m_error);
}

size_t ResampleMono16(const int16_t* in, int16_t* out, int inRate, CResampleState& state,
                      size_t count) {
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        const int64_t before = state.position;
        state.position += kMp3SoundRate;
        ResampleStep(in[i], inRate, before, state.position, state.accumulator[0],
                     [&](int16_t sample) { out[written++] = sample; });
        // Keeps the position below inRate between samples, which the next sample's inRate - before
        // relies on.
        state.position %= inRate;
    }
    return written;
}

// Both channels step from the same position, which wraps only after the second, so they emit
// equally often and left counts the frames for both.
size_t ResampleStereo16(const int16_t* in, int16_t* out, int inRate, CResampleState& state,
                        size_t frames) {
    size_t left = 0, right = 0;
    for (size_t i = 0; i < frames; ++i) {
        const int64_t before = state.position;
        state.position += kMp3SoundRate;
        ResampleStep(in[2 * i], inRate, before, state.position, state.accumulator[0],
                     [&](int16_t sample) { out[2 * left++] = sample; });
        ResampleStep(in[2 * i + 1], inRate, before, state.position, state.accumulator[1],
                     [&](int16_t sample) { out[2 * right++ + 1] = sample; });
        state.position %= inRate;
    }
    return left;
}

bool CompressWaveToMp3(const std::string& wavePath, const std::string& mp3Path, int bitrate,
                       std::string& error, double fromSeconds, int* leadFrames, double toSeconds,
                       const std::function<bool()>& stopped) {
    CWaveMmioFile wave;
    if (!wave.Open(wavePath, nullptr, WaveMode::Read)) {
        error = "Open File " + wavePath + " Error: " + wave.GetError();
        return false;
    }
    const CWaveFormat& in = wave.GetFormat();
    const int bits = in.bitsPerSample, channels = in.channels;
    // The cap keeps the conversion to int positive for whatever rate the header claims.
    const int rate = int(std::min<uint32_t>(in.samplesPerSec, 1u << 30));
    if (in.formatTag != CWaveFormat::kPcm || (bits != 8 && bits != 16) || channels < 1 ||
        channels > 2 || rate < 1) {
        error = wavePath + ": the sound must be 8- or 16-bit PCM of one or two channels";
        return false;
    }
    CWaveFormat out;
    out.channels = uint16_t(channels);
    out.samplesPerSec = kMp3SoundRate;
    out.bitsPerSample = 16;
    out.blockAlign = uint16_t(channels * 2);
    out.avgBytesPerSec = kMp3SoundRate * out.blockAlign;
    CMp3Encoder encoder;
    encoder.SetFormat(out);
    encoder.SetPath(mp3Path);
    encoder.SetBitrate(bitrate);
    if (!encoder.Init(1024)) {
        error = encoder.GetError();
        return false;
    }
    // Counted over both channels: a chunk of 1024 bytes is 512 samples, or 256 stereo frames.
    const size_t chunkSamples = encoder.ChunkBytes() / 2;
    // Whole sample frames of the input; a damaged file's last part frame is
    // left out.
    const size_t frameBytes = size_t(channels) * size_t(bits / 8);
    std::vector<uint8_t> block(1024 / frameBytes * frameBytes);
    std::vector<int16_t> wide, resampled, pending;
    CResampleState state;
    if (leadFrames) {
        // Rounded up to whole frames, the rest filled with silence. With 576 samples a frame and a
        // lead of 1105, leadFrames is 2 and 2 * 576 - 1105 = 47 silent samples per channel come
        // first.
        const int frame = std::max(1, encoder.FrameSamples());
        *leadFrames = (encoder.LeadSamples() + frame - 1) / frame;
        pending.assign(size_t(*leadFrames * frame - encoder.LeadSamples()) * size_t(channels), 0);
    }
    size_t done = 0;
    // The sample frames before fromSeconds are read past.
    const double from = std::max(0.0, fromSeconds);
    // Rounded to a sample frame before it becomes bytes, so the reading never starts inside one:
    // 1.5 seconds of 16-bit stereo at 22050 Hz are 33075 * 4 = 132300 bytes.
    uint64_t skip = uint64_t(std::llround(from * rate)) * frameBytes;
    // The bytes of the sample frames up to toSeconds; all of them without.
    uint64_t left =
        toSeconds < 0 ? UINT64_MAX
                      : uint64_t(std::llround(std::max(0.0, toSeconds - from) * rate)) * frameBytes;
    const auto stop = [&] {
        if (!stopped || !stopped())
            return false;
        error = "stopped";
        return true;
    };
    while (skip > 0 &&
           wave.Read(block.data(), size_t(std::min<uint64_t>(skip, block.size())), done) &&
           done > 0) {
        skip -= done;
        if (stop())
            return false;
    }
    while (left > 0 &&
           wave.Read(block.data(), size_t(std::min<uint64_t>(left, block.size())), done) &&
           done > 0) {
        left -= done;
        if (stop())
            return false;
        // The division drops a part frame at the end of the data.
        const size_t samples = done / frameBytes * size_t(channels);
        wide.resize(samples);
        for (size_t i = 0; i < samples; ++i)
            wide[i] = bits == 8 ? int16_t(block[i] * 256 - 32767)
                                : int16_t(block[2 * i] | block[2 * i + 1] << 8);
        if (rate == kMp3SoundRate) {
            pending.insert(pending.end(), wide.begin(), wide.end());
        } else {
            const size_t frames = samples / size_t(channels);
            // Room for more than can be made: at 8000 Hz that is 1 + 2 = 3 frames for each input
            // frame, which completes at most 2.
            resampled.resize((frames * size_t(kMp3SoundRate / rate + 2)) * size_t(channels));
            const size_t made =
                channels == 2 ? ResampleStereo16(wide.data(), resampled.data(), rate, state, frames)
                              : ResampleMono16(wide.data(), resampled.data(), rate, state, frames);
            pending.insert(pending.end(), resampled.begin(),
                           resampled.begin() + ptrdiff_t(made * size_t(channels)));
        }
        size_t used = 0;
        // What does not fill a chunk waits in pending for the next block.
        for (; pending.size() - used >= chunkSamples; used += chunkSamples)
            if (encoder.Encode(pending.data() + used) < 0) {
                error = encoder.GetError();
                return false;
            }
        pending.erase(pending.begin(), pending.begin() + ptrdiff_t(used));
    }
    if (!pending.empty()) {
        // Encode reads a full chunk, so the last one is filled up with silence.
        pending.resize(chunkSamples, 0);
        if (encoder.Encode(pending.data()) < 0) {
            error = encoder.GetError();
            return false;
        }
    }
    // Closed here rather than by the destructor, which could not report a failed flush or rename.
    if (!encoder.Close()) {
        error = encoder.GetError();
        return false;
    }
    return true;
}

std::string MakeTempMp3File(const std::string& wavePath, int bitrate, std::string& error,
                            double fromSeconds, int* leadFrames, double toSeconds,
                            const std::function<bool()>& stopped) {
    const std::string path = MakeScratchFile(".mp3", error);
    if (path.empty())
        return {};
    if (CompressWaveToMp3(wavePath, path, bitrate, error, fromSeconds, leadFrames, toSeconds,
                          stopped))
        return path;
    // Also takes away a partial MP3: after a stop the encoder's destructor still finishes the file
    // at this path.
    std::remove(path.c_str());
    return {};
}
