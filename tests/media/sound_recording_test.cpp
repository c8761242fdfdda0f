// The recording settings, the level and silence measures, and the sound
// recorder fed by a device thread, with FFmpeg judging the wave files it
// writes.
#include "command_runner.h"
#include "file_size_limit.h"
#include "media/record_setup.h"
#include "media/sound_levels.h"
#include "media/sound_recorder.h"
#include "sound_fakes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Lays samples out low byte first, as wave data has them: -1000 is 0xFC18 and gives 0x18, 0xFC.
// The cast to unsigned comes first so that the shift works on the plain bit pattern.
std::vector<uint8_t> Samples16(const std::vector<int16_t>& values) {
    std::vector<uint8_t> bytes;
    for (int16_t v : values) {
        bytes.push_back(uint8_t(uint16_t(v)));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return bytes;
}

// Threads of this process.
size_t ThreadCount() {
    size_t count = 0;
    // Linux keeps one entry here for each thread of the process, so a thread that has been joined
    // no longer counts.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST(SoundLevels, MeanLevelOfWorkedBuffers) {
    struct Case {
        const char* name;
        CWaveFormat format;
        std::vector<uint8_t> bytes;
        int32_t level;
    };
    const CWaveFormat wide = PcmFormat(8000, 1, 16);
    const CWaveFormat narrow = PcmFormat(8000, 1, 8);
    // The level is the mean of the magnitudes, cut to a whole number: (1000 + 1000 + 3000 + 3001)
    // / 4 = 2000.25 gives 2000. The magnitude of -32768 doesn't fit in 16 signed bits, so it must
    // be widened first. 8-bit samples are centred on 128 and scaled by 256 to share the 16-bit
    // range: 0 counts as 128 x 256 and 255 as 127 x 256.
    const Case cases[] = {
        {"signs count alike", wide, Samples16({1000, -1000, 3000, -3001}), 2000},
        {"most negative sample", wide, Samples16({-32768, 0}), 16384},
        {"odd byte left out", wide, {0x10, 0x00, 0x7F}, 16},
        {"no whole sample", wide, {0x7F}, 0},
        {"8-bit silence", narrow, {128, 128, 128}, 0},
        {"8-bit extremes", narrow, {0, 255}, (128 * 256 + 127 * 256) / 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeanLevel(c.format, c.bytes.data(), c.bytes.size()), c.level) << c.name;
}

TEST(SoundLevels, SilenceThresholdFollowsVolumeAndSensitivity) {
    // threshold = int((volume - 10) x 0.023655094 + 330 + min((s - 1) / 1000, 1) x 40)
    struct Case {
        int32_t sensitivity;
        int32_t volume;
        int32_t threshold;
    };
    // The fraction is cut off, not rounded: 330 + 499 / 1000 x 40 = 349.96 gives 349. Volume 1010
    // adds 1000 x 0.023655094, and 373.6 becomes 373.
    const Case cases[] = {
        {500, 10, 349},   // 330 + 19.96
        {500, 0, 349},    // 349.72
        {1, 10, 330},     // no sensitivity part
        {5000, 10, 370},  // the part stops at 40
        {500, 1010, 373}, // + 23.66
    };
    for (const Case& c : cases) {
        CRecordSetup setup;
        setup.silenceSensitivity = c.sensitivity;
        // A level of exactly the threshold is sound.
        EXPECT_TRUE(IsSilent(setup, c.threshold - 1, c.volume)) << c.sensitivity << " " << c.volume;
        // Testing the level just below and the level itself pins the threshold to one whole
        // number.
        EXPECT_FALSE(IsSilent(setup, c.threshold, c.volume)) << c.sensitivity << " " << c.volume;
    }
}

TEST(SoundLevels, ElapsedTextCountsWholeSeconds) {
    // Part seconds are dropped, so one byte short of ten seconds still reads 09. Minutes don't
    // roll over into hours: 3600 seconds read 60 : 00.
    const struct {
        CWaveFormat format;
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {PcmFormat(44100, 2, 16), 10 * 176400, "00 : 10"},
        {PcmFormat(44100, 2, 16), 10 * 176400 - 1, "00 : 09"},
        {PcmFormat(8000, 1, 8), 61 * 8000, "01 : 01"},
        {PcmFormat(22050, 1, 16), 3600 * 44100, "60 : 00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedText(c.format, c.bytes), c.text) << c.bytes;
}

// 0.1 s buffers at 8000 Hz, 16-bit mono: silence, then sound, then silence.
TEST(SoundLevels, SilenceStopsOnlyAfterSoundAndOnceItLastsLongEnough) {
    const CWaveFormat format = PcmFormat(8000, 1, 16);
    // 800 samples make 0.1 s. Levels of 20 and 5000 lie far to either side of the thresholds of
    // 330 to 373 worked out above, so the exact threshold has no bearing here.
    const std::vector<uint8_t> quiet = Samples16(std::vector<int16_t>(800, 20));
    const std::vector<uint8_t> loud = Samples16(std::vector<int16_t>(800, 5000));
    for (int32_t stopFlag : {1, 0}) {
        CRecordSetup setup;
        setup.silenceStop = stopFlag;
        CSilenceMonitor monitor(setup, format);
        std::vector<int> stops;
        // The index runs on across the three calls to feed, so the stops are numbered from the
        // very first buffer.
        int index = 0;
        auto feed = [&](const std::vector<uint8_t>& buffer, int count) {
            for (int i = 0; i < count; ++i, ++index)
                if (monitor.OnBuffer(buffer.data(), buffer.size(), 0) ==
                    CSilenceMonitor::Verdict::Stop)
                    stops.push_back(index);
        };
        // Seven seconds of quiet is longer than the six that stop a recording later, so a monitor
        // that ignored whether sound had come would stop here.
        feed(quiet, 70); // silence at the start stops nothing
        feed(loud, 10);
        feed(quiet, 100);
        if (stopFlag == 0) {
            EXPECT_TRUE(stops.empty());
            continue;
        }
        // More than five whole seconds: the sixtieth silent buffer (6 s).
        ASSERT_EQ(stops.size(), 1u);
        // 80 buffers come before the last silence, and its sixtieth has offset 59. After 59
        // buffers only 5.9 s have passed, which is five whole seconds and not yet more. The 40
        // buffers that follow must not report a second stop.
        EXPECT_EQ(stops[0], 80 + 59);
        EXPECT_TRUE(monitor.SoundHeard());
    }
}

TEST(SoundLevels, WaveformColumnsSpanTheRectangle) {
    // 16-bit mono: full scale down, full scale up, middle; 2 frames a column.
    const CWaveFormat format = PcmFormat(8000, 1, 16);
    // Seven frames at two a column give three columns with one frame left over.
    const std::vector<uint8_t> data = Samples16({-32767, 32767, 0, 0, 32767, 32767, 0});
    const auto columns = WaveformColumns(format, data.data(), data.size(), 10, 20, 100, 100, 2);
    // The incomplete last column is left out.
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].x, 10);
    EXPECT_EQ(columns[0].from, 20 + 99); // 65534 x 100 / 65535
    EXPECT_EQ(columns[0].to, 20);
    // Samples are shifted up by 32767 before scaling, so 0 lands at 32767 x 100 / 65535 = 49.99,
    // cut to 49. The smallest value used, -32767, lands on the top edge.
    EXPECT_EQ(columns[1].from, 20 + 49);
    EXPECT_EQ(columns[1].to, 20 + 49);
    EXPECT_EQ(columns[2].from, 20 + 99);
    EXPECT_EQ(columns[2].to, 20 + 99);
    // Steps of 1280 frames draw nothing; the step spreads the data.
    EXPECT_TRUE(WaveformColumns(format, data.data(), data.size(), 0, 0, 10, 10, 1280).empty());
    // 4000 bytes are 1000 stereo 16-bit frames, and 1000 / 100 columns gives 10 frames a column.
    EXPECT_EQ(WaveformStep(PcmFormat(8000, 2, 16), 4 * 1000, 100), 10);
    // Never wider than the rectangle, and tall rectangles keep their scale.
    const std::vector<uint8_t> narrow(64, 255);
    const auto tall =
        WaveformColumns(PcmFormat(8000, 1, 8), narrow.data(), narrow.size(), 0, 0, 16, 1000, 1);
    // There are 64 frames at one a column, but the rectangle is only 16 wide, so the columns end
    // at x = 15.
    ASSERT_EQ(tall.size(), 16u);
    EXPECT_EQ(tall.back().x, 15);
    // The product has to be formed before the division: 255 x 1000 / 256 = 996, whereas 255 / 256
    // in whole numbers would be 0. 8-bit data is scaled by 256, 16-bit data by 65535.
    EXPECT_EQ(tall.back().to, 255 * 1000 / 256);
}

// Builds the 38-byte file by hand, so the field offsets are checked independently of Save.
TEST(RecordSetup, SettingsFileReadsBackAndDerivesTheFormat) {
    CTempHome home;
    const std::string path = home.Path() + "/Record Setup.sys";
    // channels 1, 22050 Hz, 8 bits, bit-rate index 11.
    std::vector<uint8_t> bytes(38, 0);
    // Writes the lowest size bytes of value, low byte first, as the file stores its numbers.
    const auto put = [&](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put(0, 1, 2);
    put(2, 1, 2);
    put(4, 22050, 4);
    put(14, 8, 2);
    put(26, uint32_t(-3), 4); // negative silence modes read as the first
    put(34, 11, 4);
    WriteFileBytes(path, bytes);
    CRecordSetup setup;
    std::string error;
    ASSERT_TRUE(setup.Load(path, error)) << error;
    EXPECT_EQ(setup.GetBitrate(), 128);
    EXPECT_EQ(setup.silenceMode, SilenceMode::Command);
    const CWaveFormat format = setup.GetFormat();
    // Offsets 8 to 13 were left at zero in the file, so these two can't have been read from it.
    // They follow from rate, channels and bits: 22050 x 1 x 8 / 8.
    EXPECT_EQ(format.avgBytesPerSec, 22050u);
    EXPECT_EQ(format.blockAlign, 1);
    EXPECT_EQ(setup.GetSampleRateIndex(), 2);
    // Saved and read again: the same 38 bytes, the derived fields included.
    ASSERT_TRUE(setup.Save(path, error)) << error;
    const std::vector<uint8_t> saved = ReadFileBytes(path);
    ASSERT_EQ(saved.size(), 38u);
    // Save writes the derived numbers, not the zeros that Load found at these offsets.
    EXPECT_EQ(saved[8], 0x22); // 22050 = 0x5622 bytes per second
    EXPECT_EQ(saved[9], 0x56);
    EXPECT_EQ(saved[12], 1);
    EXPECT_EQ(saved[34], 11);
}

TEST(RecordSetup, DefaultsAndDamagedFilesAreRefused) {
    const CRecordSetup defaults;
    const auto bytes = defaults.Serialize();
    // channels 2 at offset 2, 44100 Hz at 4, sensitivity 500 at 18, flag 1
    // at 22, silence stop 1 at 30, bit-rate index 4 at 34.
    EXPECT_EQ(bytes[2], 2);
    // Two bytes are enough to compare: 44100 is 0xAC44, and 500 below is 0x01F4.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 44100);
    EXPECT_EQ(bytes[18] | bytes[19] << 8, 500);
    EXPECT_EQ(bytes[22], 1);
    EXPECT_EQ(bytes[30], 1);
    EXPECT_EQ(bytes[34], 4);
    EXPECT_EQ(defaults.GetBitrate(), 40);

    // Each case starts from the good default bytes and spoils one thing. The first two write 1,
    // the PCM tag, at offset 0, so that only their size is wrong.
    const struct {
        const char* name;
        size_t size;
        size_t at;
        uint8_t value;
        const char* message;
    } cases[] = {
        {"short", 37, 0, 1, "37 bytes, expected 38"},
        {"long", 39, 0, 1, "39 bytes, expected 38"},
        {"three channels", 38, 2, 3, "channels 3"},
        {"twelve bits", 38, 14, 12, "bits per sample 12"},
        // A tag the recorder refuses, which nothing on the page can set back.
        {"ADPCM", 38, 0, 2, "format tag 2"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> damaged(bytes.begin(), bytes.end());
        damaged.resize(c.size, 0);
        damaged[c.at] = c.value;
        CRecordSetup setup;
        // 8000 differs from the 44100 held in the damaged bytes. If Parse stored fields before it
        // had checked them all, the last check of the loop would find 44100.
        setup.SetSampleRate(8000);
        std::string error;
        EXPECT_FALSE(setup.Parse(damaged.data(), damaged.size(), error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(setup.samplesPerSec, 8000u) << c.name;
    }
}

// Gives each test an empty folder and a log for the fake device. The device holds the log by
// reference, so the log must outlive the recorders; they are locals of the tests and go before the
// fixture does.
class SoundRecorder : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    std::unique_ptr<CSoundRecorder> MakeRecorder(std::vector<uint8_t> data, size_t chunk,
                                                 CFakeSoundInput** input = nullptr) {
        auto device = std::make_unique<CFakeSoundInput>(log, std::move(data), chunk);
        // The plain pointer has to be taken before the device is moved into the recorder. It is
        // for setting the device's flags before capture starts, and it dangles once the recorder
        // is destroyed.
        if (input)
            *input = device.get();
        return std::make_unique<CSoundRecorder>(std::move(device));
    }

    static void WaitFor(const std::atomic<bool>& flag) {
        // Gives the device thread at least two seconds. The flag is set after the last delivery
        // has returned, so by then the recorder has been handed all the bytes. A failed assertion
        // here ends only this helper, not the calling test.
        for (int i = 0; i < 2000 && !flag; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(flag);
    }

    // The files the folder holds (a temporary left behind counts).
    size_t FileCount() const {
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.Path()))
            ++files;
        return files;
    }

    // As FFmpeg reads the file: the duration its header gives and the
    // sample frames that decode, with no error on the way.
    static void ExpectFfmpegReads(const std::string& path, const CWaveFormat& format,
                                  size_t frames) {
        const CCommandResult probe =
            RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=duration", "-of",
                        "default=nw=1:nk=1", path});
        // A skip returns from this helper alone; the caller carries on with its own checks.
        if (probe.status == -1)
            GTEST_SKIP() << "ffprobe is not installed";
        ASSERT_EQ(probe.status, 0) << probe.err;
        // The tolerance is far below one sample frame (about 45 microseconds at 22050 Hz), so a
        // header that is off by a single frame fails.
        EXPECT_NEAR(std::stod(probe.out), double(frames) / format.samplesPerSec, 1e-6) << probe.out;
        const CCommandResult decoded = RunCommand(
            {"ffmpeg", "-v", "error", "-i", path, "-c:a", "pcm_s16le", "-f", "s16le", "-"});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(decoded.err, "");
        // The decoder is told to give 16-bit samples whatever the file holds, so 4000 frames of
        // 8-bit mono come back as 8000 bytes.
        EXPECT_EQ(decoded.out.size(), frames * 2 * format.channels);
    }

    CTempHome home;
    CFakeSoundInput::CLog log;
};

TEST_F(SoundRecorder, RecordsEveryByteIntoAWaveFileFfmpegReads) {
    const struct {
        CWaveFormat format;
        size_t chunk;
        // as FFmpeg describes the stream
        const char* codec;
        const char* layout;
    } cases[] = {
        {PcmFormat(8000, 1, 8), 1000, "Audio: pcm_u8 ", ", 8000 Hz, mono, u8,"},
        {PcmFormat(22050, 2, 16), 4096, "Audio: pcm_s16le ", ", 22050 Hz, stereo, s16,"},
        {PcmFormat(16000, 1, 16), 333, "Audio: pcm_s16le ", ", 16000 Hz, mono, s16,"},
    };
    std::vector<std::string> ffmpeg = {"ffmpeg", "-hide_banner"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Half a second, which does not end on a buffer's edge.
        const std::vector<uint8_t> sound = RampBytes(c.format.avgBytesPerSec / 2);
        auto recorder = MakeRecorder(sound, c.chunk);
        const std::string path = Path("take" + std::to_string(c.format.samplesPerSec) + ".wav");
        ASSERT_TRUE(recorder->Prepare(path, c.format)) << recorder->GetError();
        ASSERT_TRUE(recorder->StartCapture()) << recorder->GetError();
        WaitFor(log.finished);
        ASSERT_TRUE(recorder->Stop()) << recorder->GetError();
        EXPECT_EQ(recorder->GetTotalBytes(), sound.size());

        CWaveMmioFile wave;
        ASSERT_TRUE(wave.Open(path, nullptr, WaveMode::Read)) << wave.GetError();
        EXPECT_EQ(wave.GetFormat().samplesPerSec, c.format.samplesPerSec);
        EXPECT_EQ(wave.GetFormat().channels, c.format.channels);
        std::vector<uint8_t> back(wave.GetSize());
        size_t done = 0;
        ASSERT_TRUE(wave.Read(back.data(), back.size(), done));
        EXPECT_TRUE(back == sound);
        ffmpeg.insert(ffmpeg.end(), {"-i", path});
        // The cases share one log. Without this reset the next WaitFor would return at once and
        // Stop could cut the recording short.
        log.finished = false;
    }
    // One run reads all three (it ends asking for an output file): FFmpeg's
    // start is slow on a busy machine.
    const CCommandResult result = RunCommand(ffmpeg);
    if (result.status == -1)
        GTEST_SKIP() << "ffmpeg is not installed";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const size_t input = result.err.find("Input #" + std::to_string(i));
        ASSERT_NE(input, std::string::npos) << result.err;
        // For the last input this finds nothing and is npos. The length below is then huge, and
        // substr takes the text up to the end.
        const size_t next = result.err.find("Input #", input + 1);
        const std::string about = result.err.substr(input, next - input);
        EXPECT_NE(about.find("Duration: 00:00:00.50,"), std::string::npos) << about;
        EXPECT_NE(about.find(cases[i].codec), std::string::npos) << about;
        EXPECT_NE(about.find(cases[i].layout), std::string::npos) << about;
    }
}

TEST_F(SoundRecorder, PositionCountsCapturedBuffersAndSinkDrawsEverySixth) {
    // The recorder's data arrives on the device's thread while the test reads on its own, so the
    // lists are guarded by a mutex.
    struct Sink final : IRecordDataSink {
        void OnData(const uint8_t*, size_t bytes, bool draw) override {
            std::lock_guard lock(mutex);
            sizes.push_back(bytes);
            draws.push_back(draw);
        }
        std::mutex mutex;
        std::vector<size_t> sizes;
        std::vector<bool> draws;
    } sink;
    // 44100 Hz stereo 16-bit: 13 buffers of 1152 bytes, then 100 bytes.
    const CWaveFormat format = PcmFormat(44100, 2, 16);
    // Chunks of 500 bytes don't divide 1152, so the sizes the sink sees are those of the
    // recorder's buffers, not of the deliveries.
    auto recorder = MakeRecorder(RampBytes(13 * 1152 + 100), 500);
    EXPECT_EQ(recorder->GetPositionMs(), -1);
    recorder->SetSink(&sink);
    ASSERT_TRUE(recorder->Prepare(Path("take.wav"), format));
    EXPECT_EQ(recorder->GetPositionMs(), -1);
    ASSERT_TRUE(recorder->StartCapture());
    WaitFor(log.finished);
    // 14976 bytes at 176400 a second: 84.9 ms.
    EXPECT_EQ(recorder->GetPositionMs(), 85);
    // The 100 bytes over don't fill a buffer, so they are not in the history yet.
    EXPECT_EQ(recorder->GetHistory().size(), 13u * 1152);
    // Taking the sink off before Stop keeps the short last buffer out of the lists compared below.
    recorder->SetSink(nullptr);
    ASSERT_TRUE(recorder->Stop());
    EXPECT_EQ(recorder->GetPositionMs(), -1);
    // Stop writes out the unfilled buffer as well, so the total now includes the 100 bytes.
    EXPECT_EQ(recorder->GetTotalBytes(), 13u * 1152 + 100);
    std::lock_guard lock(sink.mutex);
    EXPECT_EQ(sink.sizes, std::vector<size_t>(13, 1152));
    std::vector<bool> draws(13, false);
    // Counting from zero, the sixth and the twelfth buffer are numbers 5 and 11.
    draws[5] = draws[11] = true;
    EXPECT_EQ(sink.draws, draws);
}

TEST_F(SoundRecorder, HistoryKeepsTheLastTwentyBuffers) {
    const std::vector<uint8_t> sound = RampBytes(25 * 1152);
    auto recorder = MakeRecorder(sound, 1152);
    ASSERT_TRUE(recorder->Prepare(Path("take.wav"), PcmFormat(8000, 1, 8)));
    ASSERT_TRUE(recorder->StartCapture());
    WaitFor(log.finished);
    const std::vector<uint8_t> history = recorder->GetHistory();
    // The first five of the 25 buffers have been pushed out. Ramp bytes one buffer apart differ,
    // so a window shifted by a whole buffer would not compare equal.
    EXPECT_TRUE(history == std::vector<uint8_t>(sound.end() - 20 * 1152, sound.end()));
}

// Each block brings a recorder to a different dead end and destroys it, so the folder check at the
// end also covers what the destructors clean up.
TEST_F(SoundRecorder, MissingOrFailingDeviceLeavesNoFile) {
    {
        CFakeSoundInput* input = nullptr;
        auto recorder = MakeRecorder(RampBytes(100), 10, &input);
        input->available = false;
        EXPECT_FALSE(recorder->Prepare(Path("none.wav"), PcmFormat(8000, 1, 8)));
        EXPECT_EQ(recorder->GetError(), "no input device");
        // Starting after a failed Prepare fails too, and the reason from Prepare is still there to
        // be read.
        EXPECT_FALSE(recorder->StartCapture());
        EXPECT_EQ(recorder->GetError(), "no input device");
    }
    {
        CFakeSoundInput* input = nullptr;
        auto recorder = MakeRecorder(RampBytes(100), 10, &input);
        // This device fails only when capture starts. Prepare has succeeded by then, so whatever
        // it began on disk has to be removed again.
        input->startFails = true;
        ASSERT_TRUE(recorder->Prepare(Path("busy.wav"), PcmFormat(8000, 1, 8)));
        EXPECT_FALSE(recorder->StartCapture());
        EXPECT_EQ(recorder->GetError(), "the device is busy");
    }
    {
        // Prepared, never started, closed.
        auto recorder = MakeRecorder(RampBytes(100), 10);
        ASSERT_TRUE(recorder->Prepare(Path("idle.wav"), PcmFormat(8000, 1, 8)));
    }
    {
        auto recorder = MakeRecorder(RampBytes(100), 10);
        EXPECT_FALSE(recorder->Prepare(Path("no/such/folder/take.wav"), PcmFormat(8000, 1, 8)));
        EXPECT_FALSE(recorder->GetError().empty());
        // The same recorder is tried again after its first failure, and the new error has to name
        // the new cause.
        EXPECT_FALSE(recorder->Prepare(Path("odd.wav"), PcmFormat(8000, 3, 16)));
        EXPECT_NE(recorder->GetError().find("3 channels"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(home.Path()));
}

TEST_F(SoundRecorder, ClosedMidRecordingLeavesACompleteFileAndNoThread) {
    // Counted before the recorder exists, so the number can be compared once its thread should
    // have been joined.
    const size_t threadsBefore = ThreadCount();
    const CWaveFormat format = PcmFormat(22050, 2, 16);
    {
        CFakeSoundInput* input = nullptr;
        auto recorder = MakeRecorder(RampBytes(8192), 700, &input);
        // Must be set before StartCapture, as the device thread reads it. While looping, the
        // device doesn't set finished, which is why the wait below watches the delivered bytes.
        input->loop = true;
        ASSERT_TRUE(recorder->Prepare(Path("cut.wav"), format));
        ASSERT_TRUE(recorder->StartCapture());
        while (log.delivered < 50000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Destroyed while the device thread is delivering.
    }
    // The fake counts a stop only when there is a thread to join, so a repeated Stop from a
    // destructor doesn't add to it.
    EXPECT_EQ(log.stops, 1);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    CWaveMmioFile wave;
    ASSERT_TRUE(wave.Open(Path("cut.wav"), nullptr, WaveMode::Read)) << wave.GetError();
    // Bytes are counted as delivered once the recorder has taken them, so at least 50000 were
    // handed over. The check allows for one buffer of 1152 not reaching the file.
    EXPECT_GE(wave.GetSize(), 50000u - 1152);
    EXPECT_EQ(wave.GetSize() % format.blockAlign, 0u);
    // Only the wave file: no temporary left behind.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.Path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(SoundRecorder, FullDiskKeepsTheWholeFramesWrittenAsACompleteFile) {
    // The header of a PCM file we write: RIFF, "fmt ", "fact" and "data".
    constexpr size_t kHeader = 56;
    // 16001 bytes hold 8000 two-byte frames and one byte over; 44103 hold 11025 four-byte frames
    // and three over, and 11025 / 22050 is 0.5 s. The torn frame has to go in each case.
    const struct {
        CWaveFormat format;
        // Bytes of sound that fit before the disk is full.
        size_t room;
        size_t keptFrames;
        const char* seconds;
    } cases[] = {
        {PcmFormat(8000, 1, 16), 16001, 8000, "1.0 seconds"},
        // 4001 bytes need a pad byte that does not fit: one frame less.
        {PcmFormat(8000, 1, 8), 4001, 4000, "0.5 seconds"},
        {PcmFormat(22050, 2, 16), 44103, 11025, "0.5 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Two seconds are more than the room in each case (16001 of 32000 bytes in the first), so
        // the limit is reached during the recording.
        const std::vector<uint8_t> sound = RampBytes(2 * c.format.avgBytesPerSec);
        const std::string path = Path("take" + std::to_string(c.room) + ".wav");
        auto recorder = MakeRecorder(sound, 700);
        {
            // Stop has to run inside this block, so that the file is completed while the disk
            // still counts as full. The limit ends with the block, before the file is read back.
            CFileSizeLimit full(kHeader + c.room);
            if (!full.IsSet())
                GTEST_SKIP() << "no file size limit";
            ASSERT_TRUE(recorder->Prepare(path, c.format)) << recorder->GetError();
            ASSERT_TRUE(recorder->StartCapture()) << recorder->GetError();
            // The device goes on delivering after a write has failed, so this flag still comes.
            WaitFor(log.finished);
            log.finished = false;
            EXPECT_FALSE(recorder->Stop());
        }
        EXPECT_TRUE(recorder->IsCutShort());
        const std::string error = recorder->GetError();
        EXPECT_NE(error.find("cut short"), std::string::npos) << error;
        EXPECT_NE(error.find("write failed"), std::string::npos) << error;
        EXPECT_NE(error.find(c.seconds), std::string::npos) << error;
        const size_t keptBytes = c.keptFrames * c.format.blockAlign;
        EXPECT_EQ(recorder->GetTotalBytes(), keptBytes);

        ASSERT_TRUE(fs::exists(path));
        // The exact size shows that the bytes of a torn frame were cut off the file, not merely
        // left out of the header's count.
        EXPECT_EQ(fs::file_size(path), kHeader + keptBytes);
        CWaveMmioFile wave;
        ASSERT_TRUE(wave.Open(path, nullptr, WaveMode::Read)) << wave.GetError();
        std::vector<uint8_t> back(wave.GetSize());
        size_t done = 0;
        ASSERT_TRUE(wave.Read(back.data(), back.size(), done));
        EXPECT_TRUE(back == std::vector<uint8_t>(sound.begin(), sound.begin() + keptBytes));
        wave.Close();
        ExpectFfmpegReads(path, c.format, c.keptFrames);
    }
    EXPECT_EQ(FileCount(), std::size(cases));
}

TEST_F(SoundRecorder, HeaderThatDoesNotFitKeepsNothing) {
    auto recorder = MakeRecorder(RampBytes(1000), 100);
    {
        // 20 bytes are fewer than the 56 of the header, so the failure already comes from Prepare,
        // before any sound.
        CFileSizeLimit full(20);
        if (!full.IsSet())
            GTEST_SKIP() << "no file size limit";
        EXPECT_FALSE(recorder->Prepare(Path("take.wav"), PcmFormat(8000, 1, 8)));
    }
    EXPECT_NE(recorder->GetError().find("nothing was kept"), std::string::npos)
        << recorder->GetError();
    EXPECT_FALSE(recorder->StartCapture());
    // The recorder is still alive here, so the file was removed when Prepare failed and not by the
    // destructor.
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(SoundRecorder, StopsTakingSoundAtTheWaveFileSizeLimit) {
    const CWaveFormat format = PcmFormat(8000, 1, 16);
    const std::vector<uint8_t> sound = RampBytes(2 * format.avgBytesPerSec);
    auto recorder = MakeRecorder(sound, 700);
    // Stands in for the 4 GiB of the format's sizes; not a whole frame.
    recorder->SetDataLimit(8001);
    const std::string path = Path("long.wav");
    ASSERT_TRUE(recorder->Prepare(path, format)) << recorder->GetError();
    ASSERT_TRUE(recorder->StartCapture()) << recorder->GetError();
    WaitFor(log.finished);
    // 8001 is rounded down to 4000 whole frames of two bytes. The total stands at that before
    // Stop, although the device has delivered all 32000 bytes.
    EXPECT_EQ(recorder->GetTotalBytes(), 8000u);
    // A recording that ended at the limit counts as not complete, so Stop returns false even
    // though a usable file is kept.
    EXPECT_FALSE(recorder->Stop());
    EXPECT_TRUE(recorder->IsCutShort());
    const std::string error = recorder->GetError();
    EXPECT_NE(error.find("stopped at the wave file's size limit"), std::string::npos) << error;
    EXPECT_NE(error.find("0.5 seconds"), std::string::npos) << error;
    // No write failed here, so the message must not blame the disk.
    EXPECT_EQ(error.find("could not be written"), std::string::npos) << error;

    CWaveMmioFile wave;
    ASSERT_TRUE(wave.Open(path, nullptr, WaveMode::Read)) << wave.GetError();
    std::vector<uint8_t> back(wave.GetSize());
    size_t done = 0;
    ASSERT_TRUE(wave.Read(back.data(), back.size(), done));
    EXPECT_TRUE(back == std::vector<uint8_t>(sound.begin(), sound.begin() + 8000));
    wave.Close();
    ExpectFfmpegReads(path, format, 4000);
    EXPECT_EQ(FileCount(), 1u);
}

} // namespace
