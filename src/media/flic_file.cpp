/*
 * Writes and plays FLIC animations: a variant with 32-bit pixels and a frame table, and the
 * palette-based FLI and FLC kinds, which are only read. An object is closed, writing or reading,
 * and Create, Open and OpenMemory start only from closed. Writing goes Create, AddFrame for each
 * index in turn, then Close, which fills in the header and table that Create reserved. Reading
 * goes through ParseOpened, then GetFrame, which picks a decoder by the header's magic. Both
 * directions share m_frame, the last picture handled, and m_last, its index, because later frames
 * are stored as changes to the one before.
 */
#include "media/flic_file.h"

#include "foundation/raster/blend_over.h"
#include "foundation/raster/pixel_budget.h"
#include "media/byte_order_p.h"
#include "media/input_file_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 128;
// Close writes this value once the frames are in; until then the field holds 0, and ParseOpened
// refuses a file whose flags differ from it.
constexpr int kFinishedFlags = 3;
constexpr int kVariantDepth = 32;
// The size fields of frames and chunks count their own headers, so a size below these two values
// is an error. Refusing it also guarantees that the walk over frames and chunks moves forward.
constexpr uint32_t kFliFrameHeader = 16;
constexpr uint32_t kChunkHeader = 6;

// Type numbers as stored in a chunk's header. A type not listed here is stepped over by its size.
enum FliChunk : uint16_t {
    kColor256 = 4,
    kDeltaFlc = 7,
    kColor64 = 11,
    kDeltaFli = 12,
    kBlack = 13,
    kByteRun = 15,
    kCopy = 16,
};

// Bounds-checked reading of one frame's bytes: a read past the end marks
// the cursor bad and gives 0.
struct CCursor {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool bad = false;

    // The second size test matters when `at` lies past the end, where the unsigned subtraction
    // would wrap to a huge number. Once `bad` is set nothing more can be read, so a caller may do
    // several reads and test `bad` once afterwards.
    bool Has(size_t n) const { return !bad && size - at >= n && at <= size; }
    uint8_t U8() {
        if (!Has(1)) {
            bad = true;
            return 0;
        }
        return data[at++];
    }
    uint16_t U16() {
        if (!Has(2)) {
            bad = true;
            return 0;
        }
        at += 2;
        return ReadLe16(data + at - 2);
    }
    uint32_t Pixel() {
        if (!Has(4)) {
            bad = true;
            return 0;
        }
        at += 4;
        return ReadLe32(data + at - 4);
    }
};

// Stores the pixel low byte first, the order in which CCursor::Pixel() reads it back.
void PutPixel(std::vector<uint8_t>& out, uint32_t pixel) {
    uint8_t bytes[4];
    WriteLe32(bytes, pixel);
    out.insert(out.end(), bytes, bytes + 4);
}

// One row as key-frame packets.
void EncodeKeyRow(const uint32_t* row, int width, std::vector<uint8_t>& out) {
    int p = 0;
    while (p < width) {
        int same = 0;
        // `same` counts the repeats after the first pixel and stops at 127, all that seven bits
        // hold, so one packet covers at most 128 pixels.
        while (same < 127 && p + same + 1 < width && row[p + same + 1] == row[p])
            ++same;
        if (same > 0) {
            out.push_back(uint8_t(0x80 | same)); // same + 1 pixels
            PutPixel(out, row[p]);
            p += same + 1;
            continue;
        }
        int n = 1;
        // The literal ends just before two equal neighbours, so that they can open a run packet of
        // their own. At the last pixel of the row there is no neighbour to compare and it is
        // simply taken.
        while (n < 127 && p + n < width && !(p + n + 1 < width && row[p + n] == row[p + n + 1]))
            ++n;
        out.push_back(uint8_t(n));
        for (int i = 0; i < n; ++i)
            PutPixel(out, row[p + i]);
        p += n;
    }
}

} // namespace

uint32_t CFlicHeader::FileSize() const {
    return ReadLe32(bytes.data());
}
uint16_t CFlicHeader::Magic() const {
    return ReadLe16(bytes.data() + 4);
}
// The field is read as signed: stored 0xFFFF comes back as -1 and 0x8000 as -32768. Create and
// ParseOpened reject such counts with their lower limits, which leaves 32767 as the largest usable
// one.
int CFlicHeader::FrameCount() const {
    return int16_t(ReadLe16(bytes.data() + 6));
}
int CFlicHeader::Width() const {
    return ReadLe16(bytes.data() + 8);
}
int CFlicHeader::Height() const {
    return ReadLe16(bytes.data() + 10);
}
int CFlicHeader::Depth() const {
    return ReadLe16(bytes.data() + 12);
}
int CFlicHeader::Flags() const {
    return ReadLe16(bytes.data() + 14);
}
void CFlicHeader::SetFrameCount(int count) {
    WriteLe16(bytes.data() + 6, uint16_t(count));
}
// Both fields are 16 bits wide, so a size above 65535 loses its high bits here.
void CFlicHeader::SetSize(int width, int height) {
    WriteLe16(bytes.data() + 8, uint16_t(width));
    WriteLe16(bytes.data() + 10, uint16_t(height));
}

