// The relief passes against a slow, plain copy of their first version: the
// lit bevels and the gradients that follow an outline must give the same
// bytes, pixel for pixel, for every shape, size and setting.
#include "figures/decorations/adron_part.h"
#include "figures/decorations/fill_render.h"
#include "figures/decorations/relief.h"
#include "foundation/io/work_pool.h"
#include "foundation/raster/blend_over.h"
#include "foundation/raster/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The slow model: every pass written out in full, in its first form.
namespace model {

// The negated test sends NaN to 0 along with zero and negative values, since converting those that
// do not fit a byte is undefined. Values in between are cut, not rounded: 254.9 gives 254.
uint8_t ClampChannel(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

// Multiplies the alpha by a coverage m of 0 to 255 and keeps the colour bits. Opaque pixels take m
// exactly; the others divide by 256, so even full coverage lowers them by one: (254 * 255) >> 8 =
// 253. Both branches have to stay as they are for the bytes to match.
uint32_t ScaleAlpha(uint32_t pixel, uint32_t m) {
    const uint32_t alpha = pixel >> 24;
    return (pixel & 0x00FFFFFFu) | ((alpha == 255 ? m : (alpha * m) >> 8) << 24);
}

// Sums diffuse and highlight over the lights at one surface point. Diffuse light multiplies the
// pixel's own channel, while the highlight is added on top in the specular colour. The normal must
// have unit length. The result carries no alpha, so the callers put in the one they need.
uint32_t Shade(uint32_t colour, const float specular[3], float exponent, const CVector3& position,
               const CVector3& normal, const CShadeLight* lights, int count, const CVector3& eye) {
    CVector3 view = position - eye;
    view.Normalize();
    float diffuse[3] = {0, 0, 0};
    float highlight[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const CShadeLight& light = lights[i];
        CVector3 toLight = light.position - position;
        toLight.Normalize();
        const float d = Vector3Dot(normal, toLight);
        CVector3 half = toLight - view;
        half.Normalize();
        // For a unit normal, k comes down to the dot product of normal and half, because
        // 2(n.h)(n.n) - n.h = n.h. The long way round is kept because its rounding can decide the
        // last bit of a channel.
        const CVector3 reflected = normal * (2.0f * Vector3Dot(normal, half)) - half;
        const float k = Vector3Dot(normal, reflected);
        const float intensity[3] = {light.red, light.green, light.blue};
        if (d > 0.0f)
            for (int c = 0; c < 3; ++c)
                diffuse[c] += intensity[c] * d;
        if (k > 0.0f) {
            // Only a positive k gets here, so the power is defined for any exponent. Exponent 0
            // gives the full highlight for each such k, and a negative one gives more than 1 when
            // k is below 1; ClampChannel cuts the excess.
            const float power = std::pow(k, exponent);
            for (int c = 0; c < 3; ++c)
                highlight[c] += power * specular[c] * intensity[c];
        }
    }
    const float channels[3] = {float((colour >> 16) & 0xFF), float((colour >> 8) & 0xFF),
                               float(colour & 0xFF)};
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
        out = (out << 8) | ClampChannel(highlight[c] + channels[c] * diffuse[c]);
    return out;
}

// One forward and one backward pass, every pixel visited on its own with
// all its neighbours read in place.
float Chamfer(std::vector<float>& field, int width, int height, bool rowWise) {
    // Gathers the largest value over both passes without a reset between them, so it may come from
    // the first pass and exceed what the finished field holds.
    float largest = 0.0f;
    auto at = [&](int x, int y) -> float& { return field[size_t(y) * size_t(width) + size_t(x)]; };
    auto visit = [&](int x, int y) {
        float& p = at(x, y);
        // Zero, negative and NaN values are background: they stay untouched and serve as the
        // starting points of the distance.
        if (!(p > 0.0f))
            return;
        // A pixel on the rim lacks some neighbours, so it counts as one straight step from the
        // background whatever lies beside it.
        if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
            p = 41.0f;
            largest = std::max(largest, p);
            return;
        }
        // The pixel's own old value takes no part in the minimum; it matters only to neighbours
        // visited earlier. A straight step costs 41, a diagonal one 41 * sqrt(2) = 57.98 and a
        // knight's move, two along and one across, 41 * sqrt(5) = 91.68.
        float best = std::min({at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)}) + 41.0f;
        best = std::min(best, std::min({at(x - 1, y - 1), at(x + 1, y - 1), at(x - 1, y + 1),
                                        at(x + 1, y + 1)}) +
                                  57.982756f);
        // One pixel in from the rim, a knight's move would read outside the field, so the eight
        // nearest neighbours decide alone.
        if (x == 1 || y == 1 || x == width - 2 || y == height - 2) {
            p = best;
            largest = std::max(largest, best);
            return;
        }
        const float knight =
            std::min({at(x - 1, y - 2), at(x + 1, y - 2), at(x - 2, y - 1), at(x + 2, y - 1),
                      at(x - 2, y + 1), at(x + 2, y + 1), at(x - 1, y + 2), at(x + 1, y + 2)}) +
            91.678787f;
        p = std::min(best, knight);
        // Here the maximum takes the value without its fraction, while the field keeps it: a
        // distance of 139.98 counts as 139. The two outer rings above feed the maximum uncut. The
        // returned value is the divisor in Finish, so this difference reaches every height.
        largest = std::max(largest, std::trunc(p));
    };
    // The field is changed in place, so each visit sees the new values of the pixels before it,
    // and the order of the loops is part of the result. In both branches the second pass runs
    // exactly backwards through the first; the column form starts at the top right.
    if (rowWise) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                visit(x, y);
        for (int y = height - 1; y >= 0; --y)
            for (int x = width - 1; x >= 0; --x)
                visit(x, y);
    } else {
        for (int x = width - 1; x >= 0; --x)
            for (int y = 0; y < height; ++y)
                visit(x, y);
        for (int x = 0; x < width; ++x)
            for (int y = height - 1; y >= 0; --y)
                visit(x, y);
    }
    return largest;
}

