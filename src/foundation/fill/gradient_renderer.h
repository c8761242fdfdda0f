// Gradient renderers: the colours of a CGradientFill over the pixels of a
// width x height rectangle.
//
// Build does the trigonometry once and fills colour tables; Sample answers
// any pixel with two table reads and one blend (the angular kind adds one
// arc tangent), so filling a large rectangle stays cheap. The linear kind
// follows the fill's angle; the radial kind runs from the centre to the
// farthest corner; the angular kind sweeps one turn around the centre.
#pragma once

#include "foundation/fill/fill_style.h"

#include <cstdint>
#include <memory>
#include <vector>

// LerpColor for 0 <= t <= 1, inline for the per-pixel loops: every channel
// a + trunc(t (b - a)), the four channels side by side in one vector (the
// same float products and truncation as the scalar form).
inline uint32_t BlendGradientColours(uint32_t a, uint32_t b, float t) {
    using Words = uint32_t __attribute__((vector_size(16)));
    using Ints = int32_t __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(16)));
    const Words shifts = {0, 8, 16, 24};
    const Ints ca = __builtin_convertvector(((Words{} + a) >> shifts) & 0xFF, Ints);
    const Ints cb = __builtin_convertvector(((Words{} + b) >> shifts) & 0xFF, Ints);
    const Floats difference = __builtin_convertvector(cb - ca, Floats);
    const Words c =
        __builtin_convertvector(ca + __builtin_convertvector(difference * t, Ints), Words);
    return c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24;
}

class CGradientRenderer {
public:
    CGradientRenderer() = default;
    virtual ~CGradientRenderer();
    CGradientRenderer(const CGradientRenderer&) = delete;
    CGradientRenderer& operator=(const CGradientRenderer&) = delete;

    // The 0xAARRGGBB colour of pixel (x, y), y = 0 the top row; valid after
    // a successful Build for 0 <= x < width and 0 <= y < height.
    virtual uint32_t Sample(int x, int y) const = 0;
    // Builds the tables for the fill over the rectangle, replacing earlier
    // ones; 0 when the rectangle is empty or the tables cannot be allocated,
    // and then nothing may be sampled.
    virtual int Build(const CGradientFill& fill, int width, int height);
    // Entries of one run of the colour ramp the kind needs; 0 in the base.
    virtual int GetRampLength(const CGradientFill& fill, int width, int height) const;
    // The radial kind's centre for the next Build, in the coordinates that
    // Sample's (x, y) are read at: a figure's picture, whose pixel x is
    // sampled at its rasteriser coordinate x, puts it at the centre of its
    // outline's bounds. By default the centre is the whole pixel
    // (width / 2, height / 2).
    void SetCentre(float x, float y) {
        m_givenCentre = true;
        m_givenX = x;
        m_givenY = y;
    }

protected:
    // Takes the rectangle and a copy of the fill, brought within what the
    // table arithmetic relies on; false for an empty rectangle.
    bool Prepare(const CGradientFill& fill, int width, int height);
    // The ramp of GetRampLength entries, repeated and mirrored as the fill
    // says. reach: how many entries Sample may read; the ramp is padded to
    // it with its last colour.
    int BuildRamp(int64_t reach);

    int32_t m_width = 0;
    int32_t m_height = 0;
    CGradientFill m_fill;
    bool m_givenCentre = false;
    float m_givenX = 0.0f;
    float m_givenY = 0.0f;
    int32_t m_segment = 0; // entries of one repetition
    int32_t m_total = 0;   // segment x repeat count
    std::unique_ptr<uint32_t[]> m_ramp;
};

// Colour = ramp at (x table[x] + y table[y]).
class CLinearGradientRenderer final : public CGradientRenderer {
public:
    // Inline: a fill loop over a known linear renderer pays no call.
    uint32_t Sample(int x, int y) const override {
        const float v = m_xTable[x] + m_yTable[y];
        const int i = int(v);
        return BlendGradientColours(m_ramp[size_t(i)], m_ramp[size_t(i) + 1], v - float(i));
    }
    // Treats the fill as linear whatever its shape kind.
    int Build(const CGradientFill& fill, int width, int height) override;
    // The length of the rectangle across the gradient's direction.
    int GetRampLength(const CGradientFill& fill, int width, int height) const override;

private:
    std::unique_ptr<float[]> m_tables; // width x entries, then height y entries
    const float* m_xTable = nullptr;
    const float* m_yTable = nullptr;
};

// Colour = ramp at the distance from the centre.
class CRadialGradientRenderer final : public CGradientRenderer {
public:
    uint32_t Sample(int x, int y) const override;
    int Build(const CGradientFill& fill, int width, int height) override;
    // Half the diagonal, rounded up.
    int GetRampLength(const CGradientFill& fill, int width, int height) const override;

private:
    float m_centreX = 0.0f;
    float m_centreY = 0.0f;
};

// Colour = one turn around the centre, starting along +x and turning
// towards +y (clockwise on screen). A pyramid of ramps of halving length
// keeps the samples around each circle close to its length in pixels, so
// the sweep does not alias near the centre.
class CAngularGradientRenderer final : public CGradientRenderer {
public:
    uint32_t Sample(int x, int y) const override;
    int Build(const CGradientFill& fill, int width, int height) override;

private:
    // The pyramid level n (2^n entries) that a whole-pixel radius samples,
    // with n + 1 taking over by fraction as the circumference grows.
    struct CRadiusEntry {
        int32_t level;
        float fraction;
        int32_t size; // 2^level
    };

    const uint32_t* Level(int n) const { return m_levels.get() + ((size_t(1) << n) - 1); }
    uint32_t* Level(int n) { return m_levels.get() + ((size_t(1) << n) - 1); }

    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    int32_t m_levelCount = 0;
    // Every level in one block: level n starts at entry 2^n - 1.
    std::unique_ptr<uint32_t[]> m_levels;
    std::vector<CRadiusEntry> m_radii;
};
