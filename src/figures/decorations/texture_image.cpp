/*
 * Turns a picture file into a byte mask holding its red channel. The path is resolved to a real
 * file, with the kind choosing the fallback folder, then the picture is read whole as 32-bit
 * pixels and put in the shared image cache. The mask is sampled from those pixels at the wanted
 * scale, after which the negative and then the contrast change its bytes in place. Failures on the
 * way give null, so callers must expect no mask.
 */
#include "figures/decorations/texture_image.h"

#include "foundation/imagefile/image_cache.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"

#include <algorithm>
#include <vector>

namespace {

// A picture larger than this (in pixels) is treated as unreadable: a
// damaged header must not make us allocate gigabytes.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

const char* FolderOf(int kind) {
    switch (kind) {
    case kTexturePattern:
        return "\\Pattern\\";
    case kTextureBrush:
        return "\\BrushTexture\\";
    case kTextureMaterial:
        return "\\Material\\";
    default:
        return "\\Mask\\";
    }
}

// Only a brush texture gets a second search, in the material folder; for other kinds an empty
// result is final.
std::string FindPicture(const std::string& path, int kind) {
    std::string found = ResolveResourcePath(path, FolderOf(kind));
    if (found.empty() && kind == kTextureBrush)
        found = ResolveResourcePath(path, FolderOf(kTextureMaterial));
    return found;
}

// Truncated and clamped to 0..255; a NaN from a NaN contrast gives 0.
uint8_t ClampByte(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

} // namespace

std::unique_ptr<CByteMask> LoadTextureImage(const std::string& path, float contrast, int kind,
                                            float scale, bool invert) {
    if (path.empty())
        return nullptr;
    const std::string file = FindPicture(path, kind);
    if (file.empty()) {
        NoteMissingPicture(path);
        return nullptr;
    }

    CImageFileReader reader;
    int x = 0, y = 0, width = 0, height = 0;
    // The tests run left to right, so the size is looked at only after GetInfo has filled it. The
    // product is taken in 64 bits because two large int sides would overflow.
    if (!reader.Open(file) || !reader.GetInfo(x, y, width, height) || width <= 0 || height <= 0 ||
        int64_t(width) * height > kMaxPicturePixels) {
        ReportMessage(file + " could not read!", ReportKind::Warning, reader.GetError());
        return nullptr;
    }
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    if (!reader.ReadPixels(pixels.data(), width, height)) {
        ReportMessage(file + " could not load!", ReportKind::Warning, reader.GetError());
        return nullptr;
    }
    reader.Close();
    CImageCache& cache = GetImageCache();
    if (cache.Find(file) < 0)
        cache.Store(file, pixels.data(), width, height);

    int64_t maskWidth = width, maskHeight = height;
    if (scale != 1.0f) {
        // A scale that leaves no pixel (or a huge picture) gives nothing to
        // draw.
        const double w = double(width) * scale, h = double(height) * scale;
        // Written as a negated "all good" test so that a NaN scale is refused too. A 100 x 1
        // picture at scale 0.5 has h = 0.5 and gives null.
        if (!(w >= 1.0 && h >= 1.0 && w * h <= double(kMaxPicturePixels)))
            return nullptr;
        maskWidth = int64_t(w);
        maskHeight = int64_t(h);
    }

    auto mask = std::make_unique<CByteMask>(int32_t(maskWidth), int32_t(maskHeight));
    uint8_t* bytes = mask->Data();
    for (int64_t my = 0; my < maskHeight; ++my) {
        // Integer nearest neighbour: 4 rows shrunk to 2 take rows 0 and 2, 2 rows grown to 4 take
        // 0, 0, 1, 1. As my stays below maskHeight, the source row stays below height.
        const uint32_t* row = pixels.data() + size_t(my * height / maskHeight) * size_t(width);
        for (int64_t mx = 0; mx < maskWidth; ++mx)
            *bytes++ = uint8_t(row[mx * width / maskWidth] >> 16);
    }
    // Done before the contrast, so the factor below acts on the negative's bytes.
    if (kind == kTexturePattern && invert)
        mask->Invert();

    if (contrast != 0.0f) {
        // Negative contrast counts half: 1 gives a factor of 2, -1 gives 0.5.
        const float h = 1.0f + (contrast > 0.0f ? contrast : contrast * 0.5f);
        uint8_t* end = mask->Data() + mask->ByteCount();
        for (uint8_t* v = mask->Data(); v != end; ++v) {
            const float value = float(*v);
            // With a factor of 2, a material byte of 100 becomes 128 - 2 * 28 = 72 and 200 clamps
            // to 255, while 128 stays put. Other kinds scale from 0, so 100 becomes 200.
            if (kind != kTextureMaterial)
                *v = ClampByte(h * value);
            else if (*v <= 128)
                *v = ClampByte(128.0f - h * (128.0f - value));
            else
                *v = ClampByte(128.0f + h * (value - 128.0f));
        }
    }
    return mask;
}
