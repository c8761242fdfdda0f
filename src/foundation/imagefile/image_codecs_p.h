// Helpers shared by the image codecs.
#pragma once

#include "foundation/imagefile/image_codecs.h"
#include "foundation/io/archive.h"

#include <cstdint>
#include <string>

// An image file written piece by piece, as WriteImageFile writes it whole:
// opened as a temporary file (a target that exists but may not be written is
// refused), each write abandoning it on failure, and renamed into place when
// closed. Each is false with the path and the system's reason in error.
bool OpenImageFile(const std::string& path, CDiskFile& file, std::string& error);
bool WriteImageBytes(const std::string& path, CDiskFile& file, const void* data, size_t size,
                     std::string& error);
bool CloseImageFile(const std::string& path, CDiskFile& file, std::string& error);

// A file's bytes read through the archive's sticky checks: every read checks
// the bytes left, and the first short read marks the whole read bad.
class CImageBytes {
public:
    CImageBytes(const uint8_t* data, size_t size)
        : m_file(data, size), m_ar(&m_file, CArchive::load) {}

    CArchive& Ar() { return m_ar; }
    // Bytes at the read position, which then moves past them; null (and the
    // archive bad, naming what) when fewer than size bytes are left.
    const uint8_t* Take(uint64_t size, const char* what) {
        if (!m_ar.CheckCount(int64_t(size), 1, what))
            return nullptr;
        const uint8_t* p = m_file.Data() + m_file.GetPosition();
        m_file.Seek(m_file.GetPosition() + size);
        return p;
    }
    bool Skip(uint64_t size, const char* what) { return Take(size, what) != nullptr; }
    bool SeekTo(uint64_t offset, const char* what) {
        if (offset > m_file.GetLength()) {
            m_ar.Fail(std::string(what) + ": offset " + std::to_string(offset) +
                      " lies past the end of the " + std::to_string(m_file.GetLength()) +
                      "-byte file");
            return false;
        }
        m_file.Seek(offset);
        return m_ar.IsOk();
    }
    uint64_t Position() const { return m_file.GetPosition(); }
    uint64_t Left() const { return m_ar.BytesLeft(); }
    uint64_t Size() const { return m_file.GetLength(); }
    const uint8_t* Data() const { return m_file.Data(); }
    bool IsOk() const { return m_ar.IsOk(); }
    const std::string& Error() const { return m_ar.Error(); }

private:
    CMemFile m_file;
    CArchive m_ar;
};

inline uint32_t OpaqueRgb(uint32_t red, uint32_t green, uint32_t blue) {
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// Decodes a device-independent bitmap whose info header begins at the read
// position. pixelOffset: file offset of the pixel rows, or 0 when they follow
// the palette (icons). icon: the header's height counts the picture and its
// 1-bit mask, as in icon files.
bool DecodeDib(CImageBytes& in, uint64_t pixelOffset, bool icon, const char* format,
               CImageDecode& decode);

// The body of every format's fuzz entry: the header, then, when the picture
// is of a moderate size, its pixels into a buffer of the header's size.
void FuzzDecoder(bool (*decoder)(const uint8_t*, size_t, CImageDecode&), const uint8_t* data,
                 size_t size);
