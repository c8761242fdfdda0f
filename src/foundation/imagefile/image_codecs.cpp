/*
 * Holds what the image decoders and writers share: the limits on a declared size, the reading of
 * files into memory and the steps that write them out. A reader loads the file, gives its length
 * to a CImageDecode and runs the decoder, whose call to SetSize accepts or refuses the size.
 * SetSourceBytes has to come before the decoder, since the check against the file's length is
 * skipped while that length is 0. Writing goes through OpenImageFile, WriteImageBytes and
 * CloseImageFile in that order, and a failed step ends it with the path and reason in error.
 */
#include "foundation/imagefile/image_codecs.h"

#include "foundation/imagefile/image_codecs_p.h"
#include "foundation/io/archive.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

// Names match exactly, case included; an unlisted one gives 0, which CheckSourceBytes takes as no
// bound but its cap. Fractions are rounded up so that a valid file is not refused: 4096 pixels per
// 3 bits is 4096 x 8 / 3 = 10922.7, hence 10923.
int64_t MaxPixelsPerByte(const std::string& format) {
    struct Expansion {
        const char* format;
        int64_t pixelsPerByte;
    };
    // The densest coding of each format: one bit per pixel uncompressed
    // (8; TIFF and BMP when not compressed), PCX runs of 63 bytes of 1-bit
    // pixels for 2 bytes (252), TGA runs of 128 pixels for 2 bytes (64),
    // deflate's 1032:1 on 1-bit rows (8256), a one-bit Huffman code per 8 x
    // 8 block of grey JPEG (512), a 4096-pixel LZW string per code of at
    // least 3 bits (10923).
    static constexpr Expansion kTable[] = {
        {"WBMP", 8}, {"BMP", 8},    {"ICO", 8},    {"TIFF", 8},    {"PCX", 252},
        {"TGA", 64}, {"PNG", 8256}, {"JPEG", 512}, {"GIF", 10923},
    };
    for (const Expansion& e : kTable) {
        if (format == e.format)
            return e.pixelsPerByte;
    }
    return 0;
}

// The order of the checks matters. The budget test limits both sides to 32768 before anything
// multiplies them further, and 64-bit parameters let a header's 32-bit fields be judged before
// they are narrowed to int. The size is recorded last, so a refused one leaves Width and Height as
// they were.
bool CImageDecode::SetSize(const char* format, int64_t width, int64_t height, bool expands) {
    if (width <= 0 || height <= 0)
        return Fail(std::string(format) + ": size " + std::to_string(width) + "x" +
                    std::to_string(height) + " holds no pixels");
    if (!FitsPictureBudget(width, height)) {
        // Sets this failure apart from damaged data; HeaderOverBudget acts on nothing else.
        m_overBudget = true;
        return Fail(std::string(format) + ": size " + std::to_string(width) + "x" +
                    std::to_string(height) + " exceeds the largest picture accepted (sides up to " +
                    std::to_string(kMaxImageSide) + ", " + std::to_string(kMaxImagePixels) +
                    " pixels)");
    }
    if (!CheckSourceBytes(format, width, height, expands, kMaxExpandedPixels))
        return false;
    // Row steps by the picture's width, so a buffer of another shape would be filled wrongly even
    // if it were large enough. Header-only decodes skip this.
    if (m_pixels && (width != m_bufferWidth || height != m_bufferHeight))
        return Fail(std::string(format) + ": size " + std::to_string(width) + "x" +
                    std::to_string(height) + " differs from the " + std::to_string(m_bufferWidth) +
                    "x" + std::to_string(m_bufferHeight) + " buffer given");
    m_width = int(width);
    m_height = int(height);
    return true;
}

bool CImageDecode::CheckSourceBytes(const char* format, int64_t width, int64_t height, bool expands,
                                    int64_t cap) {
    if (m_sourceBytes == 0)
        return true;
    const int64_t perByte = expands ? 0 : MaxPixelsPerByte(format);
    // A 100-byte WBMP may declare at most 100 x 8 = 800 pixels: 40x20 passes, 40x21 is refused.
    // With expands set, or a format missing from the table, cap alone applies.
    const int64_t most =
        perByte > 0 ? std::min<int64_t>(int64_t(m_sourceBytes) * perByte, cap) : cap;
    // The product is not guarded against overflow here. SetSize has limited the sides by now; a
    // decoder calling this directly must do so itself.
    if (width * height <= most)
        return true;
    return Fail(std::string(format) + ": size " + std::to_string(width) + "x" +
                std::to_string(height) + " is more than its " + std::to_string(m_sourceBytes) +
                " bytes can hold (at most " + std::to_string(most) + " pixels)");
}

// The first reason is kept, so an outer step that fails because an inner one did cannot hide the
// cause.
bool CImageDecode::Fail(std::string why) {
    if (m_error.empty())
        m_error = std::move(why);
    return false;
}

void FuzzDecoder(bool (*decoder)(const uint8_t*, size_t, CImageDecode&), const uint8_t* data,
                 size_t size) {
    // Pictures up to 4096 x 4096 are decoded in full; larger headers are still
    // checked, but their pixels would only slow the fuzzer down.
    constexpr size_t kFuzzMaxPixels = size_t(1) << 24;
    CImageDecode header;
    header.SetSourceBytes(size);
    if (!decoder(data, size, header) || header.PixelCount() > kFuzzMaxPixels)
        return;
    // The buffer takes the size the header pass found, so the second pass meets SetSize's demand
    // for an exact match.
    auto pixels = std::make_unique<uint32_t[]>(header.PixelCount());
    CImageDecode decode(pixels.get(), header.Width(), header.Height());
    decode.SetSourceBytes(size);
    decoder(data, size, decode);
}

