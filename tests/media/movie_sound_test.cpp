// The sound decoded from a movie for the exports, judged against FFmpeg's
// own encoders' files: clicks at known times must stay at those times
// through damaged packets and through a stream that changes its rate and
// channels on the way.
#include "command_runner.h"
#include "media/movie_decoder.h"
#include "media/wave_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

namespace {

// One 50 ms beep of 1 kHz at the half of every second.
std::string Clicks(int rate, const char* layout, double seconds) {
    return "aevalsrc='if(gte(mod(t,1),0.5)*lt(mod(t,1),0.55),sin(2*PI*1000*t),0)':s=" +
           std::to_string(rate) + ":c=" + layout + ":d=" + std::to_string(seconds);
}

bool Make(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const CCommandResult made = RunCommand(command);
    EXPECT_EQ(made.status, 0) << made.err;
    return made.status == 0;
}

struct CDecoded {
    bool ok = false;
    std::string error;
    std::vector<int16_t> samples; // interleaved
};

CDecoded Decode(const std::string& path) {
    CDecoded decoded;
    std::vector<uint8_t> bytes;
    decoded.ok = DecodeMovieSound(
        path,
        [&bytes](const uint8_t* data, size_t size) {
            bytes.insert(bytes.end(), data, data + size);
            return true;
        },
        decoded.error);
    decoded.samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < decoded.samples.size(); ++i)
        decoded.samples[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return decoded;
}

// The sample frames at which the loud stretches begin.
std::vector<size_t> ClickStarts(const std::vector<int16_t>& samples, int channels, int rate) {
    std::vector<size_t> starts;
    size_t lastLoud = 0;
    bool any = false;
    for (size_t i = 0; i < samples.size() / size_t(channels); ++i) {
        if (std::abs(samples[i * size_t(channels)]) < 8000)
            continue;
        if (!any || i - lastLoud > size_t(rate / 5))
            starts.push_back(i);
        any = true;
        lastLoud = i;
    }
    return starts;
}

// The file with the bytes of its sound packet at index (in the order
// ffprobe lists them) overwritten; empty when it has no such packet.
std::string DamagePacket(const std::string& clean, size_t index, const std::string& damaged) {
    const CCommandResult packets =
        RunCommand({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                    "packet=pos,size", "-of", "csv=p=0:nk=0", clean});
    EXPECT_EQ(packets.status, 0) << packets.err;
    // One line a packet, "size=S,pos=P"; a packet's side data adds lines
    // of its own.
    long pos = -1, size = -1;
    size_t seen = 0;
    for (size_t line = 0; line < packets.out.size() && pos < 0;) {
        const size_t next = std::min(packets.out.find('\n', line), packets.out.size());
        const std::string text = packets.out.substr(line, next - line);
        line = next + 1;
        if (text.find("pos=") == std::string::npos || seen++ != index)
            continue;
        for (size_t field = 0, at = 0; field < text.size(); field = at + 1) {
            at = std::min(text.find(',', field), text.size());
            const std::string kv = text.substr(field, at - field);
            if (kv.rfind("pos=", 0) == 0)
                pos = std::stol(kv.substr(4));
            if (kv.rfind("size=", 0) == 0)
                size = std::stol(kv.substr(5));
        }
    }
    std::vector<uint8_t> bytes = ReadFileBytes(clean);
    if (pos <= 0 || size <= 0 || size_t(pos + size) > bytes.size()) {
        ADD_FAILURE() << "no packet " << index << " in\n" << packets.out;
        return {};
    }
    for (long i = 0; i < size; ++i)
        bytes[size_t(pos + i)] = 0xFF;
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return damaged;
}

// A packet the decoder cannot read leaves its time silent: the sound keeps
// its length and everything after it stays where it was. That holds for
// the first packets too (the encoder's priming one, then the first 128 ms
// of sound), before any sound came out to time the gap from.
TEST(MovieSound, ADamagedPacketPlaysAsSilence) {
    if (!CommandSucceeds({"ffmpeg", "-version"}) || !CommandSucceeds({"ffprobe", "-version"}))
        GTEST_SKIP() << "ffmpeg is not installed";
    CTempHome home;
    const std::string clean = home.Path() + "/clean.mp4";
    ASSERT_TRUE(Make({"-f", "lavfi", "-i", Clicks(8000, "mono", 2), "-c:a", "aac", clean}));
    const CDecoded whole = Decode(clean);
    ASSERT_TRUE(whole.ok) << whole.error;
    // The seventh packet holds 0.64 to 0.77 s: between the clicks.
    for (const size_t index : {size_t(6), size_t(0), size_t(1)}) {
        SCOPED_TRACE(index);
        const std::string damaged =
            DamagePacket(clean, index, home.Path() + "/damaged" + std::to_string(index) + ".mp4");
        ASSERT_FALSE(damaged.empty());
        const CDecoded decoded = Decode(damaged);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        ASSERT_EQ(decoded.samples.size(), whole.samples.size());
        // From 1.2 s on (two packets past the damage) the very same samples.
        const size_t from = 12 * 8000 / 10;
        ASSERT_GT(whole.samples.size(), from);
        EXPECT_TRUE(std::equal(decoded.samples.begin() + ptrdiff_t(from), decoded.samples.end(),
                               whole.samples.begin() + ptrdiff_t(from)));
        EXPECT_EQ(ClickStarts(decoded.samples, 1, 8000), ClickStarts(whole.samples, 1, 8000));
    }
}

// Packets the reader cannot make out (a block of a Matroska file whose
// header is damaged) never reach the decoder, which reports nothing: their
// time plays as silence all the same, so the sound after them keeps its
// place. Matroska times are whole milliseconds.
TEST(MovieSound, PacketsADamagedContainerLosesPlayAsSilence) {
    if (!CommandSucceeds({"ffmpeg", "-version"}) || !CommandSucceeds({"ffprobe", "-version"}))
        GTEST_SKIP() << "ffmpeg is not installed";
    CTempHome home;
    const std::string clean = home.Path() + "/clean.mkv";
    // Short clusters: the reader finds its way again at the next one.
    ASSERT_TRUE(Make({"-f", "lavfi", "-i", Clicks(22050, "mono", 3), "-c:a", "mp2",
                      "-cluster_time_limit", "200", clean}));
    const CDecoded whole = Decode(clean);
    ASSERT_TRUE(whole.ok) << whole.error;
    const std::vector<size_t> clicks = ClickStarts(whole.samples, 1, 22050);
    ASSERT_EQ(clicks.size(), 3u);
    const size_t millisecond = 22050 / 1000 + 1;
    // The packets from 1.04 s on, between the clicks.
    for (const size_t index : {size_t(20), size_t(22)}) {
        SCOPED_TRACE(index);
        const std::string damaged =
            DamagePacket(clean, index, home.Path() + "/damaged" + std::to_string(index) + ".mkv");
        ASSERT_FALSE(damaged.empty());
        const CDecoded decoded = Decode(damaged);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_NEAR(double(decoded.samples.size()), double(whole.samples.size()),
                    double(millisecond));
        const std::vector<size_t> after = ClickStarts(decoded.samples, 1, 22050);
        ASSERT_EQ(after.size(), clicks.size());
        for (size_t i = 0; i < clicks.size(); ++i)
            EXPECT_NEAR(double(after[i]), double(clicks[i]), double(millisecond)) << i;
    }
}

// A clean movie's sound plays where its encoder put it: the encoder's delay
// that the decoder leaves out is no gap to fill.
TEST(MovieSound, ACleanMoviesClicksStayInPlace) {
    if (!CommandSucceeds({"ffmpeg", "-version"}))
        GTEST_SKIP() << "ffmpeg is not installed";
    CTempHome home;
    const struct {
        const char* encoder;
        const char* ending;
    } cases[] = {{"libmp3lame", ".mov"}, {"aac", ".mov"}, {"mp2", ".mkv"}, {"libmp3lame", ".mkv"}};
    int tried = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + c.ending);
        const std::string path = home.Path() + "/" + c.encoder + c.ending;
        // Not every FFmpeg has every encoder.
        if (RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=64x48:rate=10", "-f", "lavfi", "-i", Clicks(44100, "mono", 3),
                        "-t", "3", "-c:v", "mpeg4", "-c:a", c.encoder, path})
                .status != 0)
            continue;
        ++tried;
        const CDecoded decoded = Decode(path);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        const std::vector<size_t> clicks = ClickStarts(decoded.samples, 1, 44100);
        ASSERT_EQ(clicks.size(), 3u);
        for (size_t i = 0; i < clicks.size(); ++i)
            EXPECT_NEAR(double(clicks[i]) / 44100.0, 0.5 + double(i), 0.003) << i;
    }
    EXPECT_GT(tried, 0);
}

