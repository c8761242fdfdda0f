// The lit relief of decoration borders and the gradients that follow an
// outline: height fields from masks, normals, lighting and placing.
#include "figures/decorations/relief.h"

#include "figures/decorations/adron_part.h"
#include "figures/decorations/fill_render.h"
#include "figures/decorations/relief_passes.h"
#include "foundation/io/work_pool.h"
#include "foundation/raster/blend_over.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kBevelPad = 8;
constexpr int kContourPad = 18;

// A height field over the mask padded on every side, heights 0..1. Its
// values live in the thread's scratch.
struct CHeightField {
    int pad = 0;
    int width = 0; // padded
    int height = 0;
    float* values = nullptr;

    size_t Count() const { return size_t(width) * size_t(height); }
    float At(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
    const float* Row(int y) const { return values + size_t(y) * size_t(width); }
};

// The buffers of one thread's relief passes, kept between calls: they only
// grow, so that a figure drawn again allocates nothing.
struct CReliefScratch {
    std::vector<uint8_t> bytes;
    std::vector<float> heights;
    std::array<std::vector<float>, 4> distance;    // one per chamfer pass
    std::array<std::vector<uint8_t>, 3> passBytes; // the blurred bytes a worker's pass reads
    std::vector<float> normals; // per band four rows: x and y of two rows of normals

