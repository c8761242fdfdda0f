// FLIC files: the 32-bit variant round-trips through our writer and reader
// over awkward sizes; standard FLI and FLC files built by hand decode to
// their palette colours; damaged files are refused with the field in error.
#include "media/flic_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

// Reads four bytes lowest first, with no bounds check, so at + 3 must lie inside bytes. The tests
// below use it on the frame table, which starts at byte 128 and holds an offset and a size, 8
// bytes in all, per entry.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Frames that change in patches, runs and single pixels, so every packet
// kind turns up.
std::vector<std::vector<uint32_t>> MakeFrames(int width, int height, int count, uint32_t seed) {
    // The standard fixes the sequence mt19937 gives for a seed, and the plain % below avoids the
    // distributions, whose results differ between libraries. A seed printed by a failing test
    // therefore rebuilds the same frames anywhere.
    std::mt19937 random(seed);
    std::vector<std::vector<uint32_t>> frames;
    std::vector<uint32_t> frame(size_t(width) * size_t(height), 0xFF102030u);
    for (int f = 0; f < count; ++f) {
        // 0 to 5 changes. With 0 the frame equals the one before it, which gives a delta with
        // nothing to record.
        const int changes = int(random() % 6);
        for (int c = 0; c < changes; ++c) {
            const size_t at = random() % frame.size();
            // 1 to 300 pixels, cut at the end of the frame: in 301x5 (1505 pixels) a change at
            // 1400 gets at most 105. Since at is below the frame's size, at least one pixel is
            // left.
            const size_t length = std::min<size_t>(random() % 300 + 1, frame.size() - at);
            const bool run = random() % 2;
            const uint32_t colour = random();
            for (size_t i = 0; i < length; ++i)
                frame[at + i] = run ? colour : uint32_t(random());
        }
        // Stores a copy. The working frame is not reset, so changes pile up and each frame differs
        // from the last only where this round drew.
        frames.push_back(frame);
    }
    return frames;
}

// GoogleTest builds a new fixture object for each test, so files written by one test are not met
// through another's home.
class FlicFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    // Writes the frames in index order and stops at the first refusal. The frames are packed
    // without padding, so width is also passed as the step from one row to the next.
    bool Write(const std::string& path, int width, int height,
               const std::vector<std::vector<uint32_t>>& frames) {
        CFlicHeader header;
        header.SetFrameCount(int(frames.size()));
        header.SetSize(width, height);
        CFlicFile flic;
        if (!flic.Create(path, header))
            return false;
        for (size_t i = 0; i < frames.size(); ++i)
            if (!flic.AddFrame(int(i), frames[i].data(), width))
                return false;
        // The result counts: Close also fails when fewer frames were added than the header
        // announced.
        return flic.Close();
    }

    CTempHome home;
};

TEST_F(FlicFile, FramesRoundTripOverAwkwardSizesInOrderAndAtRandom) {
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 3}, {11, 13}, {301, 5}};
    for (const auto& [width, height] : sizes) {
        // Gives each size its own frames, 1x7 seed 1007 and 7x1 seed 7001, and lets the trace name
        // the seed to repeat.
        const uint32_t seed = uint32_t(width * 1000 + height);
        SCOPED_TRACE("size " + std::to_string(width) + "x" + std::to_string(height) + ", seed " +
                     std::to_string(seed));
        const auto frames = MakeFrames(width, height, 6, seed);
        const std::string path = Path("anim.flc");
        ASSERT_TRUE(Write(path, width, height, frames));
        for (const bool inMemory : {false, true}) {
            CFlicFile flic;
            CFlicHeader header;
            ASSERT_TRUE(flic.Open(path, &header, inMemory)) << flic.GetError();
            EXPECT_EQ(header.Magic(), kFlicVariantMagic);
            // The flags word at byte 14, 3 in a finished file.
            // DamagedFilesAreRefusedWithTheFieldInError clears it and expects the file to be
            // refused.
            EXPECT_EQ(header.Flags(), 3);
            EXPECT_EQ(header.FileSize(), fs::file_size(path));
            std::vector<uint32_t> out(frames[0].size());
            // Frame 5 first (key frame, then deltas 1 to 5), back to 2,
            // then every frame in order.
            for (const int i : {5, 2, 0, 1, 2, 3, 4, 5}) {
                ASSERT_TRUE(flic.GetFrame(i, out.data(), width)) << flic.GetError();
                EXPECT_EQ(out, frames[size_t(i)]) << "frame " << i;
            }
        }
    }
}