// Replaces each inner value by the mean of its 3 x 3 block and leaves the outermost ring as it
// was. A field under three pixels in either direction has no inner values.
void Box(std::vector<float>& field, int width, int height) {
    if (width < 3 || height < 3)
        return;
    // Reading from a copy keeps values already smoothed out of their neighbours' sums.
    const std::vector<float> copy = field;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            float sum = 0.0f;
            for (int dy = -1; dy <= 1; ++dy) {
                const float* row = &copy[size_t(y + dy) * size_t(width) + size_t(x)];
                // The sum grows row by row from the left; another order could round differently
                // and change the mean.
                sum += row[-1] + row[0] + row[1];
            }
            field[size_t(y) * size_t(width) + size_t(x)] = sum / 9.0f;
        }
}

// Bends a height of 0 to 1 into the cross-section of the edge. At x = 0.5 profile 1, a convex
// quarter circle, gives sqrt(0.75) = 0.866; profile 2, the concave one, gives 0.134. Numbers
// without a case of their own, such as 0 or 7, leave the height as it is.
float Profile(int profile, float x) {
    switch (profile) {
    case 1: {
        const float u = 1.0f - x;
        // FromContour hands over heights that were not clamped, so x may lie above 1; the maximum
        // with zero keeps the root real there.
        return std::sqrt(std::max(0.0f, 1.0f - u * u));
    }
    case 2:
        return 1.0f - std::sqrt(std::max(0.0f, 1.0f - x * x));
    case 3:
        // Outside 0 to 1 the cubic would turn back, so the ends are held flat. Inside, x = 0.25
        // gives 0.0625 * 2.5 = 0.15625.
        if (x < 0.0f)
            return 0.0f;
        if (x >= 1.0f)
            return 1.0f;
        return x * x * (3.0f - 2.0f * x);
    default:
        return x;
    }
}