// Colours with all three parts below 16 get alpha 0 and the rest are opaque: (15, 15, 15) gives
// 0x000F0F0F, while (16, 0, 0) gives 0xFF100000.
uint32_t FlicPaletteEntry(uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t alpha = (r < 16 && g < 16 && b < 16) ? 0 : 0xFF000000u;
    return alpha | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// Rows are coded one by one, so a packet written here never crosses a row end. The key-frame
// decoder counts pixels over the whole picture and does not depend on that.
void EncodeFlicKeyFrame(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out) {
    out.clear();
    for (int y = 0; y < height; ++y)
        EncodeKeyRow(pixels + size_t(y) * size_t(width), width, out);
}

// The result is the first and last changed line as two 16-bit numbers, then packets for the lines
// between them, each line adding up to the full width. Both pictures must be packed to the width.
// `out` is cleared first, so its old contents do not matter.
void EncodeFlicDelta(const uint32_t* previous, const uint32_t* pixels, int width, int height,
                     std::vector<uint8_t>& out) {
    out.clear();
    const size_t count = size_t(width) * size_t(height);
    size_t first = 0;
    while (first < count && previous[first] == pixels[first])
        ++first;
    // The decoder returns as soon as the last line is below the first, so this pair means an
    // unchanged picture. An empty picture also ends here, before `count - 1` could wrap.
    if (first == count) {
        // Nothing changed: first line = height, last line = 0.
        out.resize(4);
        WriteLe16(out.data(), uint16_t(height));
        WriteLe16(out.data() + 2, 0);
        return;
    }
    size_t last = count - 1;
    // No lower bound is needed: the pixel at `first` is known to differ and stops the search.
    while (previous[last] == pixels[last])
        --last;
    const int firstLine = int(first / size_t(width)), lastLine = int(last / size_t(width));
    out.resize(4);
    WriteLe16(out.data(), uint16_t(firstLine));
    WriteLe16(out.data() + 2, uint16_t(lastLine));
    // Three packets are used: 0 and a count to skip, 0x80 plus run length less one and a pixel, or
    // a count and its literal pixels. If A A A A A becomes A B B C A, the line is coded as 0 1,
    // 0x81 B, 1 C, 0 1.
    for (int y = firstLine; y <= lastLine; ++y) {
        const uint32_t* was = previous + size_t(y) * size_t(width);
        const uint32_t* now = pixels + size_t(y) * size_t(width);
        auto changed = [&](int x) { return was[x] != now[x]; };
        int p = 0;
        while (p < width) {
            if (!changed(p)) {
                int n = 1;
                while (n < 127 && p + n < width && !changed(p + n))
                    ++n;
                out.push_back(0);
                out.push_back(uint8_t(n));
                p += n;
                continue;
            }
            int run = 1;
            // A run takes in changed pixels only, so it ends at an unchanged one even if the
            // colour goes on. It has 2 to 128 pixels; 0x80 itself is never written, and the delta
            // decoder reads that byte as an empty packet.
            while (run < 128 && p + run < width && changed(p + run) && now[p + run] == now[p])
                ++run;
            if (run > 1) {
                out.push_back(uint8_t(0x80 | (run - 1)));
                PutPixel(out, now[p]);
                p += run;
                continue;
            }
            int n = 1;
            // The literal ends at an unchanged pixel, which a skip codes in two bytes, or before
            // two changed pixels of equal colour, which a run codes in five.
            while (n < 127 && p + n < width && changed(p + n) &&
                   !(p + n + 1 < width && changed(p + n + 1) && now[p + n] == now[p + n + 1]))
                ++n;
            out.push_back(uint8_t(n));
            for (int i = 0; i < n; ++i)
                PutPixel(out, now[p + i]);
            p += n;
        }
    }
}

// Destroying an object before its last frame was added discards the output, through Close.
CFlicFile::~CFlicFile() {
    Close();
}

// Returns false so that callers can write `return Fail(...)`. Data opened from memory has no path,
// and its message then stands alone.
bool CFlicFile::Fail(std::string why) {
    m_error = m_path.empty() ? why : m_path + ": " + why;
    return false;
}

// The caller supplies the frame count and size in `header`; the file size, magic, depth and flags
// are overwritten in the caller's copy too. Size and flags stay 0 until Close, so a half-written
// file fails the flags test when opened.
bool CFlicFile::Create(const std::string& path, CFlicHeader& header) {
    m_error.clear();
    m_path = path;
    if (m_state != State::Closed)
        return Fail("a FLIC file is open already");
    const int frames = header.FrameCount();
    if (frames < 2)
        return Fail("frame count " + std::to_string(frames) + ", at least 2 are needed");
    const int width = header.Width(), height = header.Height();
    if (width < 1 || height < 1)
        return Fail("frame size " + std::to_string(width) + "x" + std::to_string(height));
    WriteLe32(header.bytes.data(), 0);
    WriteLe16(header.bytes.data() + 4, kFlicVariantMagic);
    WriteLe16(header.bytes.data() + 12, kVariantDepth);
    WriteLe16(header.bytes.data() + 14, 0);
    m_header = header;
    if (!m_output.Create(path, m_error))
        return false;
    // Reserves the header and a table of two 32-bit numbers per entry, with one entry more than
    // there are frames. For 2 frames that is 128 + 3 * 8 = 152 bytes, so the first frame's data
    // starts at offset 152.
    std::vector<uint8_t> start(kHeaderSize + size_t(frames + 1) * 8, 0);
    std::copy(header.bytes.begin(), header.bytes.end(), start.begin());
    if (std::fwrite(start.data(), 1, start.size(), m_output.File()) != start.size()) {
        m_output.Discard();
        return Fail(std::string("write failed: ") + std::strerror(errno));
    }
    m_length = start.size();
    m_width = width;
    m_height = height;
    m_frameCount = frames;
    m_table.assign(size_t(frames + 1) * 2, 0);
    m_frame.assign(size_t(width) * size_t(height), 0);
    m_last = -1;
    m_state = State::Writing;
    return true;
}

// Appends one frame's bytes and notes their offset and size in the table. The table and m_length
// change only after the whole write succeeds, so a later attempt seeks to the same offset and
// overwrites a partial one.
bool CFlicFile::WriteEntry(int entry, const std::vector<uint8_t>& data) {
    // Testing the end, not just the start, also keeps the total length within the 32-bit size
    // field that Close fills in.
    if (m_length + data.size() > 0xFFFFFFFFu)
        return Fail("frame " + std::to_string(entry) + " would pass the 4 GiB the table holds");
    std::FILE* file = m_output.File();
    if (fseeko(file, off_t(m_length), SEEK_SET) != 0 ||
        std::fwrite(data.data(), 1, data.size(), file) != data.size())
        return Fail(std::string("write failed: ") + std::strerror(errno));
    m_table[size_t(entry) * 2] = uint32_t(m_length);
    m_table[size_t(entry) * 2 + 1] = uint32_t(data.size());
    m_length += data.size();
    return true;
}

// Frames must come in order without gaps, starting at 0. `stride` is in pixels, not bytes, and may
// exceed the width. Frame 0 is stored whole and each later one as a delta against m_frame.
bool CFlicFile::AddFrame(int index, const uint32_t* pixels, int stride) {
    if (m_state != State::Writing || !pixels || index < 0 || index >= m_frameCount ||
        index != m_last + 1 || stride < m_width)
        return Fail("frame " + std::to_string(index) + " cannot be added after frame " +
                    std::to_string(m_last));
    // Rows packed to the width.
    std::vector<uint32_t> packed;
    const uint32_t* source = pixels;
    if (stride != m_width) {
        packed.resize(m_frame.size());
        for (int y = 0; y < m_height; ++y)
            std::copy_n(pixels + size_t(y) * size_t(stride), m_width,
                        packed.begin() + ptrdiff_t(size_t(y) * size_t(m_width)));
        source = packed.data();
    }
    std::vector<uint8_t> data;
    if (index == 0) {
        EncodeFlicKeyFrame(source, m_width, m_height, data);
        // Kept until the last frame, when the step back to the start is coded against it.
        m_firstFrame.assign(source, source + m_frame.size());
    } else {
        EncodeFlicDelta(m_frame.data(), source, m_width, m_height, data);
    }
    if (!WriteEntry(index, data))
        return false;
    // m_frame and m_last move on only after the entry is written, so after a failed write they
    // still describe the last stored frame and the same index can be tried again.
    std::copy(source, source + m_frame.size(), m_frame.begin());
    m_last = index;
    if (index == m_frameCount - 1) {
        // The extra table entry is a delta from the last frame back to the first, for a player
        // that loops. m_frame already holds the last frame at this point. GetFrame does not use
        // this entry; it goes back to frame 0 instead.
        EncodeFlicDelta(m_frame.data(), m_firstFrame.data(), m_width, m_height, data);
        if (!WriteEntry(m_frameCount, data))
            return false;
        m_firstFrame.clear();
    }
    return true;
}

// Returns true when there was nothing to write, so calling it on a closed object does no harm. It
// leaves the error text of a reading object alone.
bool CFlicFile::Close() {
    bool ok = true;
    if (m_state == State::Writing) {
        const bool complete = m_last == m_frameCount - 1;
        if (complete) {
            WriteLe32(m_header.bytes.data(), uint32_t(m_length));
            WriteLe16(m_header.bytes.data() + 14, kFinishedFlags);
            std::vector<uint8_t> start(m_header.bytes.begin(), m_header.bytes.end());
            // Has exactly the length Create reserved, since m_table holds two 4-byte numbers per
            // entry; a longer block would overwrite the first frame.
            start.resize(kHeaderSize + m_table.size() * 4);
            for (size_t i = 0; i < m_table.size(); ++i)
                WriteLe32(start.data() + kHeaderSize + i * 4, m_table[i]);
            std::FILE* file = m_output.File();
            ok = fseeko(file, 0, SEEK_SET) == 0 &&
                 std::fwrite(start.data(), 1, start.size(), file) == start.size();
            ok = ok ? m_output.Commit(m_error) : Fail("write failed");
        } else {
            // A cancelled or failed export leaves nothing behind.
            m_output.Discard();
            ok = false;
        }
    }
    // Tested apart from m_state, because Open calls Close on failures that come before the state
    // becomes Reading.
    if (m_readFile)
        std::fclose(m_readFile);
    m_readFile = nullptr;
    m_memory.clear();
    m_memory.shrink_to_fit();
    m_inMemory = false;
    m_table.clear();
    m_frame.clear();
    m_frame.shrink_to_fit();
    m_firstFrame.clear();
    m_palette.fill(0);
    m_last = -1;
    m_state = State::Closed;
    return ok;
}

// With `inMemory` the whole file is read at once, up to 2 GiB, and the handle is closed; otherwise
// the handle stays open and ReadBytes seeks in it for each request.
bool CFlicFile::Open(const std::string& path, CFlicHeader* header, bool inMemory) {
    m_error.clear();
    m_path = path;
    if (m_state != State::Closed)
        return Fail("a FLIC file is open already");
    std::string why;
    m_readFile = OpenInputFile(path, m_length, why);
    if (!m_readFile)
        return Fail(why);
    if (inMemory) {
        if (m_length == 0 || m_length > (uint64_t(1) << 31)) {
            Close();
            return Fail("file of " + std::to_string(m_length) +
                        " bytes cannot be read into memory");
        }
        m_memory.resize(size_t(m_length));
        const size_t got = std::fread(m_memory.data(), 1, m_memory.size(), m_readFile);
        std::fclose(m_readFile);
        m_readFile = nullptr;
        if (got != m_memory.size()) {
            Close();
            return Fail("short read");
        }
        m_inMemory = true;
    }
    return FinishOpen(header);
}

bool CFlicFile::OpenMemory(const uint8_t* data, size_t size, CFlicHeader* header) {
    m_error.clear();
    m_path.clear();
    if (m_state != State::Closed)
        return Fail("a FLIC file is open already");
    // The bytes are copied, so the caller's buffer may go away after the call.
    m_memory.assign(data, data + size);
    m_inMemory = true;
    m_length = size;
    return FinishOpen(header);
}

// The state is set first so that Close treats the object as a reader and leaves m_output alone. On
// failure the object ends up closed, with the parser's message kept.
bool CFlicFile::FinishOpen(CFlicHeader* header) {
    m_state = State::Reading;
    if (ParseOpened(header))
        return true;
    const std::string error = m_error;
    Close();
    m_error = error;
    return false;
}

bool CFlicFile::ReadBytes(uint64_t offset, size_t size, std::vector<uint8_t>& out) {
    // Comparing against what is left after `offset` avoids the sum `offset + size`, and the first
    // test keeps the subtraction from wrapping.
    if (offset > m_length || size > m_length - offset)
        return Fail(std::to_string(size) + " bytes at " + std::to_string(offset) +
                    " pass the end of the " + std::to_string(m_length) + "-byte file");
    if (m_inMemory) {
        out.assign(m_memory.begin() + ptrdiff_t(offset),
                   m_memory.begin() + ptrdiff_t(offset + size));
        return true;
    }
    out.resize(size);
    if (fseeko(m_readFile, off_t(offset), SEEK_SET) != 0 ||
        std::fread(out.data(), 1, size, m_readFile) != size)
        return Fail("read failed at " + std::to_string(offset));
    return true;
}

// Checks what the decoders rely on, before any memory is sized from the header: finished flags,
// picture size, frame count and the total pixel budget. The variant's table is read and checked
// here too; FLI and FLC have none, and their frames are found by walking the file.
bool CFlicFile::ParseOpened(CFlicHeader* header) {
    std::vector<uint8_t> bytes;
    if (m_length < kHeaderSize)
        return Fail("file of " + std::to_string(m_length) +
                    " bytes is shorter than the 128-byte header");
    if (!ReadBytes(0, kHeaderSize, bytes))
        return false;
    std::copy(bytes.begin(), bytes.end(), m_header.bytes.begin());
    m_magic = m_header.Magic();
    if (m_magic != kFlicVariantMagic && m_magic != kFliMagic && m_magic != kFlcMagic)
        return Fail("magic " + std::to_string(m_magic) + ", expected 0x0B02, 0xAF11 or 0xAF12");
    if (m_header.Flags() != kFinishedFlags)
        return Fail("flags " + std::to_string(m_header.Flags()) +
                    ": the file was not finished (expected 3)");
    m_width = m_header.Width();
    m_height = m_header.Height();
    m_frameCount = m_header.FrameCount();
    // Every frame is a picture of the header's size, played one at a time.
    if (std::string excess = PictureBudgetExcess("frame size", m_width, m_height); !excess.empty())
        return Fail(excess);
    if (m_frameCount < 1)
        return Fail("frame count " + std::to_string(m_frameCount) + ", expected at least 1");
    if (std::string excess = FramesBudgetExcess(m_frameCount, m_width, m_height, kMoviePixelBudget);
        !excess.empty())
        return Fail(excess);
    if (m_magic == kFlicVariantMagic) {
        if (m_header.Depth() != kVariantDepth)
            return Fail("depth " + std::to_string(m_header.Depth()) + ", expected 32");
        const size_t entries = size_t(m_frameCount) + 1;
        if (!ReadBytes(kHeaderSize, entries * 8, bytes))
            return Fail("the frame table of " + std::to_string(entries) +
                        " entries passes the end of the file");
        m_table.resize(entries * 2);
        for (size_t i = 0; i < entries; ++i) {
            const uint32_t offset = ReadLe32(bytes.data() + i * 8);
            const uint32_t size = ReadLe32(bytes.data() + i * 8 + 4);
            // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
            // pass the test.
            if (uint64_t(offset) + size > m_length)
                return Fail("frame " + std::to_string(i) + ": " + std::to_string(size) +
                            " bytes at " + std::to_string(offset) + " pass the end of the " +
                            std::to_string(m_length) + "-byte file");
            m_table[i * 2] = offset;
            m_table[i * 2 + 1] = size;
        }
    }
    // Filled only when all checks have passed; a caller that does not want the header passes null.
    if (header)
        *header = m_header;
    m_palette.fill(0);
    // The frame buffer is made once a frame's bytes are read: a header may
    // ask for a frame of a gigabyte that the file's bytes never fill.
    m_frame.clear();
    m_frame.shrink_to_fit();
    m_last = -1;
    return true;
}

// Leaves an existing buffer untouched, since the next delta is decoded over the picture in it.
void CFlicFile::MakeFrame() {
    if (m_frame.empty())
        m_frame.assign(size_t(m_width) * size_t(m_height), 0);
}

// `at` is not checked here, so callers must keep it inside the picture. The background is indexed
// with the same number, which means it must be m_width * m_height pixels with no gaps between
// rows.
void CFlicFile::Put(size_t at, uint32_t pixel, const uint32_t* background, bool below) {
    if (background)
        pixel =
            below ? BlendPixelOver(pixel, background[at]) : BlendPixelOver(background[at], pixel);
    m_frame[at] = pixel;
}

// m_frame holds pixels already blended with the background. Asking for the same index again copies
// that picture without looking at `background`, and pixels a delta skips keep the blend from when
// they were last written.
bool CFlicFile::GetFrame(int index, uint32_t* out, int stride, const uint32_t* background,
                         bool backgroundBelow) {
    if (m_state != State::Reading || !out || stride < m_width || index < 0 || index >= m_frameCount)
        return Fail("frame " + std::to_string(index) + " cannot be read");
    if (index != m_last) {
        const bool ok = m_magic == kFlicVariantMagic
                            ? DecodeVariantFrame(index, background, backgroundBelow)
                            : DecodeFliFrames(index, background, backgroundBelow);
        if (!ok) {
            // The buffer holds a part-decoded frame: start over next time.
            m_last = -1;
            return false;
        }
        m_last = index;
    }
    if (stride == m_width) {
        std::copy(m_frame.begin(), m_frame.end(), out);
    } else {
        for (int y = 0; y < m_height; ++y)
            std::copy_n(m_frame.begin() + ptrdiff_t(size_t(y) * size_t(m_width)), m_width,
                        out + size_t(y) * size_t(stride));
    }
    return true;
}

bool CFlicFile::DecodeVariantFrame(int index, const uint32_t* background, bool below) {
    std::vector<uint8_t> data;
    const size_t pixels = size_t(m_width) * size_t(m_height);
    // Decodes frame 0 into m_frame, overwriting every pixel, so it can start from any earlier
    // contents.
    auto key = [&]() {
        if (!ReadBytes(m_table[0], m_table[1], data))
            return false;
        // The densest coding, a run packet, takes 5 bytes for 128 pixels.
        if (data.size() / 5 < (pixels + 127) / 128)
            return Fail("frame 0: " + std::to_string(data.size()) + " bytes cannot hold " +
                        std::to_string(pixels) + " pixels");
        MakeFrame();
        CCursor in{data.data(), data.size()};
        size_t at = 0;
        if (in.Has(1) && data[0] == 0) {
            // Raw: the pixels follow the zero byte.
            in.at = 1;
            for (; at < pixels; ++at) {
                const uint32_t pixel = in.Pixel();
                if (in.bad)
                    return Fail("frame 0: raw pixels end at pixel " + std::to_string(at));
                Put(at, pixel, background, below);
            }
            return true;
        }
        while (at < pixels) {
            const uint8_t c = in.U8();
            if (in.bad)
                return Fail("frame 0: packets end at pixel " + std::to_string(at) + " of " +
                            std::to_string(pixels));
            // 0x82 means one pixel repeated 3 times and 0x03 means 3 pixels that follow. Counts of
            // 0 are refused, so each packet moves `at` forward.
            const size_t n = (c & 0x80) ? size_t(c & 0x7F) + 1 : c;
            if (n == 0 || n > pixels - at)
                return Fail("frame 0: packet of " + std::to_string(n) + " pixels at pixel " +
                            std::to_string(at) + " of " + std::to_string(pixels));
            if (c & 0x80) {
                const uint32_t pixel = in.Pixel();
                for (size_t i = 0; i < n; ++i)
                    Put(at + i, pixel, background, below);
            } else {
                for (size_t i = 0; i < n; ++i)
                    Put(at + i, in.Pixel(), background, below);
            }
            if (in.bad)
                return Fail("frame 0: packet at pixel " + std::to_string(at) +
                            " passes the end of the frame's data");
            at += n;
        }
        return true;
    };
    auto delta = [&](int k) {
        if (!ReadBytes(m_table[size_t(k) * 2], m_table[size_t(k) * 2 + 1], data))
            return false;
        CCursor in{data.data(), data.size()};
        // The two reads happen in the order written, since each declarator is completed before the
        // next.
        const int first = in.U16(), last = in.U16();
        if (in.bad)
            return Fail("frame " + std::to_string(k) + ": delta of " + std::to_string(data.size()) +
                        " bytes, expected at least 4");
        // Has to precede the height test: the encoder marks an unchanged picture with first =
        // height and last = 0.
        if (last < first)
            return true;
        if (last >= m_height)
            return Fail("frame " + std::to_string(k) + ": last changed line " +
                        std::to_string(last) + " of a " + std::to_string(m_height) +
                        "-line picture");
        for (int y = first; y <= last; ++y) {
            const size_t row = size_t(y) * size_t(m_width);
            int x = 0;
            while (x < m_width) {
                const uint8_t c = in.U8();
                int n = 0;
                if (c == 0) {
                    n = in.U8();
                } else if (c & 0x80) {
                    // Unlike in the key frame, 0x80 stands for no pixels here and has no pixel
                    // after it. Such empty packets do not advance `x`, but each uses up at least a
                    // byte, so the loop ends when the data does.
                    n = (c & 0x7F) ? (c & 0x7F) + 1 : 0;
                } else {
                    n = c;
                }
                if (in.bad || n > m_width - x)
                    return Fail("frame " + std::to_string(k) + ", line " + std::to_string(y) +
                                ": packets do not add up to the width " + std::to_string(m_width));
                if (c == 0) {
                } else if (c & 0x80) {
                    const uint32_t pixel = n ? in.Pixel() : 0;
                    for (int i = 0; i < n; ++i)
                        Put(row + size_t(x + i), pixel, background, below);
                } else {
                    for (int i = 0; i < n; ++i)
                        Put(row + size_t(x + i), in.Pixel(), background, below);
                }
                if (in.bad)
                    return Fail("frame " + std::to_string(k) + ", line " + std::to_string(y) +
                                ": a packet passes the end of the frame's data");
                x += n;
            }
        }
        return true;
    };
    if (index == 0)
        return key();
    // Deltas only lead forward. After frame 5, asking for 8 decodes 6, 7 and 8, while asking for 3
    // starts from the key frame and decodes 1 to 3.
    if (m_last < 0 || m_last > index) {
        if (!key())
            return false;
        m_last = 0;
    }
    for (int k = m_last + 1; k <= index; ++k) {
        if (!delta(k))
            return false;
        m_last = k;
    }
    return true;
}

// These files have no frame table, so a frame's position is known only from the sizes of those
// before it. Jumping ahead therefore also starts from the first frame; only the direct successor
// uses m_nextFrameStart.
bool CFlicFile::DecodeFliFrames(int index, const uint32_t* background, bool below) {
    // The next frame is decoded over the last one, whose palette stands;
    // any other starts over from the first frame.
    const bool stepping = m_last >= 0 && index == m_last + 1;
    uint64_t frameStart = kHeaderSize;
    if (stepping)
        frameStart = m_nextFrameStart;
    else if (m_magic == kFlcMagic)
        frameStart = ReadLe32(m_header.bytes.data() + 80);
    const int width = m_width, height = m_height;
    std::vector<uint8_t> data;
    for (int j = stepping ? index : 0; j <= index; ++j) {
        const std::string where = "frame " + std::to_string(j);
        if (!ReadBytes(frameStart, kFliFrameHeader, data))
            return Fail(where + ": header at " + std::to_string(frameStart) +
                        " passes the end of the file");
        const uint32_t frameSize = ReadLe32(data.data());
        const int chunks = ReadLe16(data.data() + 6);
        // The header read just above succeeded, so frameStart is within the file and the
        // subtraction cannot wrap.
        if (frameSize < kFliFrameHeader || frameSize > m_length - frameStart)
            return Fail(where + ": size " + std::to_string(frameSize) + " at " +
                        std::to_string(frameStart) + ", the file has " +
                        std::to_string(m_length - frameStart) + " bytes left");
        if (!ReadBytes(frameStart, frameSize, data))
            return false;
        MakeFrame();
        size_t chunkStart = kFliFrameHeader;
        // The chunk count is only an upper limit: the walk also ends when too few bytes remain for
        // another chunk header.
        for (int c = 0; c < chunks && chunkStart + kChunkHeader <= data.size(); ++c) {
            const uint32_t chunkSize = ReadLe32(data.data() + chunkStart);
            const uint16_t type = ReadLe16(data.data() + chunkStart + 4);
            if (chunkSize < kChunkHeader || chunkSize > data.size() - chunkStart)
                return Fail(where + ", chunk " + std::to_string(c) + ": size " +
                            std::to_string(chunkSize) + ", the frame has " +
                            std::to_string(data.size() - chunkStart) + " bytes left");
            CCursor in{data.data() + chunkStart + kChunkHeader, chunkSize - kChunkHeader};
            const std::string chunkWhere =
                where + ", chunk " + std::to_string(c) + " (type " + std::to_string(type) + ")";
            // The palette is looked up while drawing, so m_frame holds colours rather than
            // indices, and a palette chunk affects only pixels drawn after it.
            auto index8 = [&](size_t at, uint8_t colour) {
                Put(at, m_palette[colour], background, below);
            };
            // n pixels from at: one index repeated, or n indices in turn.
            auto indexRun = [&](size_t at, int n, bool repeat) {
                const uint8_t colour = repeat ? in.U8() : 0;
                for (int i = 0; i < n; ++i)
                    index8(at + size_t(i), repeat ? colour : in.U8());
            };
            switch (type) {
            case kColor256:
            case kColor64: {
                // The 64-level palette has 6-bit parts, scaled up to bytes here: 63 becomes 252.
                const int shift = type == kColor64 ? 2 : 0;
                const int packets = in.U16();
                int entry = 0;
                for (int p = 0; p < packets && !in.bad; ++p) {
                    // Each packet first skips entries, counted from where the previous packet
                    // ended. A count of 0 means 256, so the bytes 0 0 introduce a full palette.
                    entry += in.U8();
                    int count = in.U8();
                    if (count == 0)
                        count = 256;
                    if (entry + count > 256)
                        return Fail(chunkWhere + ": palette run of " + std::to_string(count) +
                                    " colours from entry " + std::to_string(entry) +
                                    " passes entry 255");
                    for (int i = 0; i < count; ++i) {
                        const uint8_t r = uint8_t(in.U8() << shift);
                        const uint8_t g = uint8_t(in.U8() << shift);
                        const uint8_t b = uint8_t(in.U8() << shift);
                        m_palette[size_t(entry + i)] = FlicPaletteEntry(r, g, b);
                    }
                    entry += count;
                }
                if (in.bad)
                    return Fail(chunkWhere + ": palette passes the end of the chunk");
                break;
            }
            case kBlack:
                // Fills with palette entry 0, whatever colour that is at the moment.
                for (size_t at = 0; at < m_frame.size(); ++at)
                    index8(at, 0);
                break;
            case kCopy:
                // Tested before anything is drawn. Extra bytes after the pixels are accepted,
                // since the next chunk is found by chunk size.
                if (!in.Has(m_frame.size()))
                    return Fail(chunkWhere + ": " + std::to_string(in.size) + " bytes, " +
                                std::to_string(m_frame.size()) + " expected");
                for (size_t at = 0; at < m_frame.size(); ++at)
                    index8(at, in.U8());
                break;
            case kByteRun:
                for (int y = 0; y < height; ++y) {
                    in.U8(); // the old packet count, unreliable
                    int x = 0;
                    while (x < width) {
                        // The byte is signed: 5 repeats the next index five times, and 0xFD, which
                        // is -3, is followed by three separate indices. The line ends when the
                        // runs fill the width.
                        const int count = int8_t(in.U8());
                        const int n = count < 0 ? -count : count;
                        if (in.bad || n == 0 || n > width - x)
                            return Fail(chunkWhere + ", line " + std::to_string(y) +
                                        ": runs do not add up to the width " +
                                        std::to_string(width));
                        const size_t row = size_t(y) * size_t(width);
                        indexRun(row + size_t(x), n, count > 0);
                        if (in.bad)
                            return Fail(chunkWhere + ": a run passes the end of the chunk");
                        x += n;
                    }
                }
                break;
            case kDeltaFli: {
                int y = in.U16();
                const int lines = in.U16();
                if (in.bad || y + lines > height)
                    return Fail(chunkWhere + ": lines " + std::to_string(y) + " + " +
                                std::to_string(lines) + " of a " + std::to_string(height) +
                                "-line picture");
                for (int l = 0; l < lines; ++l, ++y) {
                    const size_t row = size_t(y) * size_t(width);
                    const int packets = in.U8();
                    int x = 0;
                    for (int p = 0; p < packets; ++p) {
                        x += in.U8();
                        const int count = int8_t(in.U8());
                        const int n = count < 0 ? -count : count;
                        // The skip alone may carry `x` past the width; `width - x` is then
                        // negative and even a packet of no pixels is refused.
                        if (in.bad || n > width - x)
                            return Fail(chunkWhere + ", line " + std::to_string(y) +
                                        ": packet passes the line's end");
                        indexRun(row + size_t(x), n, count < 0);
                        if (in.bad)
                            return Fail(chunkWhere + ": a packet passes the end of the chunk");
                        x += n;
                    }
                }
                break;
            }
            case kDeltaFlc: {
                // Counts only lines that carry packets; lines passed over by skip words are not
                // included.
                const int lines = in.U16();
                int y = 0;
                for (int l = 0; l < lines; ++l) {
                    int packets = 0;
                    // Reads words until one gives the packet count. The top two bits choose: 11
                    // skips lines, so 0xFFFE moves down 2; 10 puts the low byte in the line's last
                    // pixel; anything else is the count. Each turn takes two bytes, so the loop
                    // ends with the chunk at the latest.
                    for (;;) {
                        const uint16_t word = in.U16();
                        if (in.bad)
                            return Fail(chunkWhere + ": line words pass the end of the chunk");
                        if ((word & 0xC000) == 0xC000) {
                            y += -int(int16_t(word));
                        } else if ((word & 0xC000) == 0x8000) {
                            // The last pixel of an odd-width line.
                            if (y < height)
                                index8(size_t(y) * size_t(width) + size_t(width - 1),
                                       uint8_t(word));
                        } else {
                            packets = word;
                            break;
                        }
                    }
                    // Tested after the words, because a skip may have moved `y` below the picture.
                    if (y >= height)
                        return Fail(chunkWhere + ": line " + std::to_string(y) + " of a " +
                                    std::to_string(height) + "-line picture");
                    const size_t row = size_t(y) * size_t(width);
                    int x = 0;
                    for (int p = 0; p < packets; ++p) {
                        x += in.U8();
                        const int count = int8_t(in.U8());
                        // Counts are in pairs of pixels, and the sign is the reverse of kByteRun:
                        // 3 is followed by six indices, while -3 is followed by one pair drawn
                        // three times.
                        const int n = 2 * (count < 0 ? -count : count);
                        if (in.bad || n > width - x)
                            return Fail(chunkWhere + ", line " + std::to_string(y) +
                                        ": packet passes the line's end");
                        if (count > 0) {
                            for (int i = 0; i < n; ++i)
                                index8(row + size_t(x + i), in.U8());
                        } else {
                            const uint8_t a = in.U8(), b = in.U8();
                            for (int i = 0; i < n; i += 2) {
                                index8(row + size_t(x + i), a);
                                index8(row + size_t(x + i + 1), b);
                            }
                        }
                        if (in.bad)
                            return Fail(chunkWhere + ": a packet passes the end of the chunk");
                        x += n;
                    }
                    ++y;
                }
                break;
            }
            default:
                // Thumbnails and the other kinds carry nothing shown.
                break;
            }
            // Moves by the stated size, not by what was read, so padding at the end of a chunk is
            // passed over.
            chunkStart += chunkSize;
        }
        frameStart += frameSize;
    }
    // Stored only when all frames up to `index` decoded. After a failure GetFrame sets m_last to
    // -1, so an old position is not used for stepping.
    m_nextFrameStart = frameStart;
    return true;
}

// Runs arbitrary bytes through opening and decoding. A refused input simply ends the call, and
// GetFrame's result is ignored because a decoding error is an expected outcome.
void FuzzFlic(const uint8_t* data, size_t size) {
    CFlicFile flic;
    if (!flic.OpenMemory(data, size, nullptr))
        return;
    // The header was held to the picture budget.
    const int64_t pixels = int64_t(flic.Width()) * flic.Height();
    // Rows are packed, as GetFrame is given the width as its stride, so width times height pixels
    // are enough.
    std::vector<uint32_t> out(static_cast<size_t>(pixels));
    for (const int frame : FuzzFramesToDraw(flic.FrameCount(), pixels))
        flic.GetFrame(frame, out.data(), flic.Width());
}
