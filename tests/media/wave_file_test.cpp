// RIFF wave files: what we write reads back through our reader and
// FFmpeg's, and damaged files are refused with the field that is wrong.
#include "command_runner.h"
#include "media/wave_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The bytes are widened to 32 bits before the shift, so a top byte of 0x80 or more cannot run into
// the sign of an int. Nothing checks the range: at + 3 must lie inside bytes.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// A chunk: four-character id, 32-bit size, the bytes, a pad byte when odd.
void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    // The size leaves out the pad byte: the five-byte "LIST" body further down is stored with size
    // 5 but takes 8 + 5 + 1 = 14 bytes.
    const uint32_t size = uint32_t(body.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0);
}

std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // The 4 is the form id "WAVE", which the RIFF size counts; the "RIFF" id and the size field
    // itself are not counted. A 24-byte "fmt " chunk and a 12-byte "data" chunk give 40 in a file
    // of 48 bytes.
    const uint32_t size = uint32_t(chunks.size() + 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// PCM 16-bit mono 8000 Hz, 16 bytes.
std::vector<uint8_t> PcmFormat() {
    // Little-endian fields: 0x1F40 is 8000 samples a second, 0x3E80 is 16000 bytes a second (8000
    // x 2), then 2 bytes a frame and 16 bits a sample.
    return {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0};
}

class WaveFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }
    CTempHome home;
};

TEST_F(WaveFile, WrittenFileReadsBackAndHasFactZeroWhenClosed) {
    CWaveFormat format;
    format.channels = 2;
    format.samplesPerSec = 8000;
    format.blockAlign = 4;
    format.avgBytesPerSec = 32000;
    // 801 frames of 4 bytes, 3204 bytes in all; ffprobe must count the same 801 frames at the end.
    std::vector<uint8_t> samples(4 * 801);
    // The value wraps at 256 and, 7 being odd, repeats only after 256 bytes, so data read back 4
    // bytes out of place would not compare equal.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i * 7);
    CWaveMmioFile writer;
    ASSERT_TRUE(writer.Open(Path("a.wav"), &format, WaveMode::Write)) << writer.GetError();
    EXPECT_FALSE(fs::exists(Path("a.wav"))) << "written into a temporary until closed";
    size_t done = 0;
    // Two writes of 1000 and 2204 bytes must join up into one data chunk.
    ASSERT_TRUE(writer.Write(samples.data(), 1000, done));
    ASSERT_TRUE(writer.Write(samples.data() + 1000, samples.size() - 1000, done));
    ASSERT_TRUE(writer.Close()) << writer.GetError();

    const std::vector<uint8_t> bytes = ReadFileBytes(Path("a.wav"));
    // RIFF, fmt (16), fact (4), data.
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format put "fact" at 36, and its value
    // at 36 + 8 = 44.
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "fact", 4), 0);
    EXPECT_EQ(Le32(bytes, 44), 0u);

    CWaveMmioFile reader;
    ASSERT_TRUE(reader.Open(Path("a.wav"), nullptr, WaveMode::Read)) << reader.GetError();
    EXPECT_EQ(reader.GetSize(), samples.size());
    EXPECT_EQ(reader.GetFormat().channels, 2);
    EXPECT_EQ(reader.GetFormat().samplesPerSec, 8000u);
    // A null buffer skips.
    ASSERT_TRUE(reader.Read(nullptr, 4, done));
    EXPECT_EQ(done, 4u);
    // The buffer asks for all 3204 bytes although 4 were skipped: a read that meets the end still
    // succeeds, and done tells the 3200 bytes it really got.
    std::vector<uint8_t> back(samples.size());
    ASSERT_TRUE(reader.Read(back.data(), back.size(), done));
    EXPECT_EQ(done, samples.size() - 4);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + ptrdiff_t(done), samples.begin() + 4));

    // This check stands last because the skip ends the test: without ffprobe, the checks with our
    // own reader have still run.
    if (!CommandSucceeds({"ffprobe", "-version"}))
        GTEST_SKIP() << "ffprobe is not installed";
    const CCommandResult probe = RunCommand({"ffprobe", "-v", "error", "-show_entries",
                                             "stream=codec_name,channels,sample_rate,duration_ts",
                                             "-of", "default=nw=1", Path("a.wav")});
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_NE(probe.out.find("codec_name=pcm_s16le"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("channels=2"), std::string::npos) << probe.out;
    // The length is right although the fact chunk says zero: 3204 / 4 = 801.
    EXPECT_NE(probe.out.find("duration_ts=801"), std::string::npos) << probe.out;
}

TEST_F(WaveFile, NonPcmFormatKeepsItsExtraBytes) {
    CWaveFormat format;
    format.formatTag = 2;
    format.bitsPerSample = 4;
    format.extra = {0xAB, 0xCD};
    CWaveMmioFile writer;
    ASSERT_TRUE(writer.Open(Path("adpcm.wav"), &format, WaveMode::Write));
    size_t done = 0;
    ASSERT_TRUE(writer.Write("xyz", 3, done));
    ASSERT_TRUE(writer.Close());
    CWaveMmioFile reader;
    ASSERT_TRUE(reader.Open(Path("adpcm.wav"), nullptr, WaveMode::Read)) << reader.GetError();
    EXPECT_EQ(reader.GetFormat().formatTag, 2);
    EXPECT_EQ(reader.GetFormat().extra, (std::vector<uint8_t>{0xAB, 0xCD}));
    // 16 fixed bytes, 2 for the count of extra bytes and the 2 extra bytes themselves.
    EXPECT_EQ(reader.GetFormat().StoredSize(), 20u);
    // An odd length comes back as written, with no pad byte counted in.
    EXPECT_EQ(reader.GetSize(), 3u);
}