// A height field with a margin of pad cells on all four sides. Pixel (x, y) of the mask lies at (x
// + pad, y + pad), and width and height include both margins. At does not check its range.
struct Field {
    int pad = 0;
    int width = 0;
    int height = 0;
    std::vector<float> values;
    float At(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

// Surrounds the mask with pad rows and columns of zeros, so that a shape touching the mask's edge
// still has background to measure from. A 27 x 22 mask with a pad of 8 becomes 43 x 38.
std::vector<uint8_t> Padded(const CByteMask& mask, int pad) {
    const int w = mask.width + 2 * pad, h = mask.height + 2 * pad;
    std::vector<uint8_t> bytes(size_t(w) * size_t(h), 0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            bytes[size_t(y + pad) * size_t(w) + size_t(x + pad)] =
                mask.Data()[size_t(y) * size_t(mask.width) + size_t(x)];
    return bytes;
}

// Turns raw heights into profile values, in the order divide, clamp, invert, bend. With h = 10,
// total = 40 and invert set, 0.25 becomes 0.75 before the profile sees it. A total that is zero,
// negative or NaN returns false and leaves the field undivided; the callers then draw no relief.
bool Finish(Field& field, float total, bool invert, int profile, bool clamp) {
    if (!(total > 0.0f))
        return false;
    for (float& h : field.values) {
        float v = h / total;
        if (clamp)
            v = std::clamp(v, 0.0f, 1.0f);
        if (invert)
            v = 1.0f - v;
        h = Profile(profile, v);
    }
    return true;
}

// Builds the heights for a bevel that follows the mask. Four rounds each blur the mask once more
// and measure the distance anew, and the four fields are added up. An empty mask gives a total of
// zero, which makes Finish return false.
bool FromMask(const CReliefPart& part, const CByteMask& mask, bool invert, Field& field) {
    field.pad = 8;
    field.width = mask.width + 16;
    field.height = mask.height + 16;
    std::vector<uint8_t> padded = Padded(mask, 8);
    field.values.assign(padded.size(), 0.0f);
    std::vector<float> distance(padded.size());
    // Softness 90 divides by 10, so a full byte starts at 41 * 255 / 10 = 1045.5. Softness 99.5
    // cuts to 0 and 150 gives -50; both are raised to 1, which keeps the division valid and the
    // sign of the values positive.
    const int divisor = std::max(1, int(100.0f - part.softness));
    float total = 0.0f;
    for (int i = 0; i < 4; ++i) {
        // The same buffer is passed each time, so the blurs build on one another.
        GaussianBlurMask(padded.data(), CByteSize{field.width, field.height}, 2);
        for (size_t k = 0; k < padded.size(); ++k)
            distance[k] = 41.0f * float(padded[k]) / float(divisor);
        // Rounds 0 and 2 run by columns, 1 and 3 by rows. The total is the sum of the four maxima,
        // to match the four fields added into values.
        total += Chamfer(distance, field.width, field.height, (i & 1) != 0);
        for (size_t k = 0; k < padded.size(); ++k)
            field.values[k] += distance[k];
    }
    Box(field.values, field.width, field.height);
    return Finish(field, total, invert, part.profile, true);
}

// Takes the bytes themselves as heights, without a distance pass, and divides by the largest, so
// the top byte stands for 1 before smoothing. The heights must have the mask's size, because Light
// looks them up by mask coordinates.
bool FromBytes(const CByteMask& heights, int profile, bool invert, Field& field) {
    field.pad = 8;
    field.width = heights.width + 16;
    field.height = heights.height + 16;
    const std::vector<uint8_t> padded = Padded(heights, 8);
    field.values.assign(padded.begin(), padded.end());
    const float total = float(*std::max_element(padded.begin(), padded.end()));
    Box(field.values, field.width, field.height);
    return Finish(field, total, invert, profile, true);
}

// One distance pass by rows over the mask as it is, with no blur. The heights are neither clamped
// nor inverted here; ContourGradient limits them after the profile.
bool FromContour(const CGradientPart& part, const CByteMask& mask, Field& field) {
    field.pad = 18;
    field.width = mask.width + 36;
    field.height = mask.height + 36;
    const std::vector<uint8_t> padded = Padded(mask, 18);
    field.values.resize(padded.size());
    for (size_t k = 0; k < padded.size(); ++k)
        field.values[k] = 41.0f * float(padded[k]) / 1.0f;
    const float largest = Chamfer(field.values, field.width, field.height, true);
    Box(field.values, field.width, field.height);
    return Finish(field, largest, false, part.profile, false);
}

// Lights the inner pixels of a relief. It derives a normal for each cell of the field, then
// averages four of them for each pixel and shades the point. The want callback chooses the pixels
// and put receives the colour, which lets Place and BevelImage share the arithmetic but store the
// result differently.
template <class Want, class Put>
void Light(const CReliefPart& part, const CArgbImage& colours, const Field& field, int width,
           int height, Want want, Put put) {
    const int pw = field.width, ph = field.height, pad = field.pad;
    // The distance between neighbouring pixels on the surface: depth 30 gives 171 * 0.0005 =
    // 0.0855 and depth 200 gives 0.0005. The smaller s is, the steeper the same height difference
    // looks. Past 201 it turns negative, which flips the sideways tilt but not the z of the
    // normal, a square.
    const float s = (201.0f - part.depth) * 0.0005f;
    std::vector<CVector3> normals(size_t(pw) * size_t(ph), CVector3(0, 0, 0));
    // Central differences need a neighbour on both sides, so the outermost ring keeps its zero
    // normals.
    for (int y = 1; y < ph - 1; ++y)
        for (int x = 1; x < pw - 1; ++x) {
            const float dx = field.At(x + 1, y) - field.At(x - 1, y);
            const float dy = field.At(x, y + 1) - field.At(x, y - 1);
            normals[size_t(y) * size_t(pw) + size_t(x)] = CVector3(-s * dx, -s * dy, s * s);
        }
    CShadeLight lights[3];
    int count = 0;
    // Lights that are on are packed to the front, so count covers just those. The array has room
    // for three, so the part may not hold more.
    for (const CLightParams& light : part.lights) {
        if (light.extraValue == 0)
            continue;
        CShadeLight& l = lights[count++];
        // Here the direction is read as a place: x and y are fractions of the padded field,
        // margins included, and z is taken as it stands. An x of 0.5 over a field 43 wide lands at
        // 21.5. The eye below is placed the same way.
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
    auto normalAt = [&](int x, int y) {
        return normals[size_t(y + pad) * size_t(pw) + size_t(x + pad)];
    };
    auto heightAt = [&](int x, int y) { return field.At(x + pad, y + pad); };
    // Pixels 0 and 1 and the last one are left out in both directions. A width of 4 leaves x = 2
    // alone, and a narrower or lower mask lights nothing at all.
    for (int y = 2; y < height - 1; ++y)
        for (int x = 2; x < width - 1; ++x) {
            if (!want(x, y))
                continue;
            // The shaded point sits in the middle of four cells, (x, y) to (x + 1, y + 1), so
            // normal and height both come from those four.
            CVector3 normal =
                normalAt(x, y) + normalAt(x + 1, y) + normalAt(x + 1, y + 1) + normalAt(x, y + 1);
            // A depth of 201 makes s zero and every normal with it. Such a sum has no direction to
            // normalise, so the pixel is handed on as plain black.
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
                Shade(colours.Row(y)[x], specular, part.exponent, position, normal, lights, count,
                      eye));
        }
}

// Draws the lit inside first and then the unlit frame that Light leaves out. The 3D style skips
// uncovered pixels and scales the rest by coverage; the other kinds draw the whole inside with the
// alpha of the colours and do not look at the mask there.
void Place(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask, const Field& field,
           CArgbImage& picture) {
    const int width = mask.width, height = mask.height;
    const bool style3D = part.kind == CAdronPart::kStyle3D;
    auto coverage = [&](int x, int y) {
        return uint32_t(mask.Data()[size_t(y) * size_t(width) + size_t(x)]);
    };
    Light(
        part, colours, field, width, height,
        [&](int x, int y) { return !style3D || coverage(x, y) != 0; },
        [&](int x, int y, uint32_t lit) {
            // Shade returns no alpha, so the pixel takes that of the colour layer.
            uint32_t pixel = (lit & 0x00FFFFFFu) | (colours.Row(y)[x] & 0xFF000000u);
            if (style3D)
                pixel = ScaleAlpha(pixel, coverage(x, y));
            picture.Row(y)[x] = BlendPixelOver(picture.Row(y)[x], pixel);
        });
    // The frame is two pixels wide at the left and top and one at the right and bottom. Its pixels
    // are scaled by coverage for every kind, and the scaled value is written back to colours. That
    // is why the tests compare the colour layer as well as the picture.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x >= 2 && x < width - 1 && y >= 2 && y < height - 1)
                continue;
            const uint32_t m = coverage(x, y);
            if (m == 0)
                continue;
            uint32_t& colour = colours.Row(y)[x];
            colour = ScaleAlpha(colour, m);
            picture.Row(y)[x] = BlendPixelOver(picture.Row(y)[x], colour);
        }
}

bool SameSize(const CArgbImage& image, const CByteMask& mask) {
    return image.HasPixels() && mask.HasData() && image.Width() == mask.width &&
           image.Height() == mask.height;
}

void BevelFromMask(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                   CArgbImage& picture) {
    Field field;
    // The size checks come first and stop the chain, so the field is built only for images that
    // agree with the mask. When anything fails, both images stay as they were. A drill turns the
    // heights upside down.
    if (SameSize(colours, mask) && SameSize(picture, mask) &&
        FromMask(part, mask, part.kind == CAdronPart::kDrill, field))
        Place(part, colours, mask, field, picture);
}

// Differs from BevelFromMask in the source of the heights alone: the mask still gives the
// coverage, and the size checks cover the two images and the mask.
void BevelFromHeights(const CReliefPart& part, CArgbImage& colours, const CByteMask& mask,
                      const CByteMask& heights, CArgbImage& picture) {
    Field field;
    if (SameSize(colours, mask) && SameSize(picture, mask) &&
        FromBytes(heights, part.profile, part.kind == CAdronPart::kDrill, field))
        Place(part, colours, mask, field, picture);
}

// Writes a lit copy instead of blending into a picture. The heights are not inverted even for a
// drill, and coverage does not scale the alpha.
void BevelImage(const CReliefPart& part, const CArgbImage& source, const CByteMask& mask,
                CArgbImage& output) {
    if (!SameSize(source, mask) || !SameSize(output, mask))
        return;
    // The copy comes before the field is built, so the frame, and the whole image when the mask is
    // empty, still show the source.
    output = source;
    Field field;
    if (!FromMask(part, mask, false, field))
        return;
    Light(
        part, source, field, mask.width, mask.height, [](int, int) { return true; },
        [&](int x, int y, uint32_t lit) {
            output.Row(y)[x] = (lit & 0x00FFFFFFu) | (source.Row(y)[x] & 0xFF000000u);
        });
}

// Colours the covered pixels by their distance from the outline and blends them with the picture,
// if one is given. Uncovered pixels keep their old values in both images. Target and picture must
// be at least as large as the mask.
void ContourGradient(const CGradientPart& part, CArgbImage& target, const CByteMask& mask,
                     CArgbImage* picture) {
    Field field;
    if (!FromContour(part, mask, field))
        return;
    CGradientFill gradient = part.gradient;
    // Angle and shape are reset on a copy, since the outline gives the course of the gradient
    // here. The first row of the 513 x 2 rendering becomes the table: 512 steps and one closing
    // entry.
    gradient.angle = 0.0f;
    gradient.shapeKind = 0;
    std::vector<uint32_t> table(513, 0);
    const std::unique_ptr<uint32_t[]> block = RenderGradientFill(513, 2, gradient);
    std::copy_n(block.get(), 513, table.begin());
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const uint32_t m = mask.Data()[size_t(y) * size_t(mask.width) + size_t(x)];
            if (m == 0)
                continue;
            const float h = field.At(x + field.pad, y + field.pad);
            // A height that is not finite takes the first colour, because NaN would pass through
            // the clamp and has no valid conversion to int.
            const float t = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) * 512.0f : 0.0f;
            // The cap keeps i + 1 inside the table. A height of 1 gives t = 512, so i = 511 with a
            // fraction of 1, which is the last entry; a height of 0.3 gives 153.6, so entry 153
            // and a fraction of 0.6.
            const int i = std::min(int(t), 511);
            uint32_t colour = 0;
            LerpColor(table[size_t(i)], table[size_t(i) + 1], colour, t - float(i));
            uint32_t& pixel = target.Row(y)[x];
            // The gradient supplies the colour alone; the alpha is the target's own, scaled by
            // coverage.
            pixel = ScaleAlpha((colour & 0x00FFFFFFu) | (pixel & 0xFF000000u), m);
            // The target pixel is the first argument here, while Place passes the picture's first.
            // Swapping them would change the result.
            if (picture)
                picture->Row(y)[x] = BlendPixelOver(pixel, picture->Row(y)[x]);
        }
}

} // namespace model

