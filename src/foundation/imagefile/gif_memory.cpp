/*
 * Feeds a GIF held in memory to giflib and decodes a picture's LZW data into palette indices.
 * Codes of growing width are drawn from giflib's sub-blocks, expanded through a string table and
 * placed row by row by a cursor that knows the interlaced order. The picture's descriptor must
 * have been read first, because the size and interlacing come from gif->Image.
 */
#include "foundation/imagefile/gif_memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// At the end of the data fewer bytes than asked for are returned, which giflib takes as a read
// error. position must not pass size, or the subtraction would wrap; the minimum keeps it so.
int ReadFromMemory(GifFileType* gif, GifByteType* target, int length) {
    auto* source = static_cast<CGifMemorySource*>(gif->UserData);
    const size_t n = std::min(size_t(length < 0 ? 0 : length), source->size - source->position);
    std::memcpy(target, source->data + source->position, n);
    source->position += n;
    return int(n);
}

} // namespace

// The signature is checked before giflib is involved, the size test keeping memcmp within the
// data. The returned handle keeps a pointer to source, which must outlive it.
GifFileType* OpenGifMemory(CGifMemorySource& source, std::string& error) {
    if (source.size < 6 || (std::memcmp(source.data, "GIF87a", 6) != 0 &&
                            std::memcmp(source.data, "GIF89a", 6) != 0)) {
        error = "GIF: the file does not begin with \"GIF87a\" or \"GIF89a\"";
        return nullptr;
    }
    int code = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &code);
    if (!gif)
        error = GifFailure(code);
    return gif;
}

std::string GifFailure(int code) {
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + (text ? text : "unknown error " + std::to_string(code));
}

namespace {

// The picture's data as LZW codes: its sub-blocks read through giflib, the
// bits taken from the lowest up.
class CGifCodeReader {
public:
    explicit CGifCodeReader(GifFileType* gif) : m_gif(gif) {}

    // Starts the data; false when giflib cannot read it.
    bool Start(int& codeSize) {
        if (DGifGetCode(m_gif, &codeSize, &m_block) == GIF_ERROR)
            return false;
        m_at = 1;
        return true;
    }

    // The next code of bits bits; false when the data ends first (or
    // cannot be read: m_gif->Error is then set).
    bool Next(int bits, int& code) {
        // Codes cross byte and sub-block borders. With 9-bit codes, bytes 0x01 and 0x03 make
        // 0x301: the low 9 bits give 257, and 7 bits remain for the next code.
        while (m_count < bits) {
            // Byte 0 of a sub-block is its length, so its data runs from 1 to m_block[0]; a null
            // block marks the end.
            while (m_block && m_at > m_block[0]) {
                if (DGifGetCodeNext(m_gif, &m_block) == GIF_ERROR)
                    return false;
                m_at = 1;
            }
            if (!m_block)
                return false;
            m_bits |= uint64_t(m_block[m_at++]) << m_count;
            m_count += 8;
        }
        code = int(m_bits & ((uint64_t(1) << bits) - 1));
        m_bits >>= bits;
        m_count -= bits;
        return true;
    }

    // Reads the sub-blocks left after the picture's last code.
    bool Finish() {
        while (m_block)
            if (DGifGetCodeNext(m_gif, &m_block) == GIF_ERROR)
                return false;
        return true;
    }

    // After Next fails, true means the data ran out and false that giflib reported an error.
    bool Ended() const { return !m_block; }

private:
    GifFileType* m_gif;
    GifByteType* m_block = nullptr;
    int m_at = 1;
    uint64_t m_bits = 0;
    int m_count = 0;
};

// Where the decoded indices go: rows in the order the file stores them.
class CGifRowCursor {
public:
    CGifRowCursor(uint8_t* indices, int width, int height, bool interlaced)
        : m_indices(indices), m_width(width), m_height(height), m_interlaced(interlaced) {}

    size_t Left() const { return m_left; }
    void SetTotal(size_t total) { m_left = total; }

    // count must not exceed Left, or rows beyond the picture would be written. Runs are split at
    // row ends, since the next interlaced row is not the adjacent one.
    void Put(const uint8_t* values, size_t count) {
        while (count > 0) {
            const size_t n = std::min(count, size_t(m_width - m_x));
            std::memcpy(m_indices + size_t(m_row) * size_t(m_width) + size_t(m_x), values, n);
            values += n;
            count -= n;
            m_left -= n;
            m_x += int(n);
            if (m_x == m_width) {
                m_x = 0;
                NextRow();
            }
        }
    }

private:
    // Interlaced pictures store rows 0, 8, 16..., then 4, 12..., then 2,
    // 6..., then the odd rows.
    void NextRow() {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        if (!m_interlaced) {
            ++m_row;
            return;
        }
        m_row += kStep[m_pass];
        // A loop, as low pictures skip whole passes: height 5 gives rows 0, 4, 2, 1, 3, and height
        // 3 gives 0, 2, 1.
        while (m_row >= m_height && m_pass < 3) {
            ++m_pass;
            m_row = kStart[m_pass];
        }
    }

