/*
 * Merges a decoration layer into the result picture pixel by pixel, and lays byte textures over an
 * image. The Compose routines each hand a recolouring step to one shared loop, ComposeCovered,
 * which applies it where the mask is not 0. That loop also writes the recoloured, alpha-scaled
 * pixel back into the layer, so composing the same layer twice scales its alpha twice. The texture
 * routines change their image in place through a common lookup table, built only after CanStretch
 * has ruled out empty inputs.
 */
#include "figures/decorations/decoration_compose.h"

#include "figures/decorations/relief.h"

#include <algorithm>
#include <vector>

namespace {

// The number of pixels the routines walk: the result's, cut to what the
// layer and the mask hold.
size_t ComposeCount(const CArgbImage& layer, const CByteMask& mask, const CArgbImage& result) {
    if (!layer.HasPixels() || !result.HasPixels() || !mask.HasData())
        return 0;
    // A shading map is not counted here, so it must hold at least this many bytes.
    return std::min({result.PixelCount(), layer.PixelCount(), mask.ByteCount()});
}

// Per channel c + (colour channel x s) >> 8, kept within 0..255; s may be
// negative.
uint32_t AddScaledColour(uint32_t pixel, uint32_t colour, int s) {
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int c = int((pixel >> shift) & 0xFF);
        // The size of s is multiplied, not s itself, so that equal steps up and down round alike;
        // shifting a negative product would round away from zero.
        const int add = (int((colour >> shift) & 0xFF) * std::abs(s)) >> 8;
        const int v = std::clamp(s < 0 ? c - add : c + add, 0, 255);
        out |= uint32_t(v) << shift;
    }
    return out;
}

// Where the mask covers: the layer pixel recoloured by recolour(index,
// pixel), scaled by the mask byte and placed under the result.
template <class Recolour>
void ComposeCovered(const CByteMask& mask, CArgbImage& layer, CArgbImage& result,
                    Recolour recolour) {
    const size_t n = ComposeCount(layer, mask, result);
    const uint8_t* h = mask.Data();
    uint32_t* l = layer.Pixels();
    uint32_t* r = result.Pixels();
    for (size_t i = 0; i < n; ++i) {
        if (h[i] == 0)
            continue;
        l[i] = ScaleAlphaByMask(recolour(i, l[i]), h[i]);
        r[i] = PlacePixelUnder(l[i], r[i]);
    }
}

// Row tables that stretch a texture over an image, the texture's first row
// on the image's last.
struct CTextureLookup {
    std::vector<size_t> columns;
    std::vector<size_t> rows; // per image row, from the top

    CTextureLookup(const CArgbImage& image, const CByteMask& texture) {
        const int64_t iw = image.Width(), ih = image.Height();
        const int64_t tw = texture.width, th = texture.height;
        columns.resize(size_t(iw));
        rows.resize(size_t(ih));
        for (int64_t x = 0; x < iw; ++x)
            columns[size_t(x)] = size_t(x * tw / iw);
        // The entries are byte offsets, already multiplied by the texture width. For a 3 x 2
        // texture on 4 image rows, y = 0..3 fills rows 3, 2, 1, 0 with 0, 0, 3, 3.
        for (int64_t y = 0; y < ih; ++y)
            rows[size_t(ih - 1 - y)] = size_t(tw * ((y * th) / ih));
    }
};

bool CanStretch(const CArgbImage& image, const CByteMask& texture) {
    return image.HasPixels() && texture.HasData() && texture.width > 0 && texture.height > 0;
}

} // namespace

void ComposeLayerUnder(const CByteMask& mask, CArgbImage& layer, CArgbImage& result) {
    ComposeCovered(mask, layer, result, [](size_t, uint32_t pixel) { return pixel; });
}

void ComposeConcaveConvexShade(CArgbImage& layer, const CByteMask& mask, const uint8_t* map,
                               uint32_t colour, CArgbImage& result) {
    if (!map)
        return;
    ComposeCovered(mask, layer, result, [&](size_t i, uint32_t pixel) {
        const int v = map[i];
        // 128..254 lighten by 1..169 / 256 of the colour, 0..126 darken.
        if (v >= 128 && v != 255)
            return AddScaledColour(pixel, colour, (4 * v - 508) / 3);
        // The division truncates towards zero, so map value 0 gives -169, the mirror of the 169
        // for 254.
        if (v < 127)
            return AddScaledColour(pixel, colour, -(4 * (127 - v)) / 3);
        return pixel;
    });
}

// Here 255 is the strongest brightening, not a mark for no shading, so maps of mode 0 do not
// belong here.
void ComposeConcaveConvexBright(CArgbImage& layer, const CByteMask& mask, const uint8_t* map,
                                uint32_t colour, CArgbImage& result) {
    if (!map)
        return;
    ComposeCovered(mask, layer, result, [&](size_t i, uint32_t pixel) {
        return map[i] != 0 ? AddScaledColour(pixel, colour, map[i]) : pixel;
    });
}

int ApplyMaterial(CArgbImage& image, const CByteMask& texture) {
    if (!CanStretch(image, texture))
        return 1;
    const CTextureLookup lookup(image, texture);
    for (int y = 0; y < image.Height(); ++y) {
        uint32_t* row = image.Row(y);
        const uint8_t* source = texture.Data() + lookup.rows[size_t(y)];
        for (int x = 0; x < image.Width(); ++x) {
            const int e = source[lookup.columns[size_t(x)]];
            if (e == 128)
                continue;
            uint32_t out = row[x] & 0xFF000000u;
            for (int shift = 16; shift >= 0; shift -= 8) {
                const int c = int((row[x] >> shift) & 0xFF);
                // No clamp is needed, as a channel moves less than half way to 255 or at most half
                // way to 0. For c = 100, byte 255 gives 100 + 76 = 176 and byte 0 gives 100 - 50 =
                // 50.
                const int v =
                    e > 128 ? c + (((255 - c) * (e - 128)) >> 8) : c - ((c * (128 - e)) >> 8);
                out |= uint32_t(v) << shift;
            }
            row[x] = out;
        }
    }
    return 1;
}

int ApplyMaskImage(CArgbImage& picture, const CByteMask& texture) {
    if (!CanStretch(picture, texture))
        return 1;
    const CTextureLookup lookup(picture, texture);
    for (int y = 0; y < picture.Height(); ++y) {
        uint32_t* row = picture.Row(y);
        const uint8_t* source = texture.Data() + lookup.rows[size_t(y)];
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t e = source[lookup.columns[size_t(x)]];
            // Only the alpha changes. The shift divides by 256, so opaque alpha under texture byte
            // 255 becomes 254.
            row[x] = (row[x] & 0x00FFFFFFu) | (((e * (row[x] >> 24)) >> 8) << 24);
        }
    }
    return 1;
}