    template <class T> static T* Sized(std::vector<T>& buffer, size_t n) {
        if (buffer.size() < n)
            buffer.resize(n);
        return buffer.data();
    }
};

CReliefScratch& Scratch() {
    thread_local CReliefScratch scratch;
    return scratch;
}

uint8_t* PaddedBytes(const CByteMask& mask, int pad) {
    const CByteSize padded{mask.width + 2 * pad, mask.height + 2 * pad};
    uint8_t* bytes =
        CReliefScratch::Sized(Scratch().bytes, size_t(padded.width) * size_t(padded.height));
    PadMask(mask.Data(), bytes, pad, pad, CByteSize{mask.width, mask.height}, padded);
    return bytes;
}

void StartField(CHeightField& field, const CByteMask& mask, int pad) {
    field.pad = pad;
    field.width = mask.width + 2 * pad;
    field.height = mask.height + 2 * pad;
    field.values = CReliefScratch::Sized(Scratch().heights, field.Count());
}

// Every value through v -> profile(invert(clamp(v / total))), one loop per
// profile so that the loop has no switch.
template <int profile, bool clamp, bool invert>
void ShapeHeights(float* values, size_t n, float total) {
    for (size_t i = 0; i < n; ++i) {
        float v = values[i] / total;
        if constexpr (clamp)
            v = std::clamp(v, 0.0f, 1.0f);
        if constexpr (invert)
            v = 1.0f - v;
        values[i] = relief_detail::Profile<profile>(v);
    }
}

template <int profile>
void ShapeHeights(float* values, size_t n, float total, bool clamp, bool invert) {
    if (clamp && invert)
        ShapeHeights<profile, true, true>(values, n, total);
    else if (clamp)
        ShapeHeights<profile, true, false>(values, n, total);
    else if (invert)
        ShapeHeights<profile, false, true>(values, n, total);
    else
        ShapeHeights<profile, false, false>(values, n, total);
}

// Values through the profile, normalised by total and clamped or not.
void ShapeRange(float* values, size_t n, float total, bool invert, int profile, bool clamp) {
    switch (profile) {
    case 1:
        ShapeHeights<1>(values, n, total, clamp, invert);
        break;
    case 2:
        ShapeHeights<2>(values, n, total, clamp, invert);
        break;
    case 3:
        ShapeHeights<3>(values, n, total, clamp, invert);
        break;
    default:
        ShapeHeights<0>(values, n, total, clamp, invert);
        break;
    }
}

// Normalised heights through the profile; false when the field has no
// height at all (an empty mask), which leaves nothing to draw.
bool FinishHeights(CHeightField& field, float total, bool invert, int profile, bool clamp) {
    if (!(total > 0.0f))
        return false;
    ShapeRange(field.values, field.Count(), total, invert, profile, clamp);
    return true;
}

// Fields from this many values up are split over the workers; below it
// handing the parts over would cost more than it saves.
constexpr size_t kParallelFrom = 128 * 128;

// The number of parts a field of n values is worked in. Every part
// writes only its own rows or its own buffer and the parts are summed in
// a fixed order, so the bytes do not depend on it.
// Four parts a thread: the caller takes the parts no worker has taken yet,
// so smaller parts even out the threads a busy machine holds back.
int PartCount(size_t n) {
    if (n < kParallelFrom)
        return 1;
    return std::clamp(4 * (WorkerLimit() + 1), 1, 32);
}

// The 3 x 3 smoothing of a field, done as often as it takes to smooth as
// far on the canvas at pixelScale mask pixels per canvas unit (the spread
// of repeated box blurs grows with the root of their number).
int SmoothingPasses(float pixelScale) {
    return std::clamp(int(std::lround(pixelScale * pixelScale)), 1, 64);
}

// Heights by the distance from the mask's edge: four chamfer passes over
// the mask blurred a little more each time, summed. Each blur needs the one
// before it; the passes over the blurred copies do not, and run beside the
// next blurs.
// pixelScale: mask pixels per canvas unit; the slopes are as wide on the
// canvas at any scale.
bool HeightsFromMask(const CReliefPart& part, const CByteMask& mask, bool invert,
                     CHeightField& field, float pixelScale = 1.0f) {
    // The margin around the mask, as wide on the canvas at any scale.
    const int pad = std::clamp(int(std::lround(float(kBevelPad) * pixelScale)), kBevelPad, 64);
    StartField(field, mask, pad);
    uint8_t* padded = PaddedBytes(mask, pad);
    const size_t n = field.Count();
    CReliefScratch& scratch = Scratch();
    // Softness 100 or more would divide by zero or flip the heights'
    // sign: the softest relief the divisor allows is the one drawn.
    const int divisor = std::max(1, int(100.0f - part.softness));
    const int w = field.width, h = field.height;
    // The column passes (0 and 2) run on the transposed field, row by row:
    // their heights are written transposed, and read back transposed into
    // the sum.
    float* distance[4];
    for (size_t i = 0; i < 4; ++i)
        distance[i] = CReliefScratch::Sized(scratch.distance[i], n);
    // A slope rises by the table's steps over pixels of the canvas-size
    // picture: over scale times as many on a larger one.
    float table[256];
    relief_detail::HeightTable(divisor, table);
    if (pixelScale != 1.0f)
        for (float& step : table)
            step *= pixelScale;
    float largest[4] = {0, 0, 0, 0};
    const bool parallel = PartCount(n) > 1;
    // With workers, the first three passes read a copy of their blurred
    // bytes, so that turning them into heights leaves the caller's path too.
    const uint8_t* bytes[4] = {padded, padded, padded, padded};
    auto pass = [&](int i) {
        if (i % 2 == 0) {
            relief_detail::Transposed(bytes[i], distance[i], w, h,
                                      [&table](float& out, uint8_t in) { out = table[in]; });
            largest[i] = relief_detail::ChamferRows(distance[i], h, w, true);
        } else {
            for (size_t k = 0; k < n; ++k)
                distance[i][k] = table[bytes[i][k]];
            largest[i] = relief_detail::ChamferRows(distance[i], w, h, false);
        }
    };
    CWorkGroup chamfers;
    const int blur = GaussianRadiusAtScale(2, pixelScale);
    for (int i = 0; i < 4; ++i) {
        GaussianBlurMask(padded, CByteSize{w, h}, blur);
        if (parallel && i < 3) {
            uint8_t* copy = CReliefScratch::Sized(scratch.passBytes[size_t(i)], n);
            std::copy_n(padded, n, copy);
            bytes[i] = copy;
            chamfers.Start([&pass, i] { pass(i); });
        } else {
            pass(i);
        }
    }
    chamfers.Wait();
    float total = 0.0f;
    for (int i = 0; i < 4; ++i)
        total += largest[i];
    if (!(total > 0.0f))
        return false;
    // The sum ((d0 + d1) + d2) + d3 of every value, written over the second
    // pass's distances, then blurred into the field and shaped, both in
    // bands of rows.
    const int parts = PartCount(n);
    float* sum = distance[1];
    RunBands(parts, h, [&](int y0, int y1, int) {
        constexpr int kTile = 16;
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int x1 = std::min(w, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const size_t at = size_t(y) * size_t(w) + size_t(x);
                    const size_t across = size_t(x) * size_t(h) + size_t(y);
                    sum[at] =
                        ((distance[0][across] + sum[at]) + distance[2][across]) + distance[3][at];
                }
            }
        }
    });
    const int passes = SmoothingPasses(pixelScale);
    if (passes > 1) {
        RunBands(parts, h, [&](int y0, int y1, int) {
            relief_detail::BoxBlurRows(sum, field.values, w, h, y0, y1);
        });
        for (int i = 1; i < passes; ++i)
            BoxBlur3x3(field.values, w, h);
        ShapeRange(field.values, n, total, invert, part.profile, true);
        return true;
    }
    RunBands(parts, h, [&](int y0, int y1, int) {
        relief_detail::BoxBlurRows(sum, field.values, w, h, y0, y1);
        const size_t from = size_t(y0) * size_t(w);
        ShapeRange(field.values + from, size_t(y1 - y0) * size_t(w), total, invert, part.profile,
                   true);
    });
    return true;
}