// Deterministic bytes for masks and pictures.
class Bytes {
public:
    // The C++ standard fixes the output of mt19937, so a seed gives the same masks and pictures on
    // each platform and a failing case can be repeated.
    explicit Bytes(uint32_t seed) : m_engine(seed) {}
    uint32_t Next() { return uint32_t(m_engine()); }
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    std::mt19937 m_engine;
};

enum class Shape { Empty, Full, Square, Disc, Ring, Line, Diagonal, Dot, Border, Noise, Sparse };

const char* ShapeName(Shape shape) {
    // Indexed by the value of the enumerator, so the names must keep the order of Shape.
    static const char* names[] = {"empty",    "full", "square", "disc",  "ring",  "line",
                                  "diagonal", "dot",  "border", "noise", "sparse"};
    return names[int(shape)];
}

// Draws one of the test shapes, measured from pixel centres around the middle of the mask. The
// seed matters to Noise and Sparse alone.
CByteMask MakeMask(Shape shape, int width, int height, uint32_t seed) {
    CByteMask mask(width, height);
    Bytes bytes(seed);
    const float cx = float(width) * 0.5f, cy = float(height) * 0.5f;
    const float radius = float(std::min(width, height)) * 0.4f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Coverage of a soft edge one pixel wide.
            auto edge = [](float inside) {
                // A point exactly on the edge gets half coverage, 127; half a pixel further in it
                // is 255, and half a pixel out 0.
                return uint8_t(std::clamp(inside + 0.5f, 0.0f, 1.0f) * 255.0f);
            };
            uint8_t v = 0;
            switch (shape) {
            case Shape::Empty:
                break;
            case Shape::Full:
                v = 255;
                break;
            case Shape::Square:
                // Integer division leaves no margin below four pixels, so a 3 x 3 mask is filled
                // completely.
                v = x >= width / 4 && x < width - width / 4 && y >= height / 4 &&
                            y < height - height / 4
                        ? 255
                        : 0;
                break;
            case Shape::Disc:
                v = edge(radius - r);
                break;
            case Shape::Ring:
                v = edge(std::min(radius - r, r - radius * 0.5f));
                break;
            case Shape::Line:
                v = y == height / 2 ? 255 : 0;
                break;
            case Shape::Diagonal:
                v = x == y || x == y + 1 ? 200 : 0;
                break;
            case Shape::Dot:
                v = x == width / 3 && y == height / 2 ? 255 : 0;
                break;
            case Shape::Border:
                // A disc centred on the top-left corner and a bar along the
                // right edge.
                v = std::max(edge(radius * 1.5f - std::sqrt(float(x * x + y * y))),
                             uint8_t(x >= width - 2 ? 255 : 0));
                break;
            case Shape::Noise:
                v = uint8_t(bytes.Next());
                break;
            case Shape::Sparse:
                v = bytes.Below(7) == 0 ? uint8_t(bytes.Next()) : 0;
                break;
            }
            mask.Data()[size_t(y) * size_t(width) + size_t(x)] = v;
        }
    }
    return mask;
}

