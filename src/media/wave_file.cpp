/*
 * Reads and writes RIFF waves through one object that either reads a file, reads memory or writes
 * a file. When reading, the chunks are walked once to find the format and the data, and Read then
 * works through the data by counting down m_dataLeft. When writing, Open puts out a header with
 * provisional sizes, Write appends and counts in m_written, and Close goes back to fill in the
 * sizes before it commits the temporary. A stream being written belongs to m_output, which closes
 * it; a stream being read is closed by Close.
 */
#include "media/wave_file.h"

#include "media/byte_order_p.h"
#include "media/input_file_p.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Stands in the "fact" chunk while the file is being written; Close replaces it with 0.
constexpr uint32_t kFactUnfinished = 0xFFFFFFFFu;
// Offsets of the file we write: RIFF header 12 bytes, then "fmt ".
constexpr uint64_t kRiffSizeOffset = 4;
// Close finds the "fact" value from this offset and the stored size of the "fmt " chunk, so the
// chunk order written by Open must stay as it is.
constexpr uint64_t kFmtOffset = 12;

// The bytes come from the file and end up in error messages, so unprintable ones are shown as '?':
// 'f' 'm' 't' 0 gives "fmt?".
std::string FourCc(const uint8_t* id) {
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += (id[i] >= 32 && id[i] < 127) ? char(id[i]) : '?';
    return text;
}

} // namespace

// Used for the chunk size in Open and again in Close to locate the "fact" value, so m_format must
// not change between the two.
size_t CWaveFormat::StoredSize() const {
    return formatTag == kPcm ? 16 : 18 + extra.size();
}

CWaveMmioFile::~CWaveMmioFile() {
    // Never finished: the temporary goes, the target stays as it was.
    m_writing = false;
    m_file = nullptr;
    m_output.Discard();
    Close();
}

// Returns false so that callers can return it directly. A wave in memory has no path, and its
// message then has no prefix.
bool CWaveMmioFile::Fail(std::string why) {
    m_error = m_path.empty() ? std::move(why) : m_path + ": " + why;
    return false;
}

// Reads from the file or from memory, cut to m_length: with 100 bytes, 12 wanted at 96 give 4. A
// count below the one asked for tells the caller of the end or of a read error. Each call seeks
// for itself, so callers need not care where the stream stands.
size_t CWaveMmioFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
    // An empty read may come with no buffer (an empty vector's data()).
    if (size == 0 || offset >= m_length)
        return 0;
    size = size_t(std::min<uint64_t>(size, m_length - offset));
    if (m_memory) {
        std::memcpy(buffer, m_memory + offset, size);
        return size;
    }
    if (fseeko(m_file, off_t(offset), SEEK_SET) != 0)
        return 0;
    return std::fread(buffer, 1, size, m_file);
}