TEST_F(WaveFile, UnclosedWriterLeavesNothingBehind) {
    WriteFileBytes(Path("keep.wav"), {1, 2, 3});
    {
        // The inner scope destroys the writer without a Close, so the checks below see what its
        // destructor leaves.
        CWaveFormat format;
        CWaveMmioFile writer;
        ASSERT_TRUE(writer.Open(Path("keep.wav"), &format, WaveMode::Write));
        size_t done = 0;
        ASSERT_TRUE(writer.Write("ab", 2, done));
    }
    EXPECT_EQ(ReadFileBytes(Path("keep.wav")), (std::vector<uint8_t>{1, 2, 3}));
    // The one entry is keep.wav; a temporary left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.Path()), fs::directory_iterator()), 1);
}

TEST_F(WaveFile, ChunksAreFoundWhereverTheyStand) {
    std::vector<uint8_t> chunks;
    // A reader that forgot the pad byte would look for the next chunk one byte too early and miss
    // "fmt ".
    Chunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'}); // odd: padded
    Chunk(chunks, "fmt ", PcmFormat());
    Chunk(chunks, "junk", std::vector<uint8_t>(6, 0));
    Chunk(chunks, "data", {1, 2, 3, 4});
    const std::vector<uint8_t> bytes = Riff(chunks);
    CWaveMmioFile wave;
    ASSERT_TRUE(wave.OpenMemory(bytes.data(), bytes.size())) << wave.GetError();
    EXPECT_EQ(wave.GetSize(), 4u);
    uint8_t data[4];
    size_t done = 0;
    ASSERT_TRUE(wave.Read(data, 4, done));
    EXPECT_EQ(data[3], 4);
}

// message is a part of the error text, not the whole of it; name only labels a failure.
struct CDamagedWave {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
};

std::vector<CDamagedWave> DamagedWaves() {
    std::vector<CDamagedWave> cases;
    std::vector<uint8_t> chunks;
    std::vector<uint8_t> shortFormat = PcmFormat();
    // Chunk takes the size from the body, so this chunk is well formed and merely too short: the
    // cut removes the last field, the bits per sample.
    shortFormat.resize(14);
    Chunk(chunks, "fmt ", shortFormat);
    Chunk(chunks, "data", {0, 0});
    cases.push_back(
        {"short fmt", Riff(chunks), "\"fmt \" chunk of 14 bytes, expected at least 16"});
    chunks.clear();
    Chunk(chunks, "fmt ", PcmFormat());
    Chunk(chunks, "data", {0, 0, 0, 0});
    std::vector<uint8_t> oversized = Riff(chunks);
    // The data chunk stands last, with 4 size bytes and 4 data bytes, so the eighth byte from the
    // end is the low byte of its size. It turns 4 into 255 while 4 bytes are left.
    oversized[oversized.size() - 8] = 0xFF; // data size 255
    cases.push_back({"data past the end", oversized, "size 255 exceeds the 4 bytes left"});
    chunks.clear();
    Chunk(chunks, "data", {0, 0});
    Chunk(chunks, "fmt ", PcmFormat());
    cases.push_back({"data first", Riff(chunks), "before the \"fmt \" chunk"});
    chunks.clear();
    Chunk(chunks, "fmt ", PcmFormat());
    cases.push_back({"no data", Riff(chunks), "no \"data\" chunk"});
    // chunks still holds the format alone, so this file lacks its data too. The message expected
    // is the one about the form, which must therefore be checked first.
    std::vector<uint8_t> avi = Riff(chunks);
    std::memcpy(avi.data() + 8, "AVI ", 4);
    cases.push_back({"other form", avi, "expected \"RIFF\" form \"WAVE\""});
    cases.push_back({"too short", {'R', 'I', 'F', 'F'}, "shorter than the 12-byte RIFF header"});
    return cases;
}

TEST_F(WaveFile, DamagedFilesAreRefusedWithTheFieldInError) {
    for (const CDamagedWave& damaged : DamagedWaves()) {
        CWaveMmioFile wave;
        EXPECT_FALSE(wave.OpenMemory(damaged.bytes.data(), damaged.bytes.size())) << damaged.name;
        EXPECT_NE(wave.GetError().find(damaged.message), std::string::npos)
            << damaged.name << ": " << wave.GetError();
        // The same bytes also go through the fuzz entry that the corpus files take below.
        FuzzWave(damaged.bytes.data(), damaged.bytes.size());
    }
}

TEST_F(WaveFile, FuzzCorpusReplays) {
    const fs::path folder = fs::path(QUORVANE_FUZZ_CORPUS_DIR) / "wave";
    ASSERT_TRUE(fs::is_directory(folder));
    int good = 0;
    for (const auto& [name, bytes] : ReadFuzzCorpus("wave")) {
        FuzzWave(bytes.data(), bytes.size());
        CWaveMmioFile wave;
        const bool ok = wave.OpenMemory(bytes.data(), bytes.size());
        // rfind from position 0 is a test for a prefix. Files named good- must open and those
        // named hand- must be refused; the others only have to get through FuzzWave.
        if (name.rfind("good-", 0) == 0) {
            EXPECT_TRUE(ok) << name << ": " << wave.GetError();
            ++good;
        } else if (name.rfind("hand-", 0) == 0) {
            EXPECT_FALSE(ok) << name;
        }
    }
    // Without this a corpus that has lost its good files would still pass.
    EXPECT_GE(good, 1);
}

} // namespace
