// The lit relief of decoration borders and the gradients that follow an
// outline: height fields from masks, normals, lighting and placing.
#include "figures/decorations/relief.h"

#include "figures/decorations/adron_part.h"
#include "figures/decorations/fill_render.h"
#include "foundation/raster/blend_over.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kBevelPad = 8;
constexpr int kContourPad = 18;

// A height field over the mask padded on every side, heights 0..1.
struct CHeightField {
    int pad = 0;
    int width = 0; // padded
    int height = 0;
    std::vector<float> values;

    float At(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

std::vector<uint8_t> PaddedBytes(const CByteMask& mask, int pad) {
    const CByteSize padded{mask.width + 2 * pad, mask.height + 2 * pad};
    std::vector<uint8_t> bytes(size_t(padded.width) * size_t(padded.height));
    PadMask(mask.Data(), bytes.data(), pad, pad, CByteSize{mask.width, mask.height}, padded);
    return bytes;
}

// Normalised heights through the profile; false when the field has no
// height at all (an empty mask), which leaves nothing to draw.
bool FinishHeights(CHeightField& field, float total, bool invert, int profile, bool clamp) {
    if (!(total > 0.0f))
        return false;
    for (float& h : field.values) {
        float v = h / total;
        if (clamp)
            v = std::clamp(v, 0.0f, 1.0f);
        if (invert)
            v = 1.0f - v;
        h = ApplyReliefProfile(profile, v);
    }
    return true;
}

// Heights by the distance from the mask's edge: four chamfer passes over
// the mask blurred a little more each time, summed.
bool HeightsFromMask(const CReliefPart& part, const CByteMask& mask, bool invert,
                     CHeightField& field) {
    field.pad = kBevelPad;
    field.width = mask.width + 2 * kBevelPad;
    field.height = mask.height + 2 * kBevelPad;
    std::vector<uint8_t> padded = PaddedBytes(mask, kBevelPad);
    const size_t n = padded.size();
    field.values.assign(n, 0.0f);
    std::vector<float> distance(n);
    // Softness 100 or more would divide by zero or flip the heights'
    // sign: the softest relief the divisor allows is the one drawn.
    const int divisor = std::max(1, int(100.0f - part.softness));
    float total = 0.0f;
    for (int i = 0; i < 4; ++i) {
        GaussianBlurMask(padded.data(), CByteSize{field.width, field.height}, 2);
        MaskToHeights(padded.data(), distance.data(), field.width, field.height, divisor);
        total += ChamferDistance(distance.data(), field.width, field.height, (i & 1) != 0);
        for (size_t k = 0; k < n; ++k)
            field.values[k] += distance[k];
    }
    BoxBlur3x3(field.values.data(), field.width, field.height);
    return FinishHeights(field, total, invert, part.profile, true);
}

bool HeightsFromBytes(const CByteMask& heights, int pad, int profile, bool invert,
                      CHeightField& field) {
    field.pad = pad;
    field.width = heights.width + 2 * pad;
    field.height = heights.height + 2 * pad;
    const std::vector<uint8_t> padded = PaddedBytes(heights, pad);
    field.values.assign(padded.begin(), padded.end());
    const float total = float(*std::max_element(padded.begin(), padded.end()));
    BoxBlur3x3(field.values.data(), field.width, field.height);
    return FinishHeights(field, total, invert, profile, true);
}

bool HeightsFromContour(const CGradientPart& part, const CByteMask& mask, CHeightField& field) {
    field.pad = kContourPad;
    field.width = mask.width + 2 * kContourPad;
    field.height = mask.height + 2 * kContourPad;
    const std::vector<uint8_t> padded = PaddedBytes(mask, kContourPad);
    field.values.assign(padded.size(), 0.0f);
    MaskToHeights(padded.data(), field.values.data(), field.width, field.height, 1);
    const float largest = ChamferDistance(field.values.data(), field.width, field.height, true);
    BoxBlur3x3(field.values.data(), field.width, field.height);
    // Not clamped: the colour look-up keeps the index inside the table.
    return FinishHeights(field, largest, false, part.profile, false);
}

// The lit colour of every inner pixel of the mask's rectangle (1 < x <
// w - 1, 1 < y < h - 1) for which want(x, y) holds, handed to put(x, y,
// colour).
template <class Want, class Put>
void LightField(const CReliefPart& part, const CArgbImage& colours, const CHeightField& field,
                int width, int height, Want want, Put put) {
    const int pw = field.width, ph = field.height, pad = field.pad;
    const float s = (201.0f - part.depth) * 0.0005f;
    std::vector<CVector3> normals(size_t(pw) * size_t(ph), CVector3(0, 0, 0));
    for (int y = 1; y < ph - 1; ++y) {
        for (int x = 1; x < pw - 1; ++x) {
            const float dx = field.At(x + 1, y) - field.At(x - 1, y);
            const float dy = field.At(x, y + 1) - field.At(x, y - 1);
            // (s, 0, dx) x (0, s, dy)
            normals[size_t(y) * size_t(pw) + size_t(x)] = CVector3(-s * dx, -s * dy, s * s);
        }
    }

    CShadeLight lights[3];
    int count = 0;
    for (const CLightParams& light : part.lights) {
        if (light.extraValue == 0)
            continue;
        CShadeLight& l = lights[count++];
        l.position = CVector3(light.direction.x * float(pw), light.direction.y * float(ph),
                              light.direction.z);
        l.position.w = 1.0f;
        l.red = light.red;
        l.green = light.green;
        l.blue = light.blue;
    }
    const CVector3 eye(part.eye.x * float(pw), part.eye.y * float(ph), part.eye.z);
    const float specular[3] = {float((part.specularColour >> 16) & 0xFF),
                               float((part.specularColour >> 8) & 0xFF),
                               float(part.specularColour & 0xFF)};

    auto normalAt = [&](int x, int y) -> const CVector3& {
        return normals[size_t(y + pad) * size_t(pw) + size_t(x + pad)];
    };
    auto heightAt = [&](int x, int y) { return field.At(x + pad, y + pad); };
    for (int y = 2; y < height - 1; ++y) {
        for (int x = 2; x < width - 1; ++x) {
            if (!want(x, y))
                continue;
            CVector3 normal =
                normalAt(x, y) + normalAt(x + 1, y) + normalAt(x + 1, y + 1) + normalAt(x, y + 1);
            if (Vector3Dot(normal, normal) == 0.0f) {
                put(x, y, 0u);
                continue;
            }
            normal.Normalize();
            const float z = (heightAt(x, y) + heightAt(x + 1, y) + heightAt(x + 1, y + 1) +
                             heightAt(x, y + 1)) *
                            0.25f;
            const CVector3 position(float(x) * s, float(y) * s, z);
            put(x, y,
                ShadePixel(colours.Row(y)[x], specular, part.exponent, position, normal, lights,
                           count, eye));
        }
    }
}

bool SameSize(const CArgbImage& image, const CByteMask& mask) {
    return image.HasPixels() && mask.HasData() && image.Width() == mask.width &&
           image.Height() == mask.height;
}

// The lit relief under the picture.
void PlaceBevel(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                const CHeightField& field, CArgbImage& picture) {
    const int width = mask.width, height = mask.height;
    const bool style3D = part.kind == CAdronPart::kStyle3D;
    auto coverage = [&](int x, int y) {
        return uint32_t(mask.Data()[size_t(y) * size_t(width) + size_t(x)]);
    };
    // "3D Style" shows only inside the mask: the rest is not lit at all.
    auto wanted = [&](int x, int y) { return !style3D || coverage(x, y) != 0; };
    LightField(part, colours, field, width, height, wanted, [&](int x, int y, uint32_t lit) {
        const uint32_t m = coverage(x, y);
        uint32_t pixel = (lit & 0x00FFFFFFu) | (colours.Row(y)[x] & 0xFF000000u);
        if (style3D)
            pixel = ScaleAlphaByMask(pixel, m);
        picture.Row(y)[x] = PlacePixelUnder(pixel, picture.Row(y)[x]);
    });
    // The outer two rings have no normals of their own: their colours go
    // under the picture through the mask.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x >= 2 && x < width - 1 && y >= 2 && y < height - 1)
                continue;
            const uint32_t m = mask.Data()[size_t(y) * size_t(width) + size_t(x)];
            if (m == 0)
                continue;
            uint32_t& colour = colours.Row(y)[x];
            colour = ScaleAlphaByMask(colour, m);
            picture.Row(y)[x] = PlacePixelUnder(colour, picture.Row(y)[x]);
        }
    }
}