bool HeightsFromBytes(const CByteMask& heights, int pad, int profile, bool invert,
                      CHeightField& field, float pixelScale = 1.0f) {
    StartField(field, heights, pad);
    const uint8_t* padded = PaddedBytes(heights, pad);
    const size_t n = field.Count();
    uint8_t largest = 0;
    for (size_t i = 0; i < n; ++i) {
        field.values[i] = float(padded[i]);
        largest = std::max(largest, padded[i]);
    }
    for (int i = SmoothingPasses(pixelScale); i > 0; --i)
        BoxBlur3x3(field.values, field.width, field.height);
    return FinishHeights(field, float(largest), invert, profile, true);
}

bool HeightsFromContour(const CGradientPart& part, const CByteMask& mask, CHeightField& field) {
    StartField(field, mask, kContourPad);
    const uint8_t* padded = PaddedBytes(mask, kContourPad);
    MaskToHeights(padded, field.values, field.width, field.height, 1);
    const float largest = ChamferDistance(field.values, field.width, field.height, true);
    BoxBlur3x3(field.values, field.width, field.height);
    // Not clamped: the colour look-up keeps the index inside the table.
    return FinishHeights(field, largest, false, part.profile, false);
}

// The normals' x and y of one padded row, for the columns first .. last:
// (s, 0, dx) x (0, s, dy) is (-s dx, -s dy, s s).
void NormalRow(const CHeightField& field, int y, int first, int last, float s, float* nx,
               float* ny) {
    const float* row = field.Row(y);
    const float* above = field.Row(y - 1);
    const float* below = field.Row(y + 1);
    for (int x = first; x <= last; ++x) {
        const float dx = row[x + 1] - row[x - 1];
        const float dy = below[x] - above[x];
        nx[x] = -s * dx;
        ny[x] = -s * dy;
    }
}

