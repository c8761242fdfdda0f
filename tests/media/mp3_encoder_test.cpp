// The MP3 sound of the SWF export: the resampler to 11025 Hz, and wave
// files encoded through LAME, judged by FFmpeg decoding them back.
#include "command_runner.h"
#include "media/mp3_encoder.h"
#include "media/wave_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Checks the way from a wave file to an MP3 in two layers. The resampler is fed arrays directly,
// and its output is compared with counts and averages worked out by hand; its state object must go
// along from block to block of one sound. The compressor gets generated tones as wave files, and
// FFmpeg decodes the result so that length, pitch and level can be measured. Those tests are
// skipped when FFmpeg cannot be run, while the refusal and temporary file tests do without it.
struct CResampleCase {
    int rate;
    int channels;
    size_t inFrames;
    size_t outFrames;
};

class Resample : public testing::TestWithParam<CResampleCase> {};

// A steady sound stays the same value; the count follows the rate ratio.
TEST_P(Resample, KeepsASteadyLevelAndTheRateRatio) {
    const CResampleCase c = GetParam();
    // The two channels differ in sign and size, so samples that land in the wrong channel show up
    // at once. Mono uses only the first level.
    const int16_t levels[2] = {1234, -20000};
    std::vector<int16_t> in(c.inFrames * size_t(c.channels));
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = levels[i % size_t(c.channels)];
    // Room for the output when the rate goes up: the whole-number ratio plus 2 for each input
    // frame. From 8000 Hz that is 1 + 2 = 3 frames for each one read, where about 1.4 are needed.
    std::vector<int16_t> out((c.inFrames * size_t(kMp3SoundRate / c.rate + 2)) *
                             size_t(c.channels));
    CResampleState state;
    // Counts in and out are frames, not single samples, so the loop below multiplies by the
    // channels.
    const size_t made = c.channels == 2
                            ? ResampleStereo16(in.data(), out.data(), c.rate, state, c.inFrames)
                            : ResampleMono16(in.data(), out.data(), c.rate, state, c.inFrames);
    EXPECT_EQ(made, c.outFrames);
    for (size_t i = 0; i < made * size_t(c.channels); ++i)
        ASSERT_NEAR(out[i], levels[i % size_t(c.channels)], 1) << "sample " << i;
}

// The expected count is the input frames times 11025 over the rate: 4000 at 44100 Hz give 1000,
// and 8000 at 8000 Hz give 11025. The cases cover going down, going up, no change, and 48000 Hz,
// where the ratio is not a whole number.
INSTANTIATE_TEST_SUITE_P(Rates, Resample,
                         testing::Values(CResampleCase{44100, 1, 4000, 1000},
                                         CResampleCase{22050, 2, 2000, 1000},
                                         CResampleCase{8000, 1, 8000, 11025},
                                         CResampleCase{11025, 2, 500, 500},
                                         CResampleCase{48000, 2, 48000, 11025}));

// Blocks of any size give what one block gives: the state carries the
// remainder across.
TEST(ResampleBlocks, SplitBlocksMatchOneBlock) {
    // At 44100 Hz four frames make one output, and 3001 is not a multiple of four, so one frame is
    // left over at the end.
    std::vector<int16_t> in(2 * 3001);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = int16_t(std::sin(double(i) * 0.37) * 12000);
    std::vector<int16_t> whole(in.size()), split(in.size());
    CResampleState one;
    const size_t wholeCount = ResampleStereo16(in.data(), whole.data(), 44100, one, 3001);
    // The split run needs a fresh state, because the first one still holds what the whole block
    // left behind.
    CResampleState pieces;
    size_t splitCount = 0;
    // Blocks grow as 1, 3, 7, 15 and so on, and end after 1, 4, 11 and 26 frames, so borders often
    // fall inside a group of four. The last block is cut to the frames that remain.
    for (size_t at = 0, step = 1; at < 3001; at += step, step = step * 2 + 1) {
        const size_t n = std::min(step, size_t(3001) - at);
        splitCount +=
            ResampleStereo16(in.data() + 2 * at, split.data() + 2 * splitCount, 44100, pieces, n);
    }
    ASSERT_EQ(splitCount, wholeCount);
    EXPECT_TRUE(
        std::equal(whole.begin(), whole.begin() + ptrdiff_t(2 * wholeCount), split.begin()));
}