    uint8_t* m_indices;
    int m_width;
    int m_height;
    bool m_interlaced;
    int m_row = 0;
    int m_x = 0;
    int m_pass = 0;
    size_t m_left = 0;
};

} // namespace

bool ReadGifIndices(GifFileType* gif, uint8_t* indices, std::string& error) {
    const GifImageDesc& desc = gif->Image;
    constexpr int kMaxCodes = 4096;
    const auto damaged = [&error](const std::string& why) {
        error = "GIF: the picture's data is damaged: " + why;
        return false;
    };
    CGifCodeReader reader(gif);
    int minimum = 0;
    if (!reader.Start(minimum)) {
        error = GifFailure(gif->Error);
        return false;
    }
    if (minimum < 1 || minimum > 8)
        return damaged("LZW code size " + std::to_string(minimum) + " is not 1 to 8");
    CGifRowCursor cursor(indices, desc.Width, desc.Height, desc.Interlace);
    const size_t total = size_t(desc.Width) * size_t(desc.Height);
    cursor.SetTotal(total);
    // Each code's string: the code before it, its last index, its first
    // index and its length.
    std::vector<uint16_t> prefix(kMaxCodes), length(kMaxCodes);
    std::vector<uint8_t> suffix(kMaxCodes), first(kMaxCodes);
    // With a minimum of 8, clear is 256, end is 257 and the first free code is 258, read at 9
    // bits.
    const int clear = 1 << minimum, end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        suffix[size_t(i)] = first[size_t(i)] = uint8_t(i);
        length[size_t(i)] = 1;
    }
    uint8_t string[kMaxCodes];
    int bits = minimum + 1;
    int next = clear + 2;
    int previous = -1;
    while (cursor.Left() > 0) {
        int code = 0;
        if (!reader.Next(bits, code)) {
            if (!reader.Ended())
                error = GifFailure(gif->Error);
            else
                damaged("it ends after " + std::to_string(total - cursor.Left()) + " of its " +
                        std::to_string(total) + " pixels");
            return false;
        }
        if (code == clear) {
            bits = minimum + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return damaged("its end code comes after " + std::to_string(total - cursor.Left()) +
                           " of its " + std::to_string(total) + " pixels");
        int size = 0;
        if (code < next) {
            size = length[size_t(code)];
            // The new entry is the previous string plus the first index of this one. The first
            // code after a clear has no previous and adds none; a full table of 4096 stays as it
            // is until the next clear.
            if (previous >= 0 && next < kMaxCodes) {
                prefix[size_t(next)] = uint16_t(previous);
                suffix[size_t(next)] = first[size_t(code)];
                first[size_t(next)] = first[size_t(previous)];
                length[size_t(next)] = uint16_t(length[size_t(previous)] + 1);
                ++next;
            }
        } else if (code == next && previous >= 0 && next < kMaxCodes) {
            // The string before it and its own first index.
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = first[size_t(previous)];
            first[size_t(next)] = first[size_t(previous)];
            length[size_t(next)] = uint16_t(length[size_t(previous)] + 1);
            size = length[size_t(next)];
            ++next;
        } else {
            return damaged("code " + std::to_string(code) + " is not defined yet");
        }
        // The chain runs from the last index to the first, so string is filled backwards; at ends
        // on a code below clear, which is its own index.
        int at = code;
        for (int i = size - 1; i > 0; --i) {
            string[i] = suffix[size_t(at)];
            at = prefix[size_t(at)];
        }
        string[0] = uint8_t(at);
        cursor.Put(string, std::min(size_t(size), cursor.Left()));
        previous = code;
        // Once 512 is the next free code, 9 bits no longer hold it, so reading goes on with 10; 12
        // is the widest.
        if (next == (1 << bits) && bits < 12)
            ++bits;
    }
    // The loop stops at the last pixel without needing an end code; the sub-blocks left are read
    // so that giflib stands at the next record.
    if (!reader.Finish()) {
        error = GifFailure(gif->Error);
        return false;
    }
    return true;
}