bool CWaveMmioFile::Open(const std::string& path, const CWaveFormat* format, WaveMode mode) {
    // Comes before m_path changes, since it may still have to finish an earlier file under its old
    // name.
    Close();
    m_error.clear();
    m_path = path;
    if (path.empty())
        return Fail("no file name");
    if (mode == WaveMode::Read) {
        std::string why;
        m_file = OpenInputFile(path, m_length, why);
        if (!m_file)
            return Fail(why);
        return FinishOpen();
    }

    if (!format)
        return Fail("no format to write");
    m_format = *format;
    // The cbSize field holds 16 bits.
    if (m_format.extra.size() > 0xFFFF)
        return Fail("format record of " + std::to_string(m_format.extra.size()) +
                    " extra bytes, at most 65535");
    // Create puts the path in its message itself, so Fail is not used here.
    if (!m_output.Create(path, m_error))
        return false;
    m_file = m_output.File();
    m_writing = true;
    m_writeFailed = false;
    m_cut = false;
    m_written = 0;
    // What a write returns is then what reached the disk.
    if (m_keepPart && std::setvbuf(m_file, nullptr, _IONBF, 0) != 0) {
        // Reset before Discard closes the stream, so that a later Close does not touch it.
        m_writing = false;
        m_file = nullptr;
        m_output.Discard();
        return Fail("cannot write unbuffered");
    }

    // Built in memory first, so that its length gives the data offset: 12 + 24 + 12 + 8 = 56 bytes
    // for PCM.
    CByteWriter out;
    out.Bytes("RIFF", 4);
    out.U32(0); // filled in by Close
    out.Bytes("WAVE", 4);
    const size_t fmtSize = m_format.StoredSize();
    out.Bytes("fmt ", 4);
    out.U32(uint32_t(fmtSize));
    out.U16(m_format.formatTag);
    out.U16(m_format.channels);
    out.U32(m_format.samplesPerSec);
    out.U32(m_format.avgBytesPerSec);
    out.U16(m_format.blockAlign);
    out.U16(m_format.bitsPerSample);
    if (m_format.formatTag != CWaveFormat::kPcm) {
        out.U16(uint16_t(m_format.extra.size()));
        out.Bytes(m_format.extra.data(), m_format.extra.size());
    }
    // The pad byte is not counted in the chunk size: 3 extra bytes give a size of 21 and 22 bytes
    // in the file.
    if (fmtSize % 2)
        out.U8(0);
    out.Bytes("fact", 4);
    out.U32(4);
    out.U32(kFactUnfinished);
    out.Bytes("data", 4);
    out.U32(0);
    m_dataOffset = out.data.size();
    if (std::fwrite(out.data.data(), 1, out.data.size(), m_file) != out.data.size()) {
        // Without m_keepPart the failure is only remembered here; Close sees the flag and discards
        // the file.
        m_writeFailed = true;
        if (m_keepPart) {
            // Taken before Discard, whose own calls may change errno.
            const std::string why = std::strerror(errno);
            m_writing = false;
            m_file = nullptr;
            m_output.Discard();
            return Fail("write failed: " + why +
                        "; not even the header could be written, so nothing was kept");
        }
    }
    return true;
}

bool CWaveMmioFile::OpenMemory(const uint8_t* data, size_t size) {
    Close();
    m_error.clear();
    m_path.clear();
    m_memory = data;
    m_length = size;
    return FinishOpen();
}

// Shared by Open and OpenMemory. The parser's reason is carried past Close, so the caller gets it
// whatever closing does to m_error.
bool CWaveMmioFile::FinishOpen() {
    if (ParseHeader())
        return true;
    const std::string error = m_error;
    Close();
    m_error = error;
    return false;
}