// Colours of every kind of alpha: clear, opaque and between.
CArgbImage MakePicture(int width, int height, uint32_t seed, bool allClear) {
    // Clear pixels keep random colour bits, so a pass that drops or mixes the colour under zero
    // alpha shows up in the comparison.
    CArgbImage image(RECT{0, 0, width, height});
    Bytes bytes(seed);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        const uint32_t rgb = bytes.Next() & 0x00FFFFFFu;
        const uint32_t pick = bytes.Below(4);
        const uint32_t alpha = allClear || pick == 0 ? 0 : pick == 1 ? 255 : bytes.Below(256);
        image.Pixels()[i] = (alpha << 24) | rgb;
    }
    return image;
}

struct ReliefSetting {
    const char* name;
    int kind;
    int profile;
    float softness;
    float depth;
    float exponent;
    uint32_t specular;
    int lightsOn; // bit i: light i on
    float lightX;
    float lightY;
    float lightZ;
    float intensity;
    CVector3 eye;
};

// The rows also reach the edges of the arithmetic: softness 150 needs the smallest divisor, depth
// 250 makes s negative, profile 7 falls to the default case, and exponents 0 and -3 test the
// power. Some tests pick rows by index, so moving a row changes what they cover.
const ReliefSetting kSettings[] = {
    {"3d default", CAdronPart::kStyle3D, 0, 90, 30, 30, 0xffa0a0a0, 3, 0.5f, 0, 1000, 0.5f,
     CVector3(0.5f, 0.5f, 100)},
    {"drill default", CAdronPart::kDrill, 1, 90, 30, 30, 0xffa0a0a0, 7, 0.5f, -8, 1000, 0.5f,
     CVector3(0.5f, 0.5f, 100)},
    {"emboss default", CAdronPart::kEmboss, 0, 90, 30, 30, 0xffa0a0a0, 3, 0.5f, 0, 1000, 0.5f,
     CVector3(0.5f, 0.5f, 100)},
    {"concave hard flat", CAdronPart::kStyle3D, 2, 0, 0, 1, 0xff406080, 1, -2, 0.5f, 20, 1,
     CVector3(0.1f, 0.9f, 5)},
    {"smoothstep soft deep", CAdronPart::kEmboss, 3, 99.5f, 200, 0.5f, 0xffffffff, 6, 0.2f, 0.7f,
     50, 0.8f, CVector3(0.5f, 0.5f, 100)},
    {"over soft, past depth", CAdronPart::kDrill, 0, 150, 250, 200, 0xff00ff00, 5, 0.5f, -8, 1000,
     0.5f, CVector3(0.3f, 0.3f, 400)},
    {"lights off", CAdronPart::kStyle3D, 1, 90, 30, 30, 0xffffffff, 0, 0.5f, 0, 1000, 0.5f,
     CVector3(0.5f, 0.5f, 100)},
    {"no highlight power", CAdronPart::kEmboss, 7, -50, 60, 0, 0xff808080, 7, 0.5f, 0.5f, 30, 1.5f,
     CVector3(0.5f, 0.5f, 100)},
    {"negative power", CAdronPart::kStyle3D, 3, 40, 10, -3, 0xffc0c0c0, 2, 1, 1, 5, 0.5f,
     CVector3(0.5f, 0.5f, 0)},
    {"strong and dark lights", CAdronPart::kDrill, 2, 70, 120, 7.3f, 0xff2040ff, 7, 0.9f, 0.1f, -40,
     2.5f, CVector3(0.8f, 0.2f, 60)},
    {"eye on the surface", CAdronPart::kStyle3D, 0, 90, 30, 30, 0xffa0a0a0, 1, 0.5f, 0.5f, 3, 0.5f,
     CVector3(0.5f, 0.5f, 0.5f)},
    {"grazing light", CAdronPart::kEmboss, 1, 95, 180, 64, 0xffffffff, 4, 3, -3, 0.2f, 1,
     CVector3(0.5f, 0.5f, 2000)},
};