// A stream that goes on at another rate and with other channels (two
// recordings joined) is converted to the rate and channels it began with:
// the later part keeps its pitch and its time.
TEST(MovieSound, AStreamThatChangesItsFormatKeepsItsTime) {
    if (!CommandSucceeds({"ffmpeg", "-version"}))
        GTEST_SKIP() << "ffmpeg is not installed";
    CTempHome home;
    const std::string first = home.Path() + "/first.ts";
    const std::string second = home.Path() + "/second.ts";
    ASSERT_TRUE(Make({"-f", "lavfi", "-i", Clicks(22050, "mono", 2), "-c:a", "mp2", first}));
    ASSERT_TRUE(Make({"-f", "lavfi", "-i", Clicks(44100, "stereo", 2), "-c:a", "mp2",
                      "-output_ts_offset", "2", second}));
    std::vector<uint8_t> joined = ReadFileBytes(first);
    const std::vector<uint8_t> more = ReadFileBytes(second);
    joined.insert(joined.end(), more.begin(), more.end());
    const std::string path = home.Path() + "/joined.ts";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(joined.data()), std::streamsize(joined.size()));

    CWaveFormat format;
    ASSERT_TRUE(MovieSoundFormat(path, format));
    ASSERT_EQ(format.samplesPerSec, 22050u);
    ASSERT_EQ(format.channels, 1);
    const CDecoded decoded = Decode(path);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // Four seconds, give or take the encoder's padding of each part.
    const double seconds = double(decoded.samples.size()) / 22050.0;
    EXPECT_GT(seconds, 3.95);
    EXPECT_LT(seconds, 4.15);
    const std::vector<size_t> clicks = ClickStarts(decoded.samples, 1, 22050);
    ASSERT_EQ(clicks.size(), 4u);
    // Each part's encoder pads it out to whole frames, which moves the
    // second part a little later; its clicks stay a second apart.
    for (size_t i = 0; i < clicks.size(); ++i)
        EXPECT_NEAR(double(clicks[i]) / 22050.0, 0.5 + double(i), 0.1) << i;
    EXPECT_NEAR(double(clicks[3] - clicks[2]) / 22050.0, 1.0, 0.002);
}

} // namespace
