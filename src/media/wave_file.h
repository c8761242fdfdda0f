// RIFF wave files, read and written by our own code: the sound of the
// movie exports and of the sound recorder. The reader walks the chunks
// ("fmt " and "data" wherever they stand, other chunks skipped) and checks
// every size against the bytes the file holds.
#pragma once

#include "media/temp_output.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The WAVEFORMATEX record: its 18 bytes, then cbSize extra bytes.
struct CWaveFormat {
    uint16_t formatTag = 1; // 1: PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 88200;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    std::vector<uint8_t> extra; // cbSize bytes

    static constexpr uint16_t kPcm = 1;
    // 16 bytes for PCM, else 18 + cbSize.
    size_t StoredSize() const;
};

enum class WaveMode { Read, Write };

class CWaveMmioFile {
public:
    CWaveMmioFile() = default;
    ~CWaveMmioFile();
    CWaveMmioFile(const CWaveMmioFile&) = delete;
    CWaveMmioFile& operator=(const CWaveMmioFile&) = delete;

    // Read: parses the header (format is ignored). Write: creates the file
    // through a temporary beside it, with the given format. False with the
    // reason in GetError().
    bool Open(const std::string& path, const CWaveFormat* format, WaveMode mode);
    // Reads a wave held in memory (the bytes must outlive the reading).
    bool OpenMemory(const uint8_t* data, size_t size);
    // Bytes of wave data (reading).
    uint32_t GetSize() const { return m_dataSize; }
    // Copies up to wanted bytes of the data that is left (skips them with a
    // null buffer); done is the count delivered. False when not reading or
    // when the file ends before its data chunk does.
    bool Read(void* buffer, size_t wanted, size_t& done);
    bool Write(const void* data, size_t bytes, size_t& done);
    // Reading: closes. Writing: fills in the chunk sizes and the "fact"
    // value 0 and renames the file into place; false when that failed.
    bool Close();

    // Writing, set before Open: a write that fails part-way does not lose
    // the file. Every write goes straight to the disk, later writes are
    // refused, and Close keeps the data that reached the disk, cut to whole
    // sample frames, as a complete file (IsCutShort then says so). A header
    // that cannot be written fails Open, with nothing kept. For a recording,
    // which cannot be made again; outputs made from a movie stay all or
    // nothing.
    void SetKeepWrittenPart(bool keep) { m_keepPart = keep; }
    // Bytes of wave data written so far; after a cut Close, the bytes kept.
    uint64_t GetWrittenSize() const { return m_written; }
    // Bytes of wave data the chunk sizes of 32 bits still allow.
    uint64_t GetDataRoom() const;
    bool IsCutShort() const { return m_cut; }

    const CWaveFormat& GetFormat() const { return m_format; }
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(std::string why);
    bool ParseHeader();
    // Parses the header of the file just opened; closes it on failure.
    bool FinishOpen();
    size_t ReadAt(uint64_t offset, void* buffer, size_t size);
    // Cuts the file to the whole sample frames that reached the disk.
    bool CutToWrittenFrames();

    CWaveFormat m_format;
    std::string m_path;
    CTemporaryOutput m_output;
    std::FILE* m_file = nullptr;
    const uint8_t* m_memory = nullptr;
    uint64_t m_length = 0;
    uint64_t m_dataOffset = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_dataLeft = 0;
    uint64_t m_written = 0;
    bool m_writing = false;
    bool m_writeFailed = false;
    bool m_keepPart = false;
    bool m_cut = false;
    std::string m_error;
};

// The fuzz entry of the wave reader: parses the bytes and reads all data.
void FuzzWave(const uint8_t* data, size_t size);
