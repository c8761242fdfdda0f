// The arithmetic of the relief: chamfer distances, height fields, the
// profile curves, the shading of one point, and the HSV adjustment.
#include "figures/decorations/relief.h"
#include "foundation/raster/blend_over.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

uint8_t ClampChannel(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

} // namespace

uint32_t PlacePixelUnder(uint32_t source, uint32_t destination) {
    return BlendPixelOver(destination, source);
}

uint32_t ShadePixel(uint32_t colour, const float specular[3], float exponent,
                    const CVector3& position, const CVector3& normal, const CShadeLight* lights,
                    int count, const CVector3& eye) {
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
        const CVector3 reflected = normal * (2.0f * Vector3Dot(normal, half)) - half;
        const float k = Vector3Dot(normal, reflected);
        const float intensity[3] = {light.red, light.green, light.blue};
        if (d > 0.0f) {
            for (int c = 0; c < 3; ++c)
                diffuse[c] += intensity[c] * d;
        }
        if (k > 0.0f) {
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

float ChamferDistance(float* field, int width, int height, bool rowWise) {
    if (width <= 0 || height <= 0)
        return 0.0f;
    const ptrdiff_t w = width;
    // The neighbours by kind; the smallest of a kind plus its step cost is
    // the smallest of the sums, since adding a cost keeps the order.
    auto nearest = [w](const float* p) {
        return std::min(std::min(p[-1], p[1]), std::min(p[-w], p[w])) + kChamferOrthogonal;
    };
    auto diagonal = [w](const float* p) {
        return std::min(std::min(p[-w - 1], p[-w + 1]), std::min(p[w - 1], p[w + 1])) +
               kChamferDiagonal;
    };
    auto knight = [w](const float* p) {
        const float a =
            std::min(std::min(p[-2 * w - 1], p[-2 * w + 1]), std::min(p[-w - 2], p[-w + 2]));
        const float b =
            std::min(std::min(p[w - 2], p[w + 2]), std::min(p[2 * w - 1], p[2 * w + 1]));
        return std::min(a, b) + kChamferKnight;
    };
    float largest = 0.0f;
    auto visit = [&](int x, int y) {
        float* p = field + size_t(y) * size_t(width) + size_t(x);
        if (!(*p > 0.0f))
            return;
        if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
            *p = kChamferOrthogonal;
            largest = std::max(largest, *p);
            return;
        }
        const float best = std::min(nearest(p), diagonal(p));
        // The second ring has no knight moves (they would leave the field);
        // its values count with their fractions.
        if (x == 1 || y == 1 || x == width - 2 || y == height - 2) {
            *p = best;
            largest = std::max(largest, best);
            return;
        }
        *p = std::min(best, knight(p));
        largest = std::max(largest, std::trunc(*p));
    };
    if (rowWise) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                visit(x, y);
        for (int y = height - 1; y >= 0; --y)
            for (int x = width - 1; x >= 0; --x)
                visit(x, y);
        return largest;
    }
    for (int x = width - 1; x >= 0; --x)
        for (int y = 0; y < height; ++y)
            visit(x, y);
    for (int x = 0; x < width; ++x)
        for (int y = height - 1; y >= 0; --y)
            visit(x, y);
    return largest;
}

void MaskToHeights(const uint8_t* bytes, float* field, int width, int height, int divisor) {
    const size_t n = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    const float d = float(divisor);
    for (size_t i = 0; i < n; ++i)
        field[i] = kChamferOrthogonal * float(bytes[i]) / d;
}

void BoxBlur3x3(float* field, int width, int height) {
    if (width < 3 || height < 3)
        return;
    const std::vector<float> copy(field, field + size_t(width) * size_t(height));
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            float sum = 0.0f;
            for (int dy = -1; dy <= 1; ++dy) {
                const float* row = copy.data() + size_t(y + dy) * size_t(width) + size_t(x);
                sum += row[-1] + row[0] + row[1];
            }
            field[size_t(y) * size_t(width) + size_t(x)] = sum / 9.0f;
        }
    }
}

void PadMask(const uint8_t* bytes, uint8_t* padded, int x, int y, CByteSize size,
             CByteSize paddedSize) {
    PlaceBytes(padded, paddedSize, bytes, size, CByteOffset{x, y});
}

float Smoothstep(float a, float b, float x) {
    if (x < a)
        return 0.0f;
    if (x >= b)
        return 1.0f;
    const float s = (x - a) / (b - a);
    return s * s * (3.0f - 2.0f * s);
}

float ConvexCircleProfile(float x) {
    const float u = 1.0f - x;
    return std::sqrt(std::max(0.0f, 1.0f - u * u));
}

float ConcaveCircleProfile(float x) {
    return 1.0f - std::sqrt(std::max(0.0f, 1.0f - x * x));
}