// Stops at the first "data" chunk, so the "fmt " chunk has to stand before it and nothing after it
// is looked at. Of several "fmt " chunks before the data, the last one counts.
bool CWaveMmioFile::ParseHeader() {
    uint8_t riff[12];
    if (ReadAt(0, riff, 12) != 12)
        return Fail("file of " + std::to_string(m_length) +
                    " bytes is shorter than the 12-byte RIFF header");
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return Fail("starts with \"" + FourCc(riff) + "\" form \"" + FourCc(riff + 8) +
                    "\", expected \"RIFF\" form \"WAVE\"");
    // The RIFF size bounds the chunks; a file cut short is caught per chunk.
    const uint64_t riffEnd = std::min<uint64_t>(m_length, 8 + uint64_t(ReadLe32(riff + 4)));
    bool haveFormat = false;
    // Held in 64 bits so that a chunk size near 4 GiB cannot wrap it. Each round moves on by at
    // least the 8-byte chunk header, so the walk ends.
    uint64_t at = 12;
    while (at + 8 <= riffEnd) {
        uint8_t header[8];
        if (ReadAt(at, header, 8) != 8)
            break;
        const uint32_t size = ReadLe32(header + 4);
        const uint64_t body = at + 8;
        // Cannot wrap: the loop condition keeps the chunk header within riffEnd, which is at most
        // m_length.
        const uint64_t left = m_length - body;
        if (size > left)
            return Fail("chunk \"" + FourCc(header) + "\" at " + std::to_string(at) + ": size " +
                        std::to_string(size) + " exceeds the " + std::to_string(left) +
                        " bytes left");
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size < 16)
                return Fail("\"fmt \" chunk of " + std::to_string(size) +
                            " bytes, expected at least 16");
            uint8_t record[18] = {};
            ReadAt(body, record, std::min<uint32_t>(size, 18));
            m_format.formatTag = ReadLe16(record);
            m_format.channels = ReadLe16(record + 2);
            m_format.samplesPerSec = ReadLe32(record + 4);
            m_format.avgBytesPerSec = ReadLe32(record + 8);
            m_format.blockAlign = ReadLe16(record + 12);
            m_format.bitsPerSample = ReadLe16(record + 14);
            m_format.extra.clear();
            // For PCM, anything after the first 16 bytes is ignored and extra stays empty.
            if (m_format.formatTag != CWaveFormat::kPcm) {
                if (size < 18)
                    return Fail("\"fmt \" chunk of " + std::to_string(size) +
                                " bytes for format tag " + std::to_string(m_format.formatTag) +
                                ", expected at least 18");
                const uint16_t extra = ReadLe16(record + 16);
                // The subtraction relies on the check for 18 bytes above. A chunk of 40 bytes
                // allows up to 22 extra bytes.
                if (extra > size - 18)
                    return Fail("\"fmt \" cbSize " + std::to_string(extra) + " exceeds the " +
                                std::to_string(size - 18) + " bytes of the chunk after it");
                m_format.extra.resize(extra);
                if (ReadAt(body + 18, m_format.extra.data(), extra) != extra)
                    return Fail("\"fmt \" chunk cannot be read");
            }
            // Users of the format divide by blockAlign, as the player does when it rounds a start
            // offset.
            if (m_format.channels == 0 || m_format.blockAlign == 0)
                return Fail("\"fmt \" chunk with " + std::to_string(m_format.channels) +
                            " channels and block align " + std::to_string(m_format.blockAlign) +
                            ", expected both above 0");
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat)
                return Fail("\"data\" chunk before the \"fmt \" chunk");
            m_dataOffset = body;
            m_dataSize = size;
            m_dataLeft = size;
            return true;
        }
        // Chunks are padded to even sizes.
        at = body + size + (size & 1);
    }
    return Fail(haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

// The position follows from what is left: with 400 of 1000 bytes left, reading goes on 600 bytes
// into the data. At the end it returns true with done 0. A failed read leaves m_dataLeft alone, so
// the position does not move.
bool CWaveMmioFile::Read(void* buffer, size_t wanted, size_t& done) {
    done = 0;
    if (m_writing || (!m_file && !m_memory))
        return Fail("not open for reading");
    const size_t n = std::min<size_t>(wanted, m_dataLeft);
    const uint64_t offset = m_dataOffset + (m_dataSize - m_dataLeft);
    if (buffer && n > 0 && ReadAt(offset, buffer, n) != n)
        return Fail("data ends before its " + std::to_string(m_dataSize) + " bytes");
    m_dataLeft -= uint32_t(n);
    done = n;
    return true;
}

bool CWaveMmioFile::Write(const void* data, size_t bytes, size_t& done) {
    done = 0;
    if (!m_writing)
        return Fail("not open for writing");
    // The failed write may have ended inside a sample frame, and data put after it would be out of
    // step.
    if (m_keepPart && m_writeFailed)
        return Fail("not written after a failed write");
    // The data chunk's size is 32 bits.
    if (bytes > GetDataRoom())
        return Fail("data beyond 4 GiB");
    const size_t put = std::fwrite(data, 1, bytes, m_file);
    if (put != bytes) {
        m_writeFailed = true;
        // Unbuffered, the bytes written are on the disk.
        if (m_keepPart)
            m_written += put;
        return Fail(std::string("write failed: ") + std::strerror(errno));
    }
    m_written += bytes;
    done = bytes;
    return true;
}

// The header is taken off as well, because the RIFF size must also fit 32 bits. With a 56-byte
// header, 4294967239 data bytes and a pad byte give a RIFF size of 4294967288.
uint64_t CWaveMmioFile::GetDataRoom() const {
    const uint64_t most = 0xFFFFFFFFu - m_dataOffset;
    return m_written < most ? most - m_written : 0;
}

// Relies on the unbuffered stream, where m_written is what reached the file. With 1003 bytes
// written and a block align of 4, 1000 are kept.
bool CWaveMmioFile::CutToWrittenFrames() {
    std::clearerr(m_file);
    // The format to write is the caller's and blockAlign is not checked in Open, so 0 counts as 1.
    const uint64_t frame = std::max<uint64_t>(1, m_format.blockAlign);
    uint64_t keep = m_written - m_written % frame;
    const int fd = fileno(m_file);
    if (::ftruncate(fd, off_t(m_dataOffset + keep)) != 0)
        return false;
    if (keep % 2) {
        // The pad byte of an odd chunk; one frame less when it does not fit.
        if (fseeko(m_file, off_t(m_dataOffset + keep), SEEK_SET) != 0 ||
            std::fputc(0, m_file) == EOF) {
            std::clearerr(m_file);
            // An odd length means an odd frame size, so one frame less is even and needs no pad
            // byte: 1001 bytes of 1-byte frames become 1000.
            keep -= frame;
            if (::ftruncate(fd, off_t(m_dataOffset + keep)) != 0)
                return false;
        }
    }
    m_written = keep;
    // Lets Close go on to fill in the sizes; m_cut tells it that the padding is already settled.
    m_writeFailed = false;
    m_cut = true;
    return true;
}

bool CWaveMmioFile::Close() {
    bool ok = true;
    if (m_writing) {
        m_writing = false;
        if (m_keepPart && m_writeFailed)
            ok = CutToWrittenFrames();
        const uint32_t dataSize = uint32_t(m_written);
        // Must come before the sizes are filled in, while the stream still stands at the end of
        // the data.
        if (ok && dataSize % 2 && !m_cut)
            ok = std::fputc(0, m_file) != EOF;
        // Counts all that follows the first 8 bytes, the pad byte included, while the data size
        // leaves the pad out. A 56-byte header and 1001 data bytes give 1050 and 1001.
        const uint32_t riffSize = uint32_t(m_dataOffset + dataSize + (dataSize & 1) - 8);
        uint8_t word[4];
        auto put = [&](uint64_t offset, uint32_t value) {
            WriteLe32(word, value);
            return fseeko(m_file, off_t(offset), SEEK_SET) == 0 &&
                   std::fwrite(word, 1, 4, m_file) == 4;
        };
        // For PCM this is 24, which puts the "fact" value at 12 + 24 + 8 = 44.
        const uint64_t fmtChunk = 8 + m_format.StoredSize() + (m_format.StoredSize() & 1);
        ok = ok && !m_writeFailed && put(kRiffSizeOffset, riffSize) &&
             put(kFmtOffset + fmtChunk + 8, 0) && put(m_dataOffset - 4, dataSize);
        // Commit or Discard closes this stream, so the fclose below must not see it.
        m_file = nullptr;
        if (!ok) {
            m_output.Discard();
            Fail("could not be written");
        } else if (!m_output.Commit(m_error)) {
            ok = false;
        }
    }
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_memory = nullptr;
    // m_written and m_cut are left alone, so that GetWrittenSize and IsCutShort still answer after
    // closing.
    m_length = m_dataOffset = 0;
    m_dataSize = m_dataLeft = 0;
    return ok;
}

void FuzzWave(const uint8_t* data, size_t size) {
    CWaveMmioFile wave;
    if (!wave.OpenMemory(data, size))
        return;
    uint8_t buffer[4096];
    size_t done = 0;
    // Ends when Read fails or delivers 0 bytes at the end of the data.
    while (wave.Read(buffer, sizeof buffer, done) && done > 0) {
    }
}