CReliefPart MakePart(const ReliefSetting& s) {
    CReliefPart part(s.kind);
    part.profile = s.profile;
    part.softness = s.softness;
    part.depth = s.depth;
    part.exponent = s.exponent;
    part.specularColour = s.specular;
    part.eye = s.eye;
    part.eye.w = 1.0f;
    for (size_t i = 0; i < part.lights.size(); ++i) {
        CLightParams& light = part.lights[i];
        // Bit i switches light i, so a lightsOn of 5 leaves lights 0 and 2 on, which makes Light
        // close the gap between them.
        light.extraValue = (s.lightsOn >> i) & 1;
        // Each light a little apart, so that three lights are not one.
        light.direction = CVector3(s.lightX + 0.3f * float(i), s.lightY - 0.2f * float(i),
                                   s.lightZ * (1.0f + 0.5f * float(i)));
        light.direction.w = 1.0f;
        light.red = s.intensity;
        // Light 1 gets a negative green and so takes green away: an intensity of 0.5 gives it red
        // 0.5, green -0.25 and blue 0.25.
        light.green = s.intensity * (i == 1 ? -0.5f : 0.75f);
        light.blue = s.intensity * 0.25f * float(i + 1);
    }
    return part;
}

struct Size {
    int width;
    int height;
};

// Odd and even, thin and square, from one pixel up.
const Size kSizes[] = {{1, 1},   {2, 3},   {3, 3},   {4, 7},   {5, 5},  {9, 4},
                       {16, 16}, {23, 17}, {13, 40}, {41, 29}, {64, 48}};

const Shape kShapes[] = {Shape::Empty,  Shape::Full,  Shape::Square,   Shape::Disc,
                         Shape::Ring,   Shape::Line,  Shape::Diagonal, Shape::Dot,
                         Shape::Border, Shape::Noise, Shape::Sparse};

// First differing pixel, or -1.
long FirstDifference(const CArgbImage& a, const CArgbImage& b) {
    // Images with different pixel counts report position 0, so a size error cannot pass as equal.
    if (a.PixelCount() != b.PixelCount())
        return 0;
    for (size_t i = 0; i < a.PixelCount(); ++i)
        if (a.Pixels()[i] != b.Pixels()[i])
            return long(i);
    return -1;
}

std::string CaseName(Shape shape, Size size, const ReliefSetting& s) {
    return std::string(ShapeName(shape)) + " " + std::to_string(size.width) + "x" +
           std::to_string(size.height) + " " + s.name;
}