float ApplyReliefProfile(int profile, float x) {
    switch (profile) {
    case 1:
        return ConvexCircleProfile(x);
    case 2:
        return ConcaveCircleProfile(x);
    case 3:
        return Smoothstep(0.0f, 1.0f, x);
    default:
        return x;
    }
}

void ColorToHsv(uint32_t colour, double& h, double& s, double& v) {
    const double r = double((colour >> 16) & 0xFF) / 255.0;
    const double g = double((colour >> 8) & 0xFF) / 255.0;
    const double b = double(colour & 0xFF) / 255.0;
    v = std::max({r, g, b});
    const double low = std::min({r, g, b});
    h = -1.0;
    if (v == 0.0) {
        s = 0.0;
        return;
    }
    s = (v - low) / v;
    if (s == 0.0)
        return;
    const double delta = v - low;
    if (r == v)
        h = (g - b) / delta;
    else if (g == v)
        h = 2.0 + (b - r) / delta;
    else
        h = 4.0 + (r - g) / delta;
    h *= 60.0;
    if (h < 0.0)
        h += 360.0;
}

namespace {

uint32_t HsvToRgb(double h, double s, double v, uint32_t alpha) {
    auto byte = [](double value) { return uint32_t(std::clamp(value, 0.0, 255.0)); };
    if (s == 0.0) {
        const uint32_t grey = byte(v * 255.0);
        return alpha | (grey << 16) | (grey << 8) | grey;
    }
    const double hue = h == 360.0 ? 0.0 : h;
    const int i = int(hue / 60.0);
    const double f = hue / 60.0 - i;
    const uint32_t V = byte(v * 255.0 + 0.5);
    const uint32_t P = byte(v * (1.0 - s) * 255.0 + 0.5);
    const uint32_t Q = byte(v * (1.0 - s * f) * 255.0 + 0.5);
    const uint32_t T = byte(v * (1.0 - s * (1.0 - f)) * 255.0 + 0.5);
    uint32_t r = V, g = P, b = Q; // sector 5
    switch (i) {
    case 0:
        r = V, g = T, b = P;
        break;
    case 1:
        r = Q, g = V, b = P;
        break;
    case 2:
        r = P, g = V, b = T;
        break;
    case 3:
        r = P, g = Q, b = V;
        break;
    case 4:
        r = T, g = P, b = V;
        break;
    default:
        break;
    }
    return alpha | (r << 16) | (g << 8) | b;
}

} // namespace

int AdjustImageHsv(const CPixelArea& source, CPixelArea& target, const RECT& region,
                   const float params[4]) {
    // The region is cut to both areas, so that nothing outside them is read
    // or written.
    const int x0 = std::max(0, int(region.left)), y0 = std::max(0, int(region.top));
    const int x1 = std::min({int(region.right), source.width, target.width});
    const int y1 = std::min({int(region.bottom), source.height, target.height});
    if (x1 <= x0 || y1 <= y0)
        return 0;
    auto sourceRow = [&](int y) { return source.pixels + size_t(y) * size_t(source.stride); };
    auto targetRow = [&](int y) { return target.pixels + size_t(y) * size_t(target.stride); };
    for (int y = y0; y < y1; ++y)
        std::memmove(targetRow(y) + x0, sourceRow(y) + x0, size_t(x1 - x0) * sizeof(uint32_t));

    const float brightness = params[0], hue = params[1], saturation = params[2],
                contrast = params[3];
    if (brightness == 0.0f && hue == 0.0f && saturation == 0.0f && contrast == 0.0f)
        return 0;

    double mean = 0.0;
    if (contrast != 0.0f) {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y) {
            const uint32_t* row = targetRow(y);
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = row[x];
                sum += double(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF})) / 255.0;
            }
        }
        mean = sum / (double(x1 - x0) * double(y1 - y0));
    }
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = targetRow(y);
        for (int x = x0; x < x1; ++x) {
            double h, s, v;
            ColorToHsv(row[x], h, s, v);
            if (brightness != 0.0f) {
                const double keep = 1.0 - std::fabs(double(brightness));
                s *= keep;
                v *= keep;
                if (brightness > 0.0f)
                    v += brightness;
            }
            if (contrast != 0.0f)
                v = std::clamp(mean + (v - mean) * (double(contrast) + 1.0), 0.0, 1.0);
            if (hue != 0.0f) {
                // Any turn, either way, lands in 0..360.
                h = std::fmod(h + 180.0 * double(hue) + 360.0, 360.0);
                if (h < 0.0)
                    h += 360.0;
            }
            if (saturation != 0.0f)
                s = saturation > 0.0f ? s + double(saturation) * (1.0 - s)
                                      : s * (double(saturation) + 1.0);
            row[x] = HsvToRgb(h, s, v, row[x] & 0xFF000000u);
        }
    }
    return 1;
}
