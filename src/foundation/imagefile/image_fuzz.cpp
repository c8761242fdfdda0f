/*
 * Runs an image decoder over the given bytes, first without a pixel buffer to learn the size, then
 * again into a buffer of just that size. Results are dropped, since only the run itself matters.
 */
#include "foundation/imagefile/image_fuzz.h"

#include "foundation/imagefile/image_codecs.h"

#include <memory>

namespace {

// Pictures up to 4096 x 4096 are decoded in full; larger headers are still
// checked, but their pixels would only slow the fuzzer down.
constexpr size_t kFuzzMaxPixels = size_t(1) << 24;

void Fuzz(bool (*decoder)(const uint8_t*, size_t, CImageDecode&), const uint8_t* data,
          size_t size) {
    CImageDecode header;
    if (!decoder(data, size, header) || header.PixelCount() > kFuzzMaxPixels)
        return;
    // make_unique zeroes the buffer, so pixels a decoder leaves unwritten still hold a defined
    // value.
    auto pixels = std::make_unique<uint32_t[]>(header.PixelCount());
    CImageDecode decode(pixels.get(), header.Width(), header.Height());
    decoder(data, size, decode);
}

} // namespace

void FuzzTga(const uint8_t* data, size_t size) {
    // The two runs are independent: bytes the strict decoder refuses still reach the other one.
    Fuzz(DecodeTgaStrict, data, size);
    Fuzz(DecodeTgaAnyKind, data, size);
}
void FuzzBmp(const uint8_t* data, size_t size) {
    // This calls DecodeBmp directly, while the table's row for "bmp" goes through DecodeWbmpOrBmp.
    Fuzz(DecodeBmp, data, size);
}
void FuzzWbmp(const uint8_t* data, size_t size) {
    Fuzz(DecodeWbmp, data, size);
}
void FuzzPcx(const uint8_t* data, size_t size) {
    Fuzz(DecodePcx, data, size);
}
void FuzzIco(const uint8_t* data, size_t size) {
    Fuzz(DecodeIco, data, size);
}
void FuzzPng(const uint8_t* data, size_t size) {
    Fuzz(DecodePng, data, size);
}
void FuzzJpeg(const uint8_t* data, size_t size) {
    Fuzz(DecodeJpeg, data, size);
}
void FuzzTiff(const uint8_t* data, size_t size) {
    Fuzz(DecodeTiff, data, size);
}
void FuzzGif(const uint8_t* data, size_t size) {
    Fuzz(DecodeGif, data, size);
}