// Each shape and size meets a few settings in turn; one mid-sized set of
// shapes meets all of them.
template <class Check> void ForEachCase(Check check) {
    // The turn runs on across shapes. Each shape uses 22 turns over 12 settings, so the next one
    // starts 10 settings further: 1 x 1 meets settings 0 and 1 when empty, and 10 and 11 when
    // full.
    const size_t settings = std::size(kSettings);
    size_t turn = 0;
    for (const Shape shape : kShapes)
        for (const Size size : kSizes)
            for (int k = 0; k < 2; ++k)
                check(shape, size, kSettings[turn++ % settings]);
    for (const Shape shape : {Shape::Disc, Shape::Border, Shape::Noise, Shape::Line})
        for (const ReliefSetting& s : kSettings)
            check(shape, Size{27, 22}, s);
    // Fields this large are worked in parts on several threads.
    check(Shape::Disc, Size{150, 120}, kSettings[1]);
    check(Shape::Noise, Size{131, 128}, kSettings[4]);
}

TEST(ReliefBytes, ChamferDistanceMatchesTheModel) {
    // Background of zeros and negative values, heights of every size, in
    // fields too small for inner pixels and large enough for many.
    uint32_t seed = 40;
    for (const Size size : kSizes) {
        for (const bool rowWise : {true, false}) {
            Bytes bytes(++seed);
            std::vector<float> expected(size_t(size.width) * size_t(size.height));
            for (float& v : expected) {
                const uint32_t pick = bytes.Below(5);
                // About one value in five is zero and one in five zero or negative; the others
                // reach 3999 * 0.37 = 1479.6.
                v = pick == 0   ? 0.0f
                    : pick == 1 ? -float(bytes.Below(100))
                                : float(bytes.Below(4000)) * 0.37f;
            }
            // Copied before the model runs, because both functions overwrite the field they are
            // given.
            std::vector<float> actual = expected;
            const float expectedLargest =
                model::Chamfer(expected, size.width, size.height, rowWise);
            const float largest = ChamferDistance(actual.data(), size.width, size.height, rowWise);
            const std::string name = std::to_string(size.width) + "x" +
                                     std::to_string(size.height) + (rowWise ? " rows" : " columns");
            // The maximum is compared exactly and apart from the field, since it scales all
            // heights later and a wrong one would not show in the values.
            EXPECT_EQ(largest, expectedLargest) << name;
            ASSERT_EQ(actual, expected) << name;
        }
    }
}

TEST(ReliefBytes, BevelFromMaskMatchesTheModel) {
    uint32_t seed = 1;
    ForEachCase([&](Shape shape, Size size, const ReliefSetting& s) {
        const CReliefPart part = MakePart(s);
        const CByteMask mask = MakeMask(shape, size.width, size.height, ++seed);
        CArgbImage colours = MakePicture(size.width, size.height, ++seed, false);
        ++seed;
        // Now and then a clear picture, which shows the whole relief.
        CArgbImage picture = MakePicture(size.width, size.height, seed, seed % 3 == 0);
        // Both renderers change the colours and the picture in place, so each gets its own copies
        // of the same start.
        CArgbImage expectedColours = colours, expected = picture;
        model::BevelFromMask(part, expectedColours, mask, expected);
        RenderBevelFromMask(part, colours, mask, picture);
        ASSERT_EQ(FirstDifference(picture, expected), -1) << CaseName(shape, size, s);
        ASSERT_EQ(FirstDifference(colours, expectedColours), -1) << CaseName(shape, size, s);
    });
}

TEST(ReliefBytes, BevelFromHeightsMatchesTheModel) {
    uint32_t seed = 500;
    ForEachCase([&](Shape shape, Size size, const ReliefSetting& s) {
        const CReliefPart part = MakePart(s);
        // The mask is a disc in every case and the shape goes into the heights, so coverage and
        // relief differ from each other.
        const CByteMask mask = MakeMask(Shape::Disc, size.width, size.height, ++seed);
        const CByteMask heights = MakeMask(shape, size.width, size.height, ++seed);
        CArgbImage colours = MakePicture(size.width, size.height, ++seed, false);
        CArgbImage picture = MakePicture(size.width, size.height, ++seed, false);
        CArgbImage expectedColours = colours, expected = picture;
        model::BevelFromHeights(part, expectedColours, mask, heights, expected);
        RenderBevelFromHeights(part, colours, mask, heights, picture);
        ASSERT_EQ(FirstDifference(picture, expected), -1) << CaseName(shape, size, s);
        ASSERT_EQ(FirstDifference(colours, expectedColours), -1) << CaseName(shape, size, s);
    });
}

TEST(ReliefBytes, BevelImageMatchesTheModel) {
    uint32_t seed = 900;
    ForEachCase([&](Shape shape, Size size, const ReliefSetting& s) {
        const CReliefPart part = MakePart(s);
        const CByteMask mask = MakeMask(shape, size.width, size.height, ++seed);
        const CArgbImage source = MakePicture(size.width, size.height, ++seed, false);
        CArgbImage output(RECT{0, 0, size.width, size.height}), expected = output;
        // Both outputs start from the same filler. The model replaces it with the source, so a
        // pixel the renderer fails to write stands out.
        output.Fill(0x12345678);
        expected.Fill(0x12345678);
        model::BevelImage(part, source, mask, expected);
        RenderBevelImage(part, source, mask, output);
        ASSERT_EQ(FirstDifference(output, expected), -1) << CaseName(shape, size, s);
    });
}