TEST_F(FlicFile, RingFrameTurnsTheLastFrameBackIntoTheFirst) {
    const int width = 9, height = 4;
    const auto frames = MakeFrames(width, height, 2, 7);
    ASSERT_TRUE(Write(Path("two.flc"), width, height, frames));
    const std::vector<uint8_t> bytes = ReadFileBytes(Path("two.flc"));
    // Three table entries; the third is the ring frame, after frame 1.
    const uint32_t ringOffset = Le32(bytes, 128 + 16), ringSize = Le32(bytes, 128 + 20);
    // Entry 1 has its offset at 136 and its size at 140; their sum is where frame 1 ends, so the
    // ring frame must follow with no gap.
    EXPECT_EQ(ringOffset, Le32(bytes, 128 + 8) + Le32(bytes, 128 + 12));
    EXPECT_EQ(ringOffset + ringSize, bytes.size());
    std::vector<uint8_t> expected;
    // The frame to start from comes first and the frame to reach second. Swapped, this would
    // encode the step from frame 0 to frame 1 instead.
    EncodeFlicDelta(frames[1].data(), frames[0].data(), width, height, expected);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + ringOffset, bytes.end()), expected);
}

TEST_F(FlicFile, PacketsFollowTheWritersChoice) {
    std::vector<uint8_t> out;
    // Two identical frames: first line = height, last line = 0.
    const std::vector<uint32_t> still(12, 5);
    EncodeFlicDelta(still.data(), still.data(), 4, 3, out);
    // Two 16-bit words, low byte first: 3 and 0. A first line beyond the last marks a delta that
    // touches no line.
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 0, 0, 0}));
    // 200 equal pixels: runs of 128 and 72.
    const std::vector<uint32_t> equal(200, 0x11223344u);
    // out still holds the four bytes of the delta, so the exact comparison also shows that the
    // encoder replaces its output and does not append to it.
    EncodeFlicKeyFrame(equal.data(), 200, 1, out);
    // A run of n pixels has the count byte 127 + n: 128 gives 0xFF and 72 gives 0xC7 (199). One
    // pixel follows, low byte first, so 0x11223344 is stored as 44 33 22 11.
    EXPECT_EQ(out,
              (std::vector<uint8_t>{0xFF, 0x44, 0x33, 0x22, 0x11, 0xC7, 0x44, 0x33, 0x22, 0x11}));
    // 200 different pixels: literals of 127 and 73.
    std::vector<uint32_t> different(200);
    for (size_t i = 0; i < different.size(); ++i)
        different[i] = uint32_t(i);
    EncodeFlicKeyFrame(different.data(), 200, 1, out);
    // Two count bytes and 200 pixels of four bytes, 802 in all. A literal's count byte is the
    // plain number of pixels, and the second one sits after the first count and its 127 pixels, at
    // 509.
    ASSERT_EQ(out.size(), 2 + 200 * 4u);
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[1 + 127 * 4], 73);
}

TEST_F(FlicFile, WriterRefusesWhatTheFormatCannotHold) {
    CFlicHeader header;
    header.SetSize(4, 4);
    header.SetFrameCount(1);
    CFlicFile flic;
    EXPECT_FALSE(flic.Create(Path("one.flc"), header));
    EXPECT_FALSE(fs::exists(Path("one.flc")));

    header.SetFrameCount(3);
    // The same object is used again, so a refused Create must leave it ready for another.
    ASSERT_TRUE(flic.Create(Path("gap.flc"), header));
    const std::vector<uint32_t> pixels(16, 1);
    ASSERT_TRUE(flic.AddFrame(0, pixels.data(), 4));
    // Frame 1 is due. Frames after the first are stored as differences from the one before, so
    // none can be left out.
    EXPECT_FALSE(flic.AddFrame(2, pixels.data(), 4));
    // Unfinished: nothing under the name, and no temporary left.
    EXPECT_FALSE(flic.Close());
    EXPECT_TRUE(fs::is_empty(home.Path()));
}