// Each output is the mean of the four inputs it covers at 44100 Hz.
TEST(ResampleBlocks, AveragesTheSamplesEachOutputCovers) {
    // The first four add up to 2400, which makes 600, and the last four to -800, which makes -200.
    const int16_t in[8] = {0, 400, 800, 1200, -100, -100, -300, -300};
    int16_t out[8] = {};
    CResampleState state;
    ASSERT_EQ(ResampleMono16(in, out, 44100, state, 8), 2u);
    EXPECT_EQ(out[0], 600);
    EXPECT_EQ(out[1], -200);
}

class Mp3Compress : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    // A tone of frequency hertz, one second long.
    std::string WriteTone(int rate, int channels, int bits, double hertz) {
        CWaveFormat format;
        format.channels = uint16_t(channels);
        format.samplesPerSec = uint32_t(rate);
        format.bitsPerSample = uint16_t(bits);
        // Bytes in one frame across all channels: 16-bit stereo is 4, which at 44100 Hz makes
        // 176400 bytes a second.
        format.blockAlign = uint16_t(channels * bits / 8);
        format.avgBytesPerSec = uint32_t(rate) * format.blockAlign;
        // Only the rate is in the name, so two tones of the same rate in one test would share a
        // file.
        const std::string path = Path("tone" + std::to_string(rate) + ".wav");
        CWaveMmioFile wave;
        EXPECT_TRUE(wave.Open(path, &format, WaveMode::Write));
        std::vector<uint8_t> bytes;
        for (int i = 0; i < rate; ++i) {
            // The peak is half of full scale, giving a mean square of 0.5 * 0.5 / 2 = 0.125, the
            // level the decoding test looks for.
            const double v = std::sin(2 * M_PI * hertz * i / rate) * 0.5;
            for (int c = 0; c < channels; ++c) {
                if (bits == 8) {
                    // 8-bit wave samples are unsigned with silence at 128, so this tone runs from
                    // 65 to 191.
                    bytes.push_back(uint8_t(128 + int(v * 127)));
                } else {
                    // 16-bit samples are signed and stored low byte first. Going through uint16_t
                    // keeps the bit pattern of negative values for the shift.
                    const auto s = uint16_t(int16_t(v * 32767));
                    bytes.push_back(uint8_t(s));
                    bytes.push_back(uint8_t(s >> 8));
                }
            }
        }
        size_t done = 0;
        EXPECT_TRUE(wave.Write(bytes.data(), bytes.size(), done));
        // The file is closed before its path is returned, as the callers open it again to read it.
        EXPECT_TRUE(wave.Close());
        return path;
    }

    CTempHome home;
};

struct CToneCase {
    int rate;
    int channels;
    int bits;
};

// Takes the parameter interface alone, since the fixture already derives from testing::Test and
// TestWithParam would bring in a second one.
class Mp3Tone : public Mp3Compress, public testing::WithParamInterface<CToneCase> {};

