#include "imagefx/gradient_noise.h"

#include "foundation/io/random_generator.h"

namespace {

// The seed of the one noise every picture shares.
constexpr uint64_t kNoiseSeed = 1;

CNoiseTables BuildNoiseTables() {
    CNoiseTables t{};
    CRandomGenerator random(kNoiseSeed);
    const auto r = [&random] { return float((random.Next() % 512) - 256) / 256.0f; };
    for (int i = 0; i < 256; ++i) {
        t.p[i] = i;
        // The one-component table of the classic noise is drawn, to keep the
        // order of the draws, but no texture reads it.
        (void)r();
        // A gradient of length 0 cannot be made a unit vector: drawn again.
        float x = 0.0f, y = 0.0f, length = 0.0f;
        while (length == 0.0f) {
            x = r();
            y = r();
            length = std::sqrt(x * x + y * y);
        }
        t.gx[i] = x / length;
        t.gy[i] = y / length;
        // The three-component table, likewise drawn and unused.
        (void)r();
        (void)r();
        (void)r();
    }
    for (int i = 255; i >= 0; --i) {
        const int j = random.Next() % 256;
        std::swap(t.p[i], t.p[j]);
    }
    for (int i = 0; i < 258; ++i) {
        t.p[256 + i] = t.p[i];
        t.gx[256 + i] = t.gx[i];
        t.gy[256 + i] = t.gy[i];
    }
    return t;
}

} // namespace

const CNoiseTables& GetNoiseTables() {
    static const CNoiseTables tables = BuildNoiseTables();
    return tables;
}

float Bias(float a, float b) {
    if (!(b > 0.0f))
        return a >= 1.0f ? 1.0f : 0.0f;
    return a / ((1.0f / b - 2.0f) * (1.0f - a) + 1.0f);
}

float Gain(float a, float g) {
    if (!(g > 0.0f)) {
        if (a < 0.5f)
            return 0.0f;
        return a == 0.5f ? 0.5f : 1.0f;
    }
    const float c = (1.0f - 2.0f * a) * (1.0f / g - 2.0f);
    if (a < 0.5f)
        return a / (c + 1.0f);
    return (c - a) / (c - 1.0f);
}

float SmoothStep(float e0, float e1, float x) {
    if (x < e0)
        return 0.0f;
    if (x >= e1)
        return 1.0f;
    const float t = (x - e0) / (e1 - e0);
    return t * t * (3.0f - 2.0f * t);
}