// Standard FLI and FLC, built chunk by chunk.
struct CFliBuilder {
    // Finished frames with their headers, one after another; frame below gathers the chunks of the
    // one still open.
    std::vector<uint8_t> frames;
    std::vector<uint8_t> frame;
    int frameCount = 0;
    int chunks = 0;

    void U8(std::vector<uint8_t>& b, uint8_t v) { b.push_back(v); }
    void U16(std::vector<uint8_t>& b, uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void U32(std::vector<uint8_t>& b, uint32_t v) {
        U16(b, uint16_t(v));
        U16(b, uint16_t(v >> 16));
    }
    // The stored size counts the chunk's own header of 6 bytes (size and type): a palette body of
    // 13 bytes is written as 19.
    void AddChunk(uint16_t type, const std::vector<uint8_t>& body) {
        U32(frame, uint32_t(body.size() + 6));
        U16(frame, type);
        frame.insert(frame.end(), body.begin(), body.end());
        ++chunks;
    }
    // Puts the 16-byte frame header (size, magic, chunk count, 8 zero bytes) before the gathered
    // chunks, then clears them for the next frame. The size includes the header. Chunks added
    // after the last EndFrame do not reach File.
    void EndFrame() {
        U32(frames, uint32_t(frame.size() + 16));
        U16(frames, 0xF1FA);
        U16(frames, uint16_t(chunks));
        frames.insert(frames.end(), 8, 0);
        frames.insert(frames.end(), frame.begin(), frame.end());
        frame.clear();
        chunks = 0;
        ++frameCount;
    }
    std::vector<uint8_t> File(uint16_t magic, int width, int height) {
        std::vector<uint8_t> file;
        U32(file, uint32_t(128 + frames.size()));
        U16(file, magic);
        U16(file, uint16_t(frameCount));
        U16(file, uint16_t(width));
        U16(file, uint16_t(height));
        U16(file, 8);
        U16(file, 3);
        // The fields so far take 16 bytes; the rest of the 128-byte header is zero. This has to
        // come before the write at byte 80 and before the frames are appended, which must start at
        // 128.
        file.resize(128, 0);
        // FLC headers give the offset of the first frame at byte 80, low byte first: 128 >> 0 is
        // 128 and the other three bytes become 0. An FLI header is left without it.
        if (magic == kFlcMagic)
            for (int i = 0; i < 4; ++i)
                file[80 + size_t(i)] = uint8_t(128 >> (8 * i));
        file.insert(file.end(), frames.begin(), frames.end());
        return file;
    }
};

TEST_F(FlicFile, StandardFliDecodesThroughItsPaletteAndDeltas) {
    CFliBuilder fli;
    // Frame 0: 64-level palette entries 0..2, then a byte-run picture 4x2.
    fli.AddChunk(11, {1, 0, 0, 3, 2, 2, 2, 4, 0, 0, 0, 0, 16});
    fli.AddChunk(15, {0, 4, 0, 0, 0xFE, 2, 1, 0xFE, 0, 1});
    fli.EndFrame();
    // Frame 1: line 1, one packet: skip 1, copy 1 byte.
    fli.AddChunk(12, {1, 0, 1, 0, 1, 1, 1, 2});
    fli.EndFrame();
    const std::vector<uint8_t> bytes = fli.File(kFliMagic, 4, 2);
    CFlicFile flic;
    ASSERT_TRUE(flic.OpenMemory(bytes.data(), bytes.size(), nullptr)) << flic.GetError();
    // The 64-level palette values are multiplied by 4: 2 becomes 8, 4 becomes 16 and 16 becomes
    // 64.
    const uint32_t near = FlicPaletteEntry(8, 8, 8), red = FlicPaletteEntry(16, 0, 0),
                   blue = FlicPaletteEntry(0, 0, 64);
    EXPECT_EQ(near >> 24, 0u) << "near-black palette colours are transparent";
    EXPECT_EQ(red >> 24, 0xFFu);
    std::vector<uint32_t> out(8);
    ASSERT_TRUE(flic.GetFrame(0, out.data(), 4)) << flic.GetError();
    EXPECT_EQ(out, (std::vector<uint32_t>{near, near, near, near, blue, red, near, red}));
    // Frame 1 brings neither palette nor full picture, so both carry over from frame 0. Only pixel
    // 4 + 1 = 5 changes, from entry 1 to entry 2.
    ASSERT_TRUE(flic.GetFrame(1, out.data(), 4)) << flic.GetError();
    EXPECT_EQ(out, (std::vector<uint32_t>{near, near, near, near, blue, blue, near, red}));
}

TEST_F(FlicFile, StandardFlcDecodesWordDeltas) {
    CFliBuilder flc;
    // Chunk 4 holds 256-level colours, which are taken as they are: 255 stays 255, unlike the
    // values of chunk 11.
    flc.AddChunk(4, {1, 0, 0, 2, 255, 0, 0, 0, 255, 0}); // entries 0 red, 1 green
    flc.AddChunk(13, {});                                // black: entry 0
    flc.EndFrame();
    // One line with packets: skip line 0 (0xFFFF = -1), 1 packet at column
    // 2 repeating the word {1, 1} once; odd width: last pixel entry 1.
    flc.AddChunk(7, {1, 0, 0xFF, 0xFF, 0x01, 0x80, 1, 0, 2, 0xFF, 1, 1});
    flc.EndFrame();
    const std::vector<uint8_t> bytes = flc.File(kFlcMagic, 5, 2);
    CFlicFile flic;
    ASSERT_TRUE(flic.OpenMemory(bytes.data(), bytes.size(), nullptr)) << flic.GetError();
    const uint32_t r = 0xFFFF0000u, g = 0xFF00FF00u;
    std::vector<uint32_t> out(10);
    // Frame 1 is asked for first, so the reader must decode frame 0 by itself before applying the
    // delta.
    ASSERT_TRUE(flic.GetFrame(1, out.data(), 5)) << flic.GetError();
    EXPECT_EQ(out, (std::vector<uint32_t>{r, r, r, r, r, r, r, g, g, g}));
}

// Playing on decodes each frame over the last one; the frames must be the
// ones a fresh reader gives when asked for that frame alone, whatever the
// order, through palette changes and deltas.
TEST_F(FlicFile, FramesPlayedOnEqualFramesReadAlone) {
    CFliBuilder fli;
    fli.AddChunk(11, {1, 0, 0, 3, 2, 2, 2, 4, 0, 0, 0, 0, 16});
    fli.AddChunk(15, {0, 4, 0, 0, 0xFE, 2, 1, 0xFE, 0, 1});
    fli.EndFrame();
    fli.AddChunk(12, {1, 0, 1, 0, 1, 1, 1, 2}); // line 1, column 1: entry 2
    fli.EndFrame();
    // One packet: skip 1 entry, set 1, and 40 * 4 = 160. The frame has no pixel chunk, so the new
    // colour must be remembered until frame 3 draws with it.
    fli.AddChunk(11, {1, 0, 1, 1, 40, 40, 0}); // entry 1 turns yellow
    fli.EndFrame();
    fli.AddChunk(12, {0, 0, 1, 0, 1, 3, 1, 1}); // line 0, column 3: entry 1
    fli.EndFrame();
    const std::vector<uint8_t> bytes = fli.File(kFliMagic, 4, 2);
    std::vector<std::vector<uint32_t>> alone;
    for (int i = 0; i < 4; ++i) {
        // A new reader for each frame has nothing decoded yet, so these pictures cannot depend on
        // the order of earlier calls.
        CFlicFile flic;
        ASSERT_TRUE(flic.OpenMemory(bytes.data(), bytes.size(), nullptr)) << flic.GetError();
        std::vector<uint32_t> out(8);
        ASSERT_TRUE(flic.GetFrame(i, out.data(), 4)) << i << ": " << flic.GetError();
        alone.push_back(out);
    }
    EXPECT_EQ(alone[3][3], FlicPaletteEntry(160, 160, 0)) << "drawn in the changed entry";
    CFlicFile flic;
    ASSERT_TRUE(flic.OpenMemory(bytes.data(), bytes.size(), nullptr)) << flic.GetError();
    // Plays straight on, goes back from 3 to 1, plays on again, returns to the start and then
    // jumps from 0 to 3 over the palette change.
    for (const int i : {0, 1, 2, 3, 1, 2, 3, 0, 3}) {
        // Zeroed for each call, so pixels that GetFrame failed to write would not be hidden by the
        // previous picture.
        std::vector<uint32_t> out(8);
        ASSERT_TRUE(flic.GetFrame(i, out.data(), 4)) << i << ": " << flic.GetError();
        EXPECT_EQ(out, alone[size_t(i)]) << "frame " << i;
    }
}

TEST_F(FlicFile, DamagedFilesAreRefusedWithTheFieldInError) {
    const auto frames = MakeFrames(6, 3, 3, 11);
    ASSERT_TRUE(Write(Path("good.flc"), 6, 3, frames));
    const std::vector<uint8_t> good = ReadFileBytes(Path("good.flc"));
    struct CCase {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
        // False when OpenMemory itself must refuse the bytes; true when the damage lies inside a
        // frame's packets and shows only once GetFrame decodes them.
        bool opens;
    };
    std::vector<CCase> cases;
    cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 100),
                     "shorter than the 128-byte header", false});
    auto magic = good;
    magic[4] = 0x34;
    cases.push_back({"magic", magic, "magic", false});
    auto unfinished = good;
    unfinished[14] = 0;
    cases.push_back({"unfinished", unfinished, "not finished", false});
    auto table = good;
    // Entry 1 starts at 128 + 8 and its size 4 bytes later. Two bytes of 0xFF make the size at
    // least 65535, far beyond this small file.
    table[128 + 8 + 4] = 0xFF; // frame 1 size
    table[128 + 8 + 5] = 0xFF;
    cases.push_back({"table", table, "frame 1:", false});
    auto cut = good;
    cut.resize(good.size() - 5);
    cases.push_back({"cut", cut, "frame 3: ", false}); // the ring frame
    auto packet = good;
    // The table's first word is the offset of frame 0, and the byte there is the count of its
    // first packet. The frame has only 18 pixels.
    packet[Le32(good, 128)] = 0x7F; // a literal of 127 pixels in a 6x3 key frame
    cases.push_back({"packet", packet, "frame 0: packet of 127 pixels", true});
    for (CCase& c : cases) {
        CFlicFile flic;
        const bool opened = flic.OpenMemory(c.bytes.data(), c.bytes.size(), nullptr);
        std::string error = flic.GetError();
        if (opened) {
            std::vector<uint32_t> out(18);
            EXPECT_FALSE(flic.GetFrame(0, out.data(), 6)) << c.name;
            error = flic.GetError();
        }
        EXPECT_EQ(opened, c.opens) << c.name << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        FuzzFlic(c.bytes.data(), c.bytes.size());
    }
}