TEST(ReliefBytes, ContourGradientsMatchTheModel) {
    CGradientFill gradient;
    gradient.stopCount = 3;
    gradient.colours[0] = 0xFFFF0000;
    gradient.colours[1] = 0x8000FF00;
    gradient.colours[2] = 0xFF0000FF;
    gradient.positions[0] = 0.0f;
    gradient.positions[1] = 0.4f;
    gradient.positions[2] = 1.0f;
    uint32_t seed = 1300;
    for (const Shape shape : kShapes) {
        for (const Size size : kSizes) {
            // Profiles 0 and 4 both take the default branch, and 1 to 3 the curved ones.
            for (int profile = 0; profile < 5; ++profile) {
                CGradientPart part;
                part.profile = profile;
                part.gradient = gradient;
                const CByteMask mask = MakeMask(shape, size.width, size.height, ++seed);
                CArgbImage target = MakePicture(size.width, size.height, ++seed, false);
                CArgbImage picture = MakePicture(size.width, size.height, ++seed, false);
                CArgbImage expectedTarget = target, expected = picture;
                model::ContourGradient(part, expectedTarget, mask, &expected);
                ComposeContourGradient(part, target, mask, picture);
                const std::string name =
                    std::string(ShapeName(shape)) + " " + std::to_string(size.width) + "x" +
                    std::to_string(size.height) + " profile " + std::to_string(profile);
                ASSERT_EQ(FirstDifference(target, expectedTarget), -1) << name;
                ASSERT_EQ(FirstDifference(picture, expected), -1) << name;
            }
        }
    }
}

// The passes keep scratch between calls: a large call between two small
// ones, or one size after another, must not leave anything behind.
TEST(ReliefBytes, RepeatedCallsOfChangingSizesMatchTheModel) {
    const CReliefPart part = MakePart(kSettings[1]);
    // With the margin of 8, 30 x 20 becomes 46 x 36 and 20 x 30 becomes 36 x 46. Both have 1656
    // cells but rows of different length, so scratch reused by count alone would show here.
    const Size order[] = {{30, 20}, {7, 5}, {64, 48}, {7, 5}, {20, 30}, {30, 20}};
    uint32_t seed = 2000;
    for (const Size size : order) {
        const CByteMask mask = MakeMask(Shape::Noise, size.width, size.height, ++seed);
        CArgbImage colours = MakePicture(size.width, size.height, ++seed, false);
        CArgbImage picture = MakePicture(size.width, size.height, ++seed, false);
        CArgbImage expectedColours = colours, expected = picture;
        model::BevelFromMask(part, expectedColours, mask, expected);
        RenderBevelFromMask(part, colours, mask, picture);
        ASSERT_EQ(FirstDifference(picture, expected), -1) << size.width << "x" << size.height;
    }
}

// Large fields are worked in parts over the workers: however many there
// are, and with two pictures drawn at once, the bytes stay the model's.
TEST(ReliefBytes, BytesDoNotDependOnTheWorkersOrOnOtherCallers) {
    // One input with its expected picture, worked out before any worker limit is set. The inputs
    // are not changed afterwards, which lets two threads read the cases at once.
    struct CCase {
        CReliefPart part;
        CByteMask mask;
        CArgbImage colours;
        CArgbImage picture;
        CArgbImage expected;
    };
    const Size size{130, 128};
    std::vector<CCase> cases;
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t seed = 3000 + 10 * k;
        // The three cases use settings 1, 3 and 5. The ring is drawn over a mixed picture, the two
        // noise masks over clear ones.
        CCase c{MakePart(kSettings[1 + 2 * k]),
                MakeMask(k == 1 ? Shape::Ring : Shape::Noise, size.width, size.height, seed),
                MakePicture(size.width, size.height, seed + 1, false),
                MakePicture(size.width, size.height, seed + 2, k != 1), CArgbImage()};
        // The model writes to the colours it is given, so it works on a copy and the case keeps
        // the untouched input.
        CArgbImage colours = c.colours;
        c.expected = c.picture;
        model::BevelFromMask(c.part, colours, c.mask, c.expected);
        cases.push_back(std::move(c));
    }
    // Renders into copies of its own, so it can run on two threads without sharing anything it
    // writes.
    auto matches = [&](const CCase& c) {
        CArgbImage colours = c.colours, picture = c.picture;
        RenderBevelFromMask(c.part, colours, c.mask, picture);
        return FirstDifference(picture, c.expected) == -1;
    };
    const int limit = WorkerLimit();
    for (const int workers : {0, 1, 2, 7}) {
        SetWorkerLimit(workers);
        EXPECT_TRUE(matches(cases[0])) << workers << " workers";
        bool other = false;
        // The second thread alone writes other, and it is read after the join, so the two never
        // touch it at once. The checks run on the main thread.
        std::thread second([&] { other = matches(cases[1]); });
        const bool first = matches(cases[2]);
        second.join();
        EXPECT_TRUE(first && other) << workers << " workers, two callers";
    }
    // Restores the limit for the tests that follow. The loop uses EXPECT, which carries on after a
    // failure, so a mismatch does not skip this line.
    SetWorkerLimit(limit);
}

} // namespace