// The 513 colours of the part's gradient laid out linearly.
std::vector<uint32_t> GradientTable(const CGradientPart& part) {
    CGradientFill gradient = part.gradient;
    gradient.angle = 0.0f;
    gradient.shapeKind = 0;
    std::vector<uint32_t> table(513, 0);
    const std::unique_ptr<uint32_t[]> block = RenderGradientFill(513, 2, gradient);
    if (block)
        std::copy_n(block.get(), 513, table.begin());
    return table;
}

// Colour of a height from the table. Heights beyond 0..1 (a profile of an
// unclamped contour height) take the table's ends.
uint32_t TableColour(const std::vector<uint32_t>& table, float height) {
    const float t = std::isfinite(height) ? std::clamp(height, 0.0f, 1.0f) * 512.0f : 0.0f;
    const int i = std::min(int(t), 511);
    uint32_t out = 0;
    LerpColor(table[size_t(i)], table[size_t(i) + 1], out, t - float(i));
    return out;
}

// Writes the gradient's colour of every covered pixel into target.
void WriteGradient(const std::vector<uint32_t>& table, const CHeightField& field,
                   CArgbImage& target, const CByteMask& mask, bool composeOnto,
                   CArgbImage* picture) {
    const int width = mask.width, height = mask.height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t m = mask.Data()[size_t(y) * size_t(width) + size_t(x)];
            if (m == 0)
                continue;
            uint32_t& pixel = target.Row(y)[x];
            const uint32_t colour = TableColour(table, field.At(x + field.pad, y + field.pad));
            pixel = ScaleAlphaByMask((colour & 0x00FFFFFFu) | (pixel & 0xFF000000u), m);
            if (composeOnto)
                picture->Row(y)[x] = BlendPixelOver(pixel, picture->Row(y)[x]);
        }
    }
}

} // namespace