TEST_F(FlicFile, AHugeFrameTheBytesCannotFillIsRefusedWithoutMakingIt) {
    // Headers that ask for 8192 x 4096 pixels, the largest frame taken (128
    // MiB), in files that hold no frame of that size.
    const int width = 8192, height = 4096;
    // Overwrites size bytes at a position, low byte first; the vector must already reach that far.
    auto put = [](std::vector<uint8_t>& bytes, size_t at, uint32_t v, int size) {
        for (int b = 0; b < size; ++b)
            bytes[at + size_t(b)] = uint8_t(v >> (8 * b));
    };
    auto header = [&](uint16_t magic, int depth) {
        CFlicHeader h;
        h.SetFrameCount(1);
        h.SetSize(width, height);
        std::vector<uint8_t> bytes(h.bytes.begin(), h.bytes.end());
        put(bytes, 4, magic, 2);
        put(bytes, 12, uint32_t(depth), 2);
        put(bytes, 14, 3, 2);   // finished
        put(bytes, 80, 128, 4); // FLC: where frame 0 starts
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases = {
        {"fli", header(kFliMagic, 8), "frame 0: header at 128 passes the end"},
        {"flc", header(kFlcMagic, 8), "frame 0: header at 128 passes the end"},
    };
    // The variant's key frame: one run packet of 128 pixels, in a table of
    // frame 0 and the ring frame.
    std::vector<uint8_t> variant = header(kFlicVariantMagic, 32);
    variant.resize(128 + 16);
    // Both entries, frame 0 and the ring frame, point to the same data: offset 144, just after the
    // 16-byte table, and size 5.
    for (size_t i = 0; i < 4; ++i)
        put(variant, 128 + 4 * i, i % 2 == 0 ? 144 : 5, 4);
    // Count byte 0xFF is a run of 255 - 127 = 128 pixels, followed by the four bytes of its pixel.
    for (const uint8_t b : {0xFF, 1, 2, 3, 0xFF})
        variant.push_back(b);
    cases.push_back({"variant", variant, "frame 0: 5 bytes cannot hold 33554432 pixels"});
    for (const Case& c : cases) {
        // Taken before opening, so memory claimed by OpenMemory counts as well as that of
        // GetFrame.
        const long before = PeakKilobytes();
        CFlicFile flic;
        ASSERT_TRUE(flic.OpenMemory(c.bytes.data(), c.bytes.size(), nullptr))
            << c.name << ": " << flic.GetError();
        EXPECT_EQ(flic.Width(), width);
        EXPECT_EQ(flic.Height(), height);
        // Room for two lines only, not for the 4096 of the frame: GetFrame has to refuse before it
        // writes the picture out.
        std::vector<uint32_t> row(size_t(width) * 2);
        EXPECT_FALSE(flic.GetFrame(0, row.data(), width)) << c.name;
        EXPECT_NE(flic.GetError().find(c.message), std::string::npos)
            << c.name << ": " << flic.GetError();
        // 64 MiB is half of what one decoded frame takes, so making even a single one would pass
        // the limit.
        EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << c.name;
        FuzzFlic(c.bytes.data(), c.bytes.size());
    }
}

TEST_F(FlicFile, FuzzCorpusReplays) {
    const fs::path folder = fs::path(QUORVANE_FUZZ_CORPUS_DIR) / "flic";
    ASSERT_TRUE(fs::is_directory(folder));
    int good = 0;
    for (const auto& [name, bytes] : ReadFuzzCorpus("flic")) {
        FuzzFlic(bytes.data(), bytes.size());
        CFlicFile flic;
        bool ok = flic.OpenMemory(bytes.data(), bytes.size(), nullptr);
        // ok is tested first, so a file that did not open gives an empty buffer and its size is
        // not asked for; the loop below then does not run either.
        std::vector<uint32_t> out(ok ? size_t(flic.Width()) * size_t(flic.Height()) : 0);
        for (int i = 0; ok && i < flic.FrameCount(); ++i)
            ok = flic.GetFrame(i, out.data(), flic.Width());
        // Files named "good-" must open and decode to the last frame, and "hand-" files must fail
        // at opening or at some frame. Other names are only run through, with no result expected.
        if (name.rfind("good-", 0) == 0) {
            EXPECT_TRUE(ok) << name << ": " << flic.GetError();
            ++good;
        } else if (name.rfind("hand-", 0) == 0) {
            EXPECT_FALSE(ok) << name;
        }
    }
    // Without this, a folder with no "good-" file would pass with nothing decoded.
    EXPECT_GE(good, 1);
}

} // namespace
