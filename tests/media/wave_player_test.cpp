// The wave player over an output device whose clock is the bytes it pulled:
// the start offset, the stream through the buffers, silence after the end
// and the stop.
#include "media/wave_player.h"
#include "sound_fakes.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a folder, a log of the device calls and a way to reach the device inside the
// player. The log belongs to the fixture, so its counts add up over the players made in one test.
class WavePlayer : public ::testing::Test {
protected:
    // A wave file of the format holding data.
    std::string WriteWave(const std::string& name, const CWaveFormat& format,
                          const std::vector<uint8_t>& data) {
        // The checks are EXPECT and not ASSERT because an ASSERT returns without a value, which a
        // function returning a string cannot do. Writing the same name again replaces the file, as
        // the loops below do.
        const std::string path = home.Path() + "/" + name;
        CWaveMmioFile wave;
        size_t done = 0;
        EXPECT_TRUE(wave.Open(path, &format, WaveMode::Write));
        EXPECT_TRUE(wave.Write(data.data(), data.size(), done));
        EXPECT_TRUE(wave.Close());
        return path;
    }

    CWavePlayer MakePlayer(int failures = 0) {
        auto device = std::make_unique<CFakeSoundOutput>(log, failures);
        // The address is taken before the move, since the player owns the device from then on.
        // output may be used only while the latest player lives.
        output = device.get();
        return CWavePlayer(std::move(device));
    }

    CTempHome home;
    CFakeSoundOutput::CLog log;
    CFakeSoundOutput* output = nullptr;
};

TEST_F(WavePlayer, StartsAtTheOffsetOfTheStartTime) {
    const struct {
        CWaveFormat format;
        float seconds; // of data
        float start;   // seconds
        uint64_t skip; // bytes
    } cases[] = {
        {PcmFormat(44100, 2, 16), 2.0f, 1.5f, 264600},
        {PcmFormat(8000, 1, 8), 1.0f, 0.25f, 2000},
        // 22050 x 4 x 0.1 = 8820 bytes, a whole sample frame.
        {PcmFormat(22050, 2, 16), 0.5f, 0.1f, 8820},
        // 11025 x 2 x 0.3 = 6615: back to the frame's first byte.
        {PcmFormat(11025, 1, 16), 0.5f, 0.3f, 6614},
        // At and beyond the end of the data: from the beginning.
        {PcmFormat(8000, 1, 8), 1.0f, 1.0f, 0},
        {PcmFormat(8000, 1, 8), 1.0f, 7.0f, 0},
    };
    // The skip is bytes a second times the start, cut down to a whole frame: 44100 x 4 x 1.5 =
    // 264600. A start at the very end, 8000 of 8000 bytes, already counts as beyond it and gives
    // 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format.samplesPerSec << " Hz from " << c.start);
        const std::vector<uint8_t> data =
            RampBytes(size_t(float(c.format.avgBytesPerSec) * c.seconds));
        const std::string path = WriteWave("sound.wav", c.format, data);
        CWavePlayer player = MakePlayer();
        ASSERT_TRUE(player.Play(path, c.start)) << player.GetError();
        EXPECT_EQ(player.GetStartOffset(), c.skip);
        EXPECT_EQ(log.format.samplesPerSec, c.format.samplesPerSec);
        EXPECT_EQ(log.format.channels, c.format.channels);
        // The offset alone could be reported rightly and not used, so the first bytes pulled are
        // compared too. In each case more than 1000 bytes of data are left after the skip.
        const std::vector<uint8_t> first = output->Pull(1000);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin() + std::ptrdiff_t(c.skip)));
    }
}

