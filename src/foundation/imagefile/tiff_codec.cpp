// TIFF through libtiff: the first picture, read as RGBA and made opaque.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TiffSource {
    const uint8_t* data;
    size_t size;
    uint64_t position;
    std::string error;
    // A read asked for bytes past the end of the file. libtiff only warns
    // when a tag's values are cut off, and goes on without the tag (a
    // palette picture without its colour map reads as grey).
    bool readPastEnd = false;
};

tmsize_t TiffRead(thandle_t handle, void* target, tmsize_t length) {
    auto* source = static_cast<TiffSource*>(handle);
    if (length <= 0)
        return 0;
    if (source->position >= source->size || uint64_t(length) > source->size - source->position)
        source->readPastEnd = true;
    if (source->position >= source->size)
        return 0;
    const size_t n = std::min<size_t>(size_t(length), source->size - size_t(source->position));
    std::memcpy(target, source->data + source->position, n);
    source->position += n;
    return tmsize_t(n);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = source->size;
    if (offset > UINT64_MAX - base)
        return toff_t(-1);
    source->position = base + offset;
    return source->position;
}

int TiffClose(thandle_t) {
    return 0;
}
toff_t TiffSize(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->size;
}
// The bytes are in memory already: they stand for the mapped file.
int TiffMap(thandle_t handle, void** base, toff_t* size) {
    auto* source = static_cast<TiffSource*>(handle);
    *base = const_cast<uint8_t*>(source->data);
    *size = source->size;
    return 1;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

// Keeps the first error for the report; warnings are dropped. Returning 1
// stops libtiff from printing either.
// The name libtiff knows the file by; its messages may begin with it.
constexpr char kClientName[] = "TIFF";

// Keeps libtiff's first complaint as the reader's error. The decoder puts
// "TIFF: " before it, so libtiff's function name and its own mention of the
// file name are left out.
int TiffOnError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* source = static_cast<TiffSource*>(user);
    if (source->error.empty()) {
        char text[300];
        std::vsnprintf(text, sizeof text, format, args);
        std::string_view why = text;
        const std::string named = std::string(kClientName) + ": ";
        if (why.substr(0, named.size()) == named)
            why.remove_prefix(named.size());
        source->error = why;
    }
    return 1;
}

int TiffOnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Puts a picture read as stored (stored width x stored height, stored row 0
// first) upright for orientations 5 to 8, whose stored rows are the
// picture's columns: the result is stored height wide.
void TurnStoredPicture(uint32_t* pixels, int storedWidth, int storedHeight, uint16_t orientation) {
    const std::vector<uint32_t> stored(pixels, pixels + size_t(storedWidth) * size_t(storedHeight));
    const int width = storedHeight;
    for (int i = 0; i < storedHeight; ++i) {
        for (int j = 0; j < storedWidth; ++j) {
            // Stored row i is column x of the picture: the left one first for
            // 5 and 8, the right one first for 6 and 7. Stored column j is row
            // y: the top one first for 5 and 6, the bottom one first for 7
            // and 8.
            const bool fromRight =
                orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
            const bool fromBottom =
                orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
            const int x = fromRight ? storedHeight - 1 - i : i;
            const int y = fromBottom ? storedWidth - 1 - j : j;
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                stored[size_t(i) * size_t(storedWidth) + size_t(j)];
        }
    }
}

// Opens the bytes with libtiff's mode letters ("rm": read, not mapped).
TIFF* OpenTiff(TiffSource& source, const char* mode) {
    source.position = 0;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxImagePixels) * 4);
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffOnError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffOnWarning, &source);
    TIFF* tiff = TIFFClientOpenExt(kClientName, mode, &source, TiffRead, TiffWrite, TiffSeek,
                                   TiffClose, TiffSize, TiffMap, TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

} // namespace

bool DecodeTiff(const uint8_t* data, size_t size, CImageDecode& decode) {
    if (size < 4 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
        return decode.Fail(
            "TIFF: the file does not begin with a byte-order mark (\"II\" or \"MM\")");
    // The directory is read twice. First through reads, which show when a
    // tag's values lie past the end of the file (libtiff only warns about
    // those); then from the bytes mapped, as libtiff reads files, for the
    // pixels: its path of reads refuses uncompressed tiles whose size is not
    // a multiple of 1024 bytes.
    TiffSource source{data, size, 0, {}, false};
    TIFF* tiff = OpenTiff(source, "rm");
    if (!tiff)
        return decode.Fail("TIFF: " + (source.error.empty() ? "not a TIFF file" : source.error));
    TIFFClose(tiff);
    if (source.readPastEnd)
        return decode.Fail("TIFF: the directory points past the end of the " +
                           std::to_string(size) + "-byte file: the file is cut short");
    tiff = OpenTiff(source, "r");
    if (!tiff)
        return decode.Fail("TIFF: " + (source.error.empty() ? "not a TIFF file" : source.error));
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    // The picture is made opaque, and each pixel shows its straight colour.
    // libtiff multiplies an unassociated alpha into the colours of some
    // kinds (RGB, not grey), which loses them where the alpha is low or 0;
    // told that the alpha is associated, it hands every kind's colours out
    // as stored. Colours stored premultiplied are divided back out.
    const bool premultiplied = extraCount > 0 && extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
    if (extraCount > 0 && extraKinds[0] == EXTRASAMPLE_UNASSALPHA) {
        std::vector<uint16_t> kinds(extraKinds, extraKinds + extraCount);
        kinds[0] = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, extraCount, kinds.data());
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    // Orientations 5 to 8 store the picture's columns as rows: it is as wide
    // as the stored rows are many.
    const bool turned = orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
    bool ok = decode.SetSize("TIFF", turned ? height : width, turned ? width : height,
                             compression != COMPRESSION_NONE);
    char why[1024] = {};
    if (ok && decode.WantsPixels()) {
        // libtiff turns orientations 1 to 4 upright itself; of 5 to 8 it only
        // mirrors, so those are read as stored and turned below.
        if (!TIFFRGBAImageOK(tiff, why)) {
            ok = decode.Fail(std::string("TIFF: ") + why);
        } else if (!TIFFReadRGBAImageOriented(tiff, width, height, decode.Pixels(),
                                              turned ? orientation : ORIENTATION_TOPLEFT, 1)) {
            ok = decode.Fail(
                "TIFF: " + (source.error.empty() ? "the picture could not be read" : source.error));
        } else {
            if (turned)
                TurnStoredPicture(decode.Pixels(), int(width), int(height), orientation);
            // libtiff packs R in the low byte (R, G, B, A in memory); the
            // picture becomes blue, green, red and an opaque alpha.
            uint32_t* p = decode.Pixels();
            for (size_t i = 0, n = decode.PixelCount(); i < n; ++i) {
                const uint32_t v = p[i];
                uint32_t red = v & 0xFF, green = (v >> 8) & 0xFF, blue = (v >> 16) & 0xFF;
                const uint32_t alpha = v >> 24;
                if (premultiplied && alpha > 0 && alpha < 255) {
                    red = std::min(255u, (red * 255 + alpha / 2) / alpha);
                    green = std::min(255u, (green * 255 + alpha / 2) / alpha);
                    blue = std::min(255u, (blue * 255 + alpha / 2) / alpha);
                }
                p[i] = 0xFF000000u | (red << 16) | (green << 8) | blue;
            }
        }
    }
    TIFFClose(tiff);
    return ok;
}

void FuzzTiff(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodeTiff, data, size);
}
