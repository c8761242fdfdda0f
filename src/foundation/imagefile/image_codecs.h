// Decoders and encoders of image files held in memory.
//
// Every decoder takes the file's bytes (untrusted) and a CImageDecode that
// says where the pixels go. It checks the header first, refuses sizes beyond
// the limits below before anything is allocated, and writes 0xAARRGGBB
// pixels, top row first, only into a buffer of exactly the decoded size. A
// decode without a buffer reads the header alone. On failure the decode's
// error names the format, the field, the value found and the one expected.
//
// Every reader of untrusted bytes also has a fuzz entry, FuzzXxx: it decodes
// the bytes as its format, header first and then, when the picture is of a
// moderate size, its pixels. It must never crash, hang or read out of bounds,
// whatever the bytes.
#pragma once

#include "foundation/raster/picture_rows.h"
#include "foundation/raster/pixel_budget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What an opened file reports: origin (TGA only), size, bits per pixel and
// compression code (BMP only). Kit-served kinds report 0, 0, w, h, 32, 0, 0.
struct ImageFileInfo {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    int32_t compression = 0;
    int32_t reserved = 0;
};

// A picture to write: width x height 0xAARRGGBB pixels, top row first, or
// rows that hand them over band by band; the origin for formats whose
// header holds one (TGA), the quality (0 to 100) for lossy ones (JPEG).
struct CImageToWrite {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int quality = 75;
    // Instead of pixels.
    CPictureRows* rows = nullptr;
};

// The largest picture any decoder accepts: a side of 32768 pixels and the
// picture budget (kPicturePixelBudget, 8192 x 4096) in all. A header beyond
// these is refused before anything is allocated.
constexpr int kMaxImageSide = 32768;
constexpr int64_t kMaxImagePixels = kPicturePixelBudget;
// Whether a picture of this size is within both, and so read whole.
constexpr bool FitsPictureBudget(int64_t width, int64_t height) {
    return width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels;
}
// The writers take pictures with sides of 1 to kMaxImageSide and no budget:
// what they are given is in memory already (an exported frame of 16384 x
// 16384 among them). False with error naming the format and the size.
bool CheckEncodeSize(const char* format, int width, int height, std::string& error);
// Below those, a picture may hold no more pixels than its file's bytes can
// encode: the file's size times the most pixels one byte of the format
// yields (MaxPixelsPerByte). Codings that expand without such a bound (a
// compressed TIFF: a fax row codes a whole blank row in one bit; a
// run-length bitmap, whose delta and end codes skip any number of pixels;
// an arithmetic-coded JPEG) are held to the budget alone. A header claiming
// more is refused before anything is allocated.
constexpr int64_t kMaxExpandedPixels = kPicturePixelBudget;

// The most pixels one byte of the format (SetSize's format name) can
// encode; 0 when the format expands without bound.
int64_t MaxPixelsPerByte(const std::string& format);

class CImageDecode {
public:
    CImageDecode() = default;
    // pixels: bufferWidth x bufferHeight words to fill, or null for a
    // header-only decode.
    CImageDecode(uint32_t* pixels, int bufferWidth, int bufferHeight)
        : m_pixels(pixels), m_bufferWidth(bufferWidth), m_bufferHeight(bufferHeight) {}

    // The size of the file being decoded; 0 (the default) leaves the
    // picture's size unchecked against it.
    void SetSourceBytes(size_t bytes) { m_sourceBytes = bytes; }
    // Records the picture's size from a header. False (with the error set)
    // when it is empty or beyond the limits, more than the source's bytes
    // can encode (see kMaxExpandedPixels; expands: this file's coding has no
    // bound of its own), or when a buffer was given whose size differs.
    bool SetSize(const char* format, int64_t width, int64_t height, bool expands = false);
    // False (with the error set) when the source's bytes cannot code width x
    // height pixels of the format, or the pixels are more than cap, the most
    // a coding that expands without bound may declare. SetSize checks the
    // decoded size so; a decoder that reads a larger picture than it decodes
    // checks the picture's own size here.
    bool CheckSourceBytes(const char* format, int64_t width, int64_t height, bool expands,
                          int64_t cap);
    // Records a failure; always false so decoders can return it.
    bool Fail(std::string why);
    // A failure for the picture's size alone, beyond a limit of the
    // decoder's own rather than SetSize's (OverBudget).
    bool RefuseSize(std::string why) {
        m_overBudget = true;
        return Fail(std::move(why));
    }