TEST_F(WavePlayer, PositionFollowsTheDeviceAndSilenceFollowsTheData) {
    // Two seconds of 16-bit stereo at 11025 Hz: 88200 bytes, more than the
    // buffers read ahead, so refilling is exercised.
    for (const CWaveFormat& format : {PcmFormat(11025, 2, 16), PcmFormat(8000, 1, 8)}) {
        SCOPED_TRACE(format.bitsPerSample);
        // 8-bit wave samples are unsigned with their middle at 0x80, while 16-bit ones are signed
        // and rest at 0.
        const uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0;
        // Two seconds make 88200 and 16000 bytes for the two formats, so the 300000 is what counts
        // in both.
        const std::vector<uint8_t> data =
            RampBytes(std::max<size_t>(2 * format.avgBytesPerSec, 300000));
        const std::string path = WriteWave("long.wav", format, data);
        CWavePlayer player = MakePlayer();
        ASSERT_TRUE(player.Play(path, 0.0f));
        EXPECT_EQ(player.GetPositionMs(), 0);
        std::vector<uint8_t> played;
        // Odd pulls cross the buffers' edges.
        while (played.size() < data.size() + 40000) {
            // 7001 bytes is no whole number of 4-byte frames either. The loop runs 40000 bytes
            // past the data so that there is silence to look at.
            const std::vector<uint8_t> part = output->Pull(7001);
            played.insert(played.end(), part.begin(), part.end());
        }
        // The position counts the silence as well, since it follows what the device has pulled and
        // not what the file holds. The division drops the fraction of a millisecond.
        EXPECT_EQ(player.GetPositionMs(), int64_t(played.size() * 1000 / format.avgBytesPerSec));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), played.begin()));
        EXPECT_TRUE(std::all_of(played.begin() + std::ptrdiff_t(data.size()), played.end(),
                                [&](uint8_t b) { return b == silence; }));
        // Running out of data does not end playing; that takes the Stop below, which also sets the
        // position back to 0.
        EXPECT_TRUE(player.IsPlaying());
        player.Stop();
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.GetPositionMs(), 0);
        // The player is still alive here, so it is Stop and not the destructor that has closed the
        // device.
        EXPECT_EQ(log.closes, log.opens);
    }
}

TEST_F(WavePlayer, DeviceIsAskedTwiceAndBadFilesAreRefused) {
    const std::string path = WriteWave("short.wav", PcmFormat(8000, 1, 8), RampBytes(800));
    {
        // One refusal is made up for by the second attempt, so two opens are logged.
        CWavePlayer player = MakePlayer(1);
        EXPECT_TRUE(player.Play(path, 0.0f)) << player.GetError();
        EXPECT_EQ(log.opens, 2);
    }
    {
        // With both attempts refused, Play fails and passes on the device's own reason.
        CWavePlayer player = MakePlayer(2);
        EXPECT_FALSE(player.Play(path, 0.0f));
        EXPECT_EQ(player.GetError(), "the device is busy");
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.GetPositionMs(), 0);
    }
    // The first 30 bytes end inside the format: 12 of RIFF header and 8 of chunk header leave 10
    // of its 16 bytes. The text below is exactly 12 bytes, long enough for a header, so it is the
    // id that is wrong.
    const std::vector<uint8_t> whole = ReadFileBytes(path);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } bad[] = {
        {"cut.wav", std::vector<uint8_t>(whole.begin(), whole.begin() + 30), "bytes left"},
        {"text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "RIFF"},
    };
    for (const auto& b : bad) {
        const std::string badPath = home.Path() + "/" + b.name;
        WriteFileBytes(badPath, b.bytes);
        CWavePlayer player = MakePlayer();
        EXPECT_FALSE(player.Play(badPath, 0.0f)) << b.name;
        // The error must name the file as well as what is wrong in it.
        EXPECT_NE(player.GetError().find(badPath), std::string::npos) << player.GetError();
        EXPECT_NE(player.GetError().find(b.message), std::string::npos) << player.GetError();
    }
    CWavePlayer player = MakePlayer();
    EXPECT_FALSE(player.Play(home.Path() + "/missing.wav", 0.0f));
}

} // namespace