bool ReadImageFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    const uint64_t length = file.GetLength();
    // Checked before the resize, so a huge length is refused without allocating for it.
    if (length > kMaxFileBytes) {
        error = path + ": file size " + std::to_string(length) + " exceeds the " +
                std::to_string(kMaxFileBytes) + " bytes an image file may have";
        return false;
    }
    bytes.resize(size_t(length));
    // A short read counts as failure, for instance when the file shrank after its length was
    // taken; bytes then holds unusable contents.
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) {
        error = path + ": could not read its " + std::to_string(length) + " bytes";
        return false;
    }
    return true;
}

namespace {

// A picture whose header alone, in the file's first 64 KiB, declares more
// than the budget is refused before the rest of the file is read: a file
// that is mostly a hole may be gigabytes long on a few kilobytes of disk.
bool HeaderOverBudget(const std::string& path,
                      bool (*decoder)(const uint8_t*, size_t, CImageDecode&), std::string& error) {
    constexpr size_t kHeaderBytes = size_t(64) << 10;
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read))
        return false;
    const uint64_t length = file.GetLength();
    // Small files are cheap to read whole, so they go straight to the full decode. False here
    // means only "not refused", and error is left untouched.
    if (length <= kHeaderBytes)
        return false;
    std::vector<uint8_t> head(kHeaderBytes);
    if (file.Read(head.data(), head.size()) != head.size())
        return false;
    CImageDecode decode;
    // The whole file's length is given, not the 64 KiB read; otherwise a large picture could be
    // refused as more than its bytes can hold.
    decode.SetSourceBytes(size_t(length));
    // Other failures may come merely from the data being cut at 64 KiB, so they are left to the
    // full decode to judge.
    if (decoder(head.data(), head.size(), decode) || !decode.OverBudget())
        return false;
    error = path + ": " + decode.Error();
    return true;
}

} // namespace

int ReadImageInfo(const std::string& path, bool (*decoder)(const uint8_t*, size_t, CImageDecode&),
                  ImageFileInfo& info, std::string& error) {
    if (HeaderOverBudget(path, decoder, error))
        return 0;
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes, error))
        return 0;
    CImageDecode decode;
    decode.SetSourceBytes(bytes.size());
    if (!decoder(bytes.data(), bytes.size(), decode)) {
        error = path + ": " + decode.Error();
        return 0;
    }
    info = ImageFileInfo{0, 0, decode.Width(), decode.Height(), 32, 0, 0};
    return 1;
}

int ReadImagePixels(const std::string& path, bool (*decoder)(const uint8_t*, size_t, CImageDecode&),
                    uint32_t* pixels, int width, int height, std::string& error,
                    std::string* notice) {
    if (notice)
        notice->clear();
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes, error))
        return 0;
    // A null buffer would turn the decode into a header-only one, which could succeed without
    // delivering a pixel.
    if (!pixels) {
        error = path + ": no pixel buffer given";
        return 0;
    }
    // The caller's size must equal the picture's, usually as ReadImageInfo reported it; SetSize
    // refuses any other.
    CImageDecode decode(pixels, width, height);
    decode.SetSourceBytes(bytes.size());
    if (!decoder(bytes.data(), bytes.size(), decode)) {
        error = path + ": " + decode.Error();
        return 0;
    }
    if (notice && !decode.Notice().empty())
        *notice = path + ": " + decode.Notice();
    return 1;
}

// Only the sides are limited: 16384x16384 passes at eight times the decoders' pixel budget, while
// 32769x1 fails.
bool CheckEncodeSize(const char* format, int width, int height, std::string& error) {
    if (width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide)
        return true;
    error = std::string(format) + ": size " + std::to_string(width) + "x" + std::to_string(height) +
            " cannot be written (sides of 1 to " + std::to_string(kMaxImageSide) + " pixels)";
    return false;
}

bool OpenImageFile(const std::string& path, CDiskFile& file, std::string& error) {
    // Renaming a temporary file over the target needs write permission on the directory, not on
    // the target, so a read-only file would be replaced without this test. A missing file passes
    // on to Open.
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
        error = path + ": the file is read-only";
        return false;
    }
    if (!file.Open(path, CDiskFile::Mode::AtomicWrite)) {
        error = path + ": cannot be created (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool WriteImageBytes(const std::string& path, CDiskFile& file, const void* data, size_t size,
                     std::string& error) {
    if (file.Write(data, size))
        return true;
    // Saved first, because Abandon may make system calls that change errno before the message is
    // built.
    const int code = errno;
    file.Abandon();
    error =
        path + ": writing " + std::to_string(size) + " bytes failed (" + std::strerror(code) + ")";
    return false;
}

// The write counts as done only when this succeeds, since closing is the step that can still fail
// after every byte was accepted.
bool CloseImageFile(const std::string& path, CDiskFile& file, std::string& error) {
    if (file.Close())
        return true;
    error = path + ": could not be written (" + std::strerror(errno) + ")";
    return false;
}

bool WriteImageFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    CDiskFile file;
    // Each step runs only if the one before succeeded, so error comes from the step that failed.
    return OpenImageFile(path, file, error) &&
           WriteImageBytes(path, file, bytes.data(), bytes.size(), error) &&
           CloseImageFile(path, file, error);
}

int SaveEncodedImage(const std::string& path, bool encoded, const std::vector<uint8_t>& bytes,
                     std::string& error) {
    // Here error already holds the encoder's reason and bytes may be incomplete, so the target
    // file is not touched.
    if (!encoded) {
        error = path + ": " + error;
        return 0;
    }
    return WriteImageFile(path, bytes, error) ? 1 : 0;
}