// FFmpeg decodes the MP3: 11025 Hz, the input's channels, about a second,
// and the tone's pitch and level.
TEST_P(Mp3Tone, DecodesBackToTheTone) {
    // Static, so the command is tried once and the answer serves all the tone cases.
    static const bool haveFfmpeg = CommandSucceeds({"ffmpeg", "-version"});
    if (!haveFfmpeg)
        GTEST_SKIP() << "ffmpeg is not installed";
    const CToneCase c = GetParam();
    const std::string wave = WriteTone(c.rate, c.channels, c.bits, 440);
    std::string error;
    ASSERT_TRUE(CompressWaveToMp3(wave, Path("tone.mp3"), 64, error)) << error;
    // One run: the stream as FFmpeg reads it, and its samples.
    const CCommandResult decode = RunCommand(
        {"ffmpeg", "-v", "info", "-i", Path("tone.mp3"), "-f", "s16le", Path("tone.raw")});
    ASSERT_EQ(decode.status, 0) << decode.err;
    const std::string stream =
        std::string("Audio: mp3, 11025 Hz, ") + (c.channels == 1 ? "mono" : "stereo");
    EXPECT_NE(decode.err.find(stream), std::string::npos) << decode.err;
    const std::vector<uint8_t> raw = ReadFileBytes(Path("tone.raw"));
    const size_t frameBytes = size_t(c.channels) * 2;
    std::vector<double> samples(raw.size() / frameBytes);
    // Reads only the first channel of each frame, low byte first, and scales it to the range from
    // -1 to 1.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(raw[frameBytes * i] | raw[frameBytes * i + 1] << 8) / 32768.0;
    // A second of sound, give or take the encoder's delay and padding.
    EXPECT_NEAR(double(samples.size()), 11025.0, 2000.0);
    // Away from the ends: crossings of zero give the pitch, the mean square
    // the level (0.5 peak: 0.125).
    const size_t from = 2000, to = 9000;
    int crossings = 0;
    double energy = 0;
    for (size_t i = from; i < to; ++i) {
        // A sine crosses zero twice a cycle. The 7000 samples last about 0.635 seconds, so 440 Hz
        // gives about 559 crossings, and half of that over the time leads back to 440.
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
        energy += samples[i] * samples[i];
    }
    const double seconds = double(to - from) / 11025.0;
    EXPECT_NEAR(crossings / 2.0 / seconds, 440.0, 15.0);
    EXPECT_NEAR(energy / double(to - from), 0.125, 0.03);
}

// One tone already at the output rate, one to bring down by four, and one to bring up from 8000
// Hz.
INSTANTIATE_TEST_SUITE_P(Inputs, Mp3Tone,
                         testing::Values(CToneCase{11025, 1, 8}, CToneCase{44100, 2, 16},
                                         CToneCase{8000, 2, 8}));

TEST_F(Mp3Compress, RefusesWhatIsNotAReadablePcmWave) {
    std::string error;
    EXPECT_FALSE(CompressWaveToMp3(Path("missing.wav"), Path("a.mp3"), 40, error));
    EXPECT_NE(error.find("Open File " + Path("missing.wav") + " Error"), std::string::npos)
        << error;
    const std::string wave = WriteTone(11025, 1, 16, 440);
    // The wave is readable here, and the next test encodes the same tone at 40, so it is the bit
    // rate of 41 that is refused.
    EXPECT_FALSE(CompressWaveToMp3(wave, Path("a.mp3"), 41, error));
    EXPECT_NE(error.find("41 kbps"), std::string::npos) << error;
    // Nothing is left under the MP3's name.
    EXPECT_FALSE(std::filesystem::exists(Path("a.mp3")));
}

TEST_F(Mp3Compress, TemporaryFileIsInTheTemporaryFolder) {
    const std::string wave = WriteTone(11025, 1, 16, 440);
    std::string error;
    // An empty path means failure, with the reason in error. On success the file outlives the
    // call, and the caller has to delete it, as the last line does.
    const std::string mp3 = MakeTempMp3File(wave, 40, error);
    ASSERT_FALSE(mp3.empty()) << error;
    EXPECT_EQ(mp3.substr(mp3.size() - 4), ".mp3");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(std::filesystem::path(mp3).filename().string().rfind("KP", 0), 0u);
    // One second at 40 kbps is about 5000 bytes, so 1000 tells real sound from a nearly empty file
    // without fixing the exact size.
    EXPECT_GT(std::filesystem::file_size(mp3), 1000u);
    std::filesystem::remove(mp3);
}

} // namespace
