// FLIC animations: the program's 32-bit variant (magic 0x0B02) written and
// read, standard FLI (0xAF11) and FLC (0xAF12) read.
//
// The variant, all numbers little-endian:
//   0    uint32  file size; 0 until the file is finished
//   4    uint16  magic 0x0B02
//   6    int16   frame count N, at least 2
//   8    uint16  width;  10 uint16 height;  12 uint16 depth, 32
//   14   uint16  flags: 3 when finished
//   16   112 bytes, zero
//   128  (N + 1) x {uint32 offset from the file's start, uint32 size}: the
//        frames' data, entry N the ring frame that turns frame N - 1 back
//        into frame 0
// Frame 0 is a key frame of run-length packets per row; the others are
// deltas against the frame before (first and last changed line, then skip,
// run and literal packets per line). Pixels are 0xAARRGGBB words.
//
// Files to read are untrusted: the header, the frame table and every packet,
// chunk and palette run are checked against the bytes there are before use.
#pragma once

#include "media/temp_output.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 128-byte file header.
struct CFlicHeader {
    std::array<uint8_t, 128> bytes{};

    uint32_t FileSize() const;
    uint16_t Magic() const;
    int FrameCount() const; // signed 16 bits
    int Width() const;
    int Height() const;
    int Depth() const;
    int Flags() const;
    void SetFrameCount(int count);
    void SetSize(int width, int height);
};

constexpr uint16_t kFlicVariantMagic = 0x0B02;
constexpr uint16_t kFliMagic = 0xAF11;
constexpr uint16_t kFlcMagic = 0xAF12;

class CFlicFile {
public:
    CFlicFile() = default;
    ~CFlicFile();
    CFlicFile(const CFlicFile&) = delete;
    CFlicFile& operator=(const CFlicFile&) = delete;

    // Starts a variant file of header's frame count (at least 2) and size,
    // written into a temporary beside path. Completes header's magic, depth,
    // flags and size fields.
    bool Create(const std::string& path, CFlicHeader& header);
    // Frames go in order, 0 first; stride in pixels. After the last frame
    // the ring frame is written too.
    bool AddFrame(int index, const uint32_t* pixels, int stride);

    // Opens a file to read; inMemory reads it whole first. header, when
    // given, receives the file's header.
    bool Open(const std::string& path, CFlicHeader* header, bool inMemory);
    // Reads a file held in memory (copied).
    bool OpenMemory(const uint8_t* data, size_t size, CFlicHeader* header);
    // Frame index into out (stride pixels a row). background, when given, is
    // a width x height picture composited with every decoded pixel: under
    // it when backgroundBelow, else over it.
    bool GetFrame(int index, uint32_t* out, int stride, const uint32_t* background = nullptr,
                  bool backgroundBelow = true);

    // Writing: a file with all its frames is finished and renamed into
    // place (false when that failed); an unfinished one is removed. Reading:
    // closes.
    bool Close();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int FrameCount() const { return m_frameCount; }
    const std::string& GetError() const { return m_error; }

private:
    enum class State { Closed, Writing, Reading };

    bool Fail(std::string why);
    bool ParseOpened(CFlicHeader* header);
    // Reads the header of the file just opened; closes it on failure.
    bool FinishOpen(CFlicHeader* header);
    bool ReadBytes(uint64_t offset, size_t size, std::vector<uint8_t>& out);
    bool WriteEntry(int entry, const std::vector<uint8_t>& data);
    bool DecodeVariantFrame(int index, const uint32_t* background, bool below);
    bool DecodeFliFrames(int index, const uint32_t* background, bool below);
    // Makes the zeroed frame buffer, the first time a frame's bytes are read.
    void MakeFrame();
    void Put(size_t at, uint32_t pixel, const uint32_t* background, bool below);

    State m_state = State::Closed;
    CFlicHeader m_header;
    std::string m_path;
    CTemporaryOutput m_output;
    std::FILE* m_readFile = nullptr;
    std::vector<uint8_t> m_memory;
    bool m_inMemory = false;
    uint64_t m_length = 0;
    int m_width = 0;
    int m_height = 0;
    int m_frameCount = 0;
    uint16_t m_magic = 0;
    std::vector<uint32_t> m_table; // offset, size pairs
    std::vector<uint32_t> m_frame;
    std::vector<uint32_t> m_firstFrame; // writing: frame 0, for the ring frame
    int m_last = -1;
    // Reading an FLI or FLC: where the frame after m_last starts, so that
    // playing on decodes one frame rather than walking from the first.
    uint64_t m_nextFrameStart = 0;
    std::array<uint32_t, 256> m_palette{};
    std::string m_error;
};

// Packets of one frame of the variant, as the writer makes them.
void EncodeFlicKeyFrame(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out);
void EncodeFlicDelta(const uint32_t* previous, const uint32_t* pixels, int width, int height,
                     std::vector<uint8_t>& out);

// A palette colour of FLI/FLC: opaque, except near-black colours (red,
// green and blue all below 16), which are transparent.
uint32_t FlicPaletteEntry(uint8_t r, uint8_t g, uint8_t b);

// The fuzz entry of the FLIC reader: opens the bytes and draws the frames
// FuzzFramesToDraw names, as a movie figure shows them.
void FuzzFlic(const uint8_t* data, size_t size);