void RenderBevelFromMask(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                         CArgbImage& picture) {
    if (!SameSize(colours, mask) || !SameSize(picture, mask))
        return;
    CHeightField field;
    if (!HeightsFromMask(part, mask, part.kind == CAdronPart::kDrill, field))
        return;
    PlaceBevel(part, colours, mask, field, picture);
}

void RenderBevelFromHeights(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                            const CByteMask& heights, CArgbImage& picture) {
    if (!SameSize(colours, mask) || !SameSize(picture, mask) || heights.width != mask.width ||
        heights.height != mask.height || !heights.HasData())
        return;
    CHeightField field;
    if (!HeightsFromBytes(heights, kBevelPad, part.profile, part.kind == CAdronPart::kDrill, field))
        return;
    PlaceBevel(part, colours, mask, field, picture);
}

void RenderBevelImage(const CReliefPart& settings, const CArgbImage& source, const CByteMask& mask,
                      CArgbImage& output) {
    if (!SameSize(source, mask) || !SameSize(output, mask))
        return;
    output = source;
    CHeightField field;
    if (!HeightsFromMask(settings, mask, false, field))
        return;
    LightField(
        settings, source, field, mask.width, mask.height, [](int, int) { return true; },
        [&](int x, int y, uint32_t lit) {
            output.Row(y)[x] = (lit & 0x00FFFFFFu) | (source.Row(y)[x] & 0xFF000000u);
        });
}

void RenderContourGradient(const CGradientPart& part, CArgbImage& target, const CByteMask& mask) {
    CHeightField field;
    if (!SameSize(target, mask) || !HeightsFromContour(part, mask, field))
        return;
    WriteGradient(GradientTable(part), field, target, mask, false, nullptr);
}

void ComposeContourGradient(const CGradientPart& part, CArgbImage& colours, const CByteMask& mask,
                            CArgbImage& picture) {
    CHeightField field;
    if (!SameSize(colours, mask) || !SameSize(picture, mask) ||
        !HeightsFromContour(part, mask, field))
        return;
    WriteGradient(GradientTable(part), field, colours, mask, true, &picture);
}

void RenderHeightGradient(const CGradientPart& part, CArgbImage& target, const CByteMask& mask,
                          const CByteMask& heights) {
    CHeightField field;
    if (!SameSize(target, mask) || heights.width != mask.width || heights.height != mask.height ||
        !heights.HasData() || !HeightsFromBytes(heights, kBevelPad, part.profile, false, field))
        return;
    WriteGradient(GradientTable(part), field, target, mask, false, nullptr);
}