    bool WantsPixels() const { return m_pixels != nullptr; }
    uint32_t* Pixels() const { return m_pixels; }
    uint32_t* Row(int y) const { return m_pixels + size_t(y) * size_t(m_width); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t PixelCount() const { return size_t(m_width) * size_t(m_height); }
    const std::string& Error() const { return m_error; }
    // SetSize refused the picture for its size alone, beyond the limits
    // above, whatever the rest of the file holds.
    bool OverBudget() const { return m_overBudget; }
    // What the decode did that the user should know of though the picture
    // was read: a picture larger than the budget decoded scaled down. Empty
    // when nothing.
    void Note(std::string what) { m_notice = std::move(what); }
    const std::string& Notice() const { return m_notice; }

private:
    uint32_t* m_pixels = nullptr;
    int m_bufferWidth = 0;
    int m_bufferHeight = 0;
    int m_width = 0;
    int m_height = 0;
    size_t m_sourceBytes = 0;
    bool m_overBudget = false;
    std::string m_error;
    std::string m_notice;
};

// TGA, by the program's own rules: types 1, 2 and 3 only, depths 1, 8, 16, 24
// and 32, the file's alpha kept. Everything else is refused, to be left to
// DecodeTgaAnyKind.
bool DecodeTgaStrict(const uint8_t* data, size_t size, CImageDecode& decode);
// TGA of every common kind (run-length types 9, 10 and 11 too, 15-bit and
// 16-bit colour maps); the pixels come out opaque.
bool DecodeTgaAnyKind(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzTga(const uint8_t* data, size_t size);
// Windows bitmap: 1, 4, 8, 16, 24 and 32 bits, uncompressed, bit fields or
// run-length 4 and 8; opaque.
bool DecodeBmp(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzBmp(const uint8_t* data, size_t size);
// Wireless bitmap, type 0 (one bit per pixel; 1 is white); opaque.
bool DecodeWbmp(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzWbmp(const uint8_t* data, size_t size);
// ZSoft PCX: 1, 2, 4 and 8 bits per plane, 1 to 4 planes, run-length; opaque.
bool DecodePcx(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzPcx(const uint8_t* data, size_t size);
// Windows icon or cursor, its first image (bitmap or PNG); opaque.
bool DecodeIco(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzIco(const uint8_t* data, size_t size);
// PNG; alpha from the file when it has any, else 255.
bool DecodePng(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzPng(const uint8_t* data, size_t size);
// JPEG (grey, colour, CMYK); opaque. A picture beyond the budget, of up to
// kMaxScaledJpegPixels (the 45 to 150 megapixels of the largest cameras'
// photographs), is decoded at a half or a quarter of its size, the larger
// that fits, and noted; its bytes must still be able to code it whole.
constexpr int64_t kMaxScaledJpegPixels = 8 * kPicturePixelBudget;
bool DecodeJpeg(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzJpeg(const uint8_t* data, size_t size);
// TIFF, its first picture; opaque.
bool DecodeTiff(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzTiff(const uint8_t* data, size_t size);
// GIF, its first picture on the logical screen, grown to hold the picture
// where it reaches beyond; pixels of the transparent index become 0
// (transparent black), all others are opaque.
bool DecodeGif(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzGif(const uint8_t* data, size_t size);

// WMF and EMF: refused, whatever the bytes; Linux has no metafile renderer.
bool DecodeMetafile(const uint8_t* data, size_t size, CImageDecode& decode);

// Encoders: width x height pixels, top row first. False with error set when
// the size is outside the limits or the library refuses.
bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out,
               std::string& error);
// quality: 0 to 100 (clamped), the library's scale.
bool EncodeJpeg(const uint32_t* pixels, int width, int height, int quality,
                std::vector<uint8_t>& out, std::string& error);
// The writers of the table of formats: the encoder's bytes written as
// SaveEncodedImage does. PNG keeps the alpha; JPEG uses the quality.
int SavePngFile(const std::string& path, const CImageToWrite& picture, std::string& error);
int SaveJpegFile(const std::string& path, const CImageToWrite& picture, std::string& error);

// Whole-file helpers of the codecs. ReadImageFile refuses files above 1 GiB.
bool ReadImageFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// The file's picture through a decoder: its header alone, reported as 0, 0,
// width, height, 32, 0, 0; or its pixels into the caller's width x height
// buffer. 1 on success; else 0 with the reason, prefixed with the path.
// notice, when given, receives what the decode noted (CImageDecode::Notice),
// prefixed with the path, or "".
int ReadImageInfo(const std::string& path, bool (*decoder)(const uint8_t*, size_t, CImageDecode&),
                  ImageFileInfo& info, std::string& error);
int ReadImagePixels(const std::string& path, bool (*decoder)(const uint8_t*, size_t, CImageDecode&),
                    uint32_t* pixels, int width, int height, std::string& error,
                    std::string* notice = nullptr);
// Writes through a temporary file renamed into place, so a failed write
// leaves no partial file and keeps an existing one. Refuses a target that
// exists but may not be written.
bool WriteImageFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
// The last step of every writer: when encoded, writes the bytes as
// WriteImageFile does; otherwise prefixes the encoder's error with the path.
// 1 when the file was written, else 0.
int SaveEncodedImage(const std::string& path, bool encoded, const std::vector<uint8_t>& bytes,
                     std::string& error);