// The lit colour of every inner pixel of the mask's rectangle (1 < x <
// w - 1, 1 < y < h - 1) for which want(x, y) holds, handed to put(x, y,
// colour).
template <class Want, class Put>
void LightField(const CReliefPart& part, const CArgbImage& colours, const CHeightField& field,
                int width, int height, float pixelScale, Want want, Put put) {
    const int pw = field.width, ph = field.height, pad = field.pad;
    // On a picture of another scale the heights change by 1 / scale as much
    // from pixel to pixel: the surface is laid out 1 / scale as wide a
    // pixel, so that it slopes, and the lights and the eye stand, as on the
    // canvas-size picture.
    const float s = (201.0f - part.depth) * 0.0005f / pixelScale;
    const float across = float(pw) / pixelScale, down = float(ph) / pixelScale;

    CShadeLight lights[3];
    int count = 0;
    for (const CLightParams& light : part.lights) {
        if (light.extraValue == 0)
            continue;
        CShadeLight& l = lights[count++];
        l.position =
            CVector3(light.direction.x * across, light.direction.y * down, light.direction.z);
        l.position.w = 1.0f;
        l.red = light.red;
        l.green = light.green;
        l.blue = light.blue;
    }
    const CVector3 eye(part.eye.x * across, part.eye.y * down, part.eye.z);
    const float specular[3] = {float((part.specularColour >> 16) & 0xFF),
                               float((part.specularColour >> 8) & 0xFF),
                               float(part.specularColour & 0xFF)};

    // A pixel's normal is the sum of the normals at its four corners, all
    // inside the padded field's inner part (the pad is 2 or more): two
    // rows of normals at a time, each worked out once.
    const int first = pad + 2, last = pad + width - 1;
    if (width < 4 || height < 4)
        return;
    const float ss = s * s;
    const float nz = ss + ss + ss + ss;
    // Bands of rows, each lit on its own: a pixel's colour reads only the
    // field and its own place.
    const int parts = PartCount(size_t(width) * size_t(height));
    float* normals = CReliefScratch::Sized(Scratch().normals, 4 * size_t(pw) * size_t(parts));
    const int rows = height - 3; // y = 2 .. height - 2
    RunBands(parts, rows, [&](int r0, int r1, int band) {
        const int y0 = 2 + r0, y1 = 2 + r1;
        float* nx0 = normals + 4 * size_t(pw) * size_t(band);
        float* ny0 = nx0 + pw;
        float* nx1 = ny0 + pw;
        float* ny1 = nx1 + pw;
        NormalRow(field, y0 + pad, first, last, s, nx1, ny1);
        for (int y = y0; y < y1; ++y) {
            std::swap(nx0, nx1);
            std::swap(ny0, ny1);
            NormalRow(field, y + pad + 1, first, last, s, nx1, ny1);
            const float* h0 = field.Row(y + pad) + pad;
            const float* h1 = field.Row(y + pad + 1) + pad;
            const uint32_t* colourRow = colours.Row(y);
            for (int x = 2; x < width - 1; ++x) {
                if (!want(x, y))
                    continue;
                const int px = x + pad;
                CVector3 normal(nx0[px] + nx0[px + 1] + nx1[px + 1] + nx1[px],
                                ny0[px] + ny0[px + 1] + ny1[px + 1] + ny1[px], nz);
                if (Vector3Dot(normal, normal) == 0.0f) {
                    put(x, y, 0u);
                    continue;
                }
                normal.Normalize();
                const float z = (h0[x] + h0[x + 1] + h1[x + 1] + h1[x]) * 0.25f;
                const CVector3 position(float(x) * s, float(y) * s, z);
                put(x, y,
                    relief_detail::Shade(colourRow[x], specular, part.exponent, position, normal,
                                         lights, count, eye));
            }
        }
    });
}

bool SameSize(const CArgbImage& image, const CByteMask& mask) {
    return image.HasPixels() && mask.HasData() && image.Width() == mask.width &&
           image.Height() == mask.height;
}

// The lit relief under the picture.
void PlaceBevel(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                const CHeightField& field, CArgbImage& picture, float pixelScale) {
    const int width = mask.width, height = mask.height;
    const bool style3D = part.kind == CAdronPart::kStyle3D;
    auto coverage = [&](int x, int y) {
        return uint32_t(mask.Data()[size_t(y) * size_t(width) + size_t(x)]);
    };
    // "3D Style" shows only inside the mask: the rest is not lit at all.
    auto wanted = [&](int x, int y) { return !style3D || coverage(x, y) != 0; };
    const auto place = [&](int x, int y, uint32_t lit) {
        const uint32_t m = coverage(x, y);
        uint32_t pixel = (lit & 0x00FFFFFFu) | (colours.Row(y)[x] & 0xFF000000u);
        if (style3D)
            pixel = ScaleAlphaByMask(pixel, m);
        picture.Row(y)[x] = PlacePixelUnder(pixel, picture.Row(y)[x]);
    };
    LightField(part, colours, field, width, height, pixelScale, wanted, place);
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
                         CArgbImage& picture, float pixelScale) {
    if (!SameSize(colours, mask) || !SameSize(picture, mask))
        return;
    if (!(pixelScale > 0.0f && pixelScale < 1e6f))
        pixelScale = 1.0f;
    CHeightField field;
    if (!HeightsFromMask(part, mask, part.kind == CAdronPart::kDrill, field, pixelScale))
        return;
    PlaceBevel(part, colours, mask, field, picture, pixelScale);
}

void RenderBevelFromHeights(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                            const CByteMask& heights, CArgbImage& picture, float pixelScale) {
    if (!SameSize(colours, mask) || !SameSize(picture, mask) || heights.width != mask.width ||
        heights.height != mask.height || !heights.HasData())
        return;
    if (!(pixelScale > 0.0f && pixelScale < 1e6f))
        pixelScale = 1.0f;
    CHeightField field;
    if (!HeightsFromBytes(heights, kBevelPad, part.profile, part.kind == CAdronPart::kDrill, field,
                          pixelScale))
        return;
    PlaceBevel(part, colours, mask, field, picture, pixelScale);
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
        settings, source, field, mask.width, mask.height, 1.0f, [](int, int) { return true; },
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
