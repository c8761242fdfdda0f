#include "foundation/fill/gradient_renderer.h"

#include "foundation/geometry/angles.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A ramp or pyramid beyond this many entries (256 MB) is refused like a
// failed allocation: only an absurd repeat count or rectangle asks for it.
constexpr int64_t kMaxTableEntries = int64_t(1) << 26;

uint32_t HalfwayColour(uint32_t a, uint32_t b, float t) {
    uint32_t c = a;
    LerpColor(a, b, c, t);
    return c;
}

// The table arithmetic indexes the ramp by stop positions and splits every
// run by its mid-point: positions outside 0..1 or decreasing, mid-points
// outside 0..1, a stop count outside 1..256 or a repeat count below 1 would
// write outside the ramp. A loaded or edited fill may carry any of them, so
// the renderer's own copy is brought within range; a sound fill is left as
// it is.
void KeepGradientInvariants(CGradientFill& fill) {
    fill.stopCount = std::clamp<uint16_t>(fill.stopCount, 1, CGradientFill::kMaxStops);
    float previous = 0.0f;
    for (int i = 0; i < fill.stopCount; ++i) {
        float& p = fill.positions[size_t(i)];
        p = !(p >= previous) ? previous : std::min(p, 1.0f);
        previous = p;
    }
    for (float& m : fill.midPoints)
        m = std::isnan(m) ? 0.5f : std::clamp(m, 0.0f, 1.0f);
    fill.repeatCount = std::max(fill.repeatCount, 1);
}

// A linear gradient's angle within 0 <= a < 360 (the fill keeps it there; a
// stored value outside is taken modulo a turn).
float NormalisedAngle(float angle) {
    if (!std::isfinite(angle))
        return 0.0f;
    float a = std::fmod(angle, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

std::unique_ptr<uint32_t[]> AllocateColours(int64_t count) {
    if (count <= 0 || count > kMaxTableEntries)
        return nullptr;
    return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[size_t(count)]);
}

} // namespace

CGradientRenderer::~CGradientRenderer() = default;

int CGradientRenderer::Build(const CGradientFill& fill, int width, int height) {
    if (!Prepare(fill, width, height))
        return 0;
    return BuildRamp(0);
}

int CGradientRenderer::GetRampLength(const CGradientFill&, int, int) const {
    return 0;
}

bool CGradientRenderer::Prepare(const CGradientFill& fill, int width, int height) {
    m_ramp.reset();
    m_segment = 0;
    m_total = 0;
    m_width = 0;
    m_height = 0;
    if (width <= 0 || height <= 0)
        return false;
    m_width = width;
    m_height = height;
    m_fill = fill;
    KeepGradientInvariants(m_fill);
    return true;
}

int CGradientRenderer::BuildRamp(int64_t reach) {
    const uint32_t length = uint32_t(std::max(GetRampLength(m_fill, m_width, m_height), 0));
    const uint32_t repeats = uint32_t(m_fill.repeatCount);
    const uint32_t segment = length / repeats + (length % repeats ? 1 : 0);
    const int64_t total = int64_t(segment) * repeats;
    // The stop runs write up to entry segment (the start of the next
    // repetition) and the sampler reads one entry past its index.
    const int64_t entries = std::max({total + 2, int64_t(segment) + 2, reach});
    std::unique_ptr<uint32_t[]> ramp = AllocateColours(entries);
    if (!ramp)
        return 0;
    uint32_t* r = ramp.get();

    const int stops = m_fill.stopCount;
    const auto& colours = m_fill.colours;
    int index[CGradientFill::kMaxStops];
    for (int i = 0; i < stops; ++i)
        index[i] = int(float(segment) * m_fill.positions[size_t(i)]);
    index[stops - 1] = std::min(index[stops - 1], int(segment));

    std::fill(r, r + index[0], colours[0]);
    for (int i = 0; i + 1 < stops; ++i) {
        const int m = index[i + 1] - index[i] + 1;
        const int k = int(float(m) * m_fill.midPoints[size_t(i)]);
        const uint32_t mid = HalfwayColour(colours[size_t(i)], colours[size_t(i) + 1], 0.5f);
        FillColorRamp(r + index[i], colours[size_t(i)], mid, k);
        FillColorRamp(r + index[i] + k, mid, colours[size_t(i) + 1], m - k);
    }
    // A single stop writes no run, so its own entry is filled here as well:
    // otherwise a stop on the segment's last entry would leave it unset.
    const int last = index[stops - 1];
    if (last < int(segment) - 1 || (stops == 1 && last < int(segment)))
        std::fill(r + last, r + segment, colours[size_t(stops) - 1]);

    for (uint32_t t = 1; t < repeats; ++t) {
        uint32_t* copy = r + size_t(t) * segment;
        if (m_fill.repeatMode == 0 && (t & 1))
            std::reverse_copy(r, r + segment, copy);
        else
            std::copy(r, r + segment, copy);
    }

    // Pad past the last entry written with its colour, so that a read at
    // the far edge of the rectangle (or one beyond) repeats it.
    int64_t written = repeats > 1 ? total - 1 : int64_t(segment) - 1;
    if (repeats == 1 && stops > 1)
        written = std::max<int64_t>(written, last);
    if (written < 0) {
        r[0] = colours[0];
        written = 0;
    }
    std::fill(r + written + 1, r + entries, r[written]);

    m_segment = int32_t(segment);
    m_total = int32_t(total);
    m_ramp = std::move(ramp);
    return 1;
}

// --- Linear ---

int CLinearGradientRenderer::GetRampLength(const CGradientFill& fill, int width, int height) const {
    float a = NormalisedAngle(fill.angle);
    if (a > 180.0f)
        a = 360.0f - a;
    if (a > 90.0f)
        a = 180.0f - a;
    const double r = a * kDegToRad;
    return int(std::fabs(std::cos(r)) * width + std::fabs(std::sin(r)) * height + 0.5);
}

int CLinearGradientRenderer::Build(const CGradientFill& fill, int width, int height) {
    m_xTable = nullptr;
    m_yTable = nullptr;
    m_tables.reset();
    if (!Prepare(fill, width, height))
        return 0;
    // Our own copy only: rendering never changes the caller's fill.
    m_fill.shapeKind = 0;
    m_fill.angle = NormalisedAngle(m_fill.angle);

    std::unique_ptr<float[]> tables(new (std::nothrow) float[size_t(width) + size_t(height)]);
    if (!tables)
        return 0;
    float* xt = tables.get();
    float* yt = xt + width;
    const float angle = m_fill.angle;
    if (angle == 0.0f || angle == 180.0f) {
        for (int x = 0; x < width; ++x)
            xt[x] = float(angle == 0.0f ? x : width - 1 - x);
        std::fill(yt, yt + height, 0.0f);
    } else if (angle == 90.0f || angle == 270.0f) {
        std::fill(xt, xt + width, 0.0f);
        for (int y = 0; y < height; ++y)
            yt[y] = float(angle == 90.0f ? height - 1 - y : y);
    } else {
        // Counter-clockwise with the y axis up: at 90 degrees the first
        // colour sits on the bottom row.
        const double r = angle * kPiDouble * kDegToHalfTurnsDouble;
        const float s = float(std::sin(r));
        const float c = float(std::cos(r));
        for (int y = 0; y < height; ++y)
            yt[y] = s > 0.0f ? s * float(height - 1 - y) : std::fabs(s) * float(y + 1);
        for (int x = 0; x < width; ++x)
            xt[x] = c > 0.0f ? c * float(x) : std::fabs(c) * float(width - x);
    }
    const float reach = *std::max_element(xt, xt + width) + *std::max_element(yt, yt + height);
    m_tables = std::move(tables);
    m_xTable = xt;
    m_yTable = yt;
    return BuildRamp(int64_t(reach) + 2);
}

// --- Radial ---

int CRadialGradientRenderer::GetRampLength(const CGradientFill&, int width, int height) const {
    const int64_t squares = int64_t(width) * width + int64_t(height) * height;
    int64_t c = int64_t(std::hypot(double(width), double(height)));
    if (c * c < squares)
        ++c;
    return int((c + 1) / 2);
}

int CRadialGradientRenderer::Build(const CGradientFill& fill, int width, int height) {
    if (!Prepare(fill, width, height))
        return 0;
    m_centreX = m_givenCentre ? m_givenX : float(width / 2);
    m_centreY = m_givenCentre ? m_givenY : float(height / 2);
    // A centre given far off (damaged geometry) would ask for a ramp no
    // table holds: it is kept within the rectangle's reach.
    m_centreX = std::clamp(m_centreX, -float(width), 2.0f * float(width));
    m_centreY = std::clamp(m_centreY, -float(height), 2.0f * float(height));
    float farthest = 0.0f;
    for (int x : {0, width - 1})
        for (int y : {0, height - 1}) {
            const float dx = float(x) - m_centreX, dy = float(y) - m_centreY;
            farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy));
        }
    return BuildRamp(int64_t(farthest) + 2);
}

uint32_t CRadialGradientRenderer::Sample(int x, int y) const {
    const float dx = float(x) - m_centreX, dy = float(y) - m_centreY;
    const float d = std::sqrt(dx * dx + dy * dy);
    const int i = int(d);
    return BlendGradientColours(m_ramp[size_t(i)], m_ramp[size_t(i) + 1], d - float(i));
}

// --- Angular ---

int CAngularGradientRenderer::Build(const CGradientFill& fill, int width, int height) {
    m_levels.reset();
    m_radii.clear();
    m_levelCount = 0;
    if (!Prepare(fill, width, height))
        return 0;
    m_centreX = width / 2;
    m_centreY = height / 2;

    const int64_t radii =
        int64_t(std::sqrt((double(width) * width + double(height) * height) * 0.25)) + 2;
    // The finest level holds one turn of the largest circle.
    const int64_t circumference = 1 + int64_t(2 * kPiDouble * double(radii));
    int64_t f = 1;
    int levelCount = 1;
    while (f < circumference) {
        f *= 2;
        ++levelCount;
    }
    const int stops = m_fill.stopCount;
    const int64_t repeats = m_fill.repeatCount;
    const int64_t stopIndices = int64_t(stops) * repeats;
    if (2 * f > kMaxTableEntries || radii > kMaxTableEntries || stopIndices > kMaxTableEntries)
        return 0;
    std::unique_ptr<uint32_t[]> levels = AllocateColours(2 * f - 1);
    if (!levels)
        return 0;

    std::vector<CRadiusEntry> radiiTable(static_cast<size_t>(radii));
    for (int64_t l = 0; l < radii; ++l) {
        const float m = float(l) * kTwoPi;
        int32_t n = 0;
        int32_t o = 1;
        if (m > 1.0f) {
            while (m > float(o))
                o *= 2;
            o /= 2;
            while ((int32_t(1) << n) < o)
                ++n;
        }
        // Level n + 1 must exist; the circumference never exceeds f.
        if (n > levelCount - 2) {
            n = std::max(levelCount - 2, 0);
            o = int32_t(1) << n;
        }
        radiiTable[size_t(l)] = {n, (m - float(o)) / float(o), o};
    }

    m_levels = std::move(levels);
    m_levelCount = levelCount;
    uint32_t* finest = Level(levelCount - 1);
    const auto& colours = m_fill.colours;
    std::vector<int> index(static_cast<size_t>(stopIndices));
    for (int64_t r = 0; r < repeats; ++r)
        for (int k = 0; k < stops; ++k)
            index[size_t(r * stops + k)] =
                int((double(r) + m_fill.positions[size_t(k)]) * double(f - 1) / double(repeats));

    const int64_t count = stopIndices;
    for (int64_t p = 0; p + 1 < count; ++p) {
        const size_t i = size_t(p % stops);
        const size_t j = size_t((p + 1) % stops);
        // The pair that closes a repetition (last stop to first) has no
        // mid-point of its own; the full 256-stop record has no slot for it.
        const float mid = i < m_fill.midPoints.size() ? m_fill.midPoints[i] : 0.5f;
        const int v = index[size_t(p) + 1] - index[size_t(p)] + 1;
        const int k = int(float(v) * mid);
        const uint32_t c = HalfwayColour(colours[i], colours[j], mid);
        uint32_t* at = finest + index[size_t(p)];
        if (k > 0)
            FillColorRamp(at, colours[i], c, k);
        if (k != v)
            FillColorRamp(at + k, c, colours[j], v - k);
    }

    // Close the turn with a plain blend from the last stop to the first
    // across angle 0.
    const int first = index.front();
    const int lastIndex = index.back();
    const int tail = int(f) - lastIndex;
    const int q = first + 1 + (lastIndex < f - 1 ? tail : 0);
    std::vector<uint32_t> wrap(static_cast<size_t>(q));
    FillColorRamp(wrap.data(), colours[size_t(stops) - 1], colours[0], q);
    std::copy_n(wrap.begin(), tail, finest + lastIndex);
    std::copy_n(wrap.begin() + tail, first, finest);

    for (int n = levelCount - 2; n >= 0; --n) {
        const uint32_t* finer = Level(n + 1);
        uint32_t* level = Level(n);
        for (size_t e = 0, size = size_t(1) << n; e < size; ++e) {
            const uint32_t a = finer[2 * e], b = finer[2 * e + 1];
            // Halve each channel with its own carry kept out of its neighbour.
            level[e] = (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1);
        }
    }
    m_radii = std::move(radiiTable);
    return 1;
}

uint32_t CAngularGradientRenderer::Sample(int x, int y) const {
    const float dx = float(x - m_centreX);
    float dy = float(y - m_centreY);
    const float d = std::sqrt(dx * dx + dy * dy);
    dy = std::min(dy, d);
    const size_t ri = std::min(size_t(d + 0.5f), m_radii.size() - 1);
    if (ri == 0)
        return Level(0)[0];
    const CRadiusEntry& entry = m_radii[ri];

    double theta = std::atan2(double(dy), double(dx));
    if (dy < 0.0f)
        theta += kTwoPiDouble;

    const int o = entry.size;
    const double p1 = theta * o * 0.15915495074143224;
    const int i1 = std::clamp(int(p1) + 1 >= o ? int(p1) - 1 : int(p1), 0, o - 2);
    const float t1 = std::clamp(float(p1 - i1), 0.0f, 1.0f);
    const uint32_t* coarse = Level(entry.level);
    const uint32_t c1 = BlendGradientColours(coarse[i1], coarse[i1 + 1], t1);

    const double p2 = theta * o * 0.3183099014828645;
    const int i2 = std::clamp(int(p2) + 1 >= 2 * o ? int(p2) - 1 : int(p2), 0, 2 * o - 2);
    const float t2 = std::clamp(float(p2 - i2), 0.0f, 1.0f);
    const uint32_t* fine = Level(entry.level + 1);
    const uint32_t c2 = BlendGradientColours(fine[i2], fine[i2 + 1], t2);

    return BlendGradientColours(c1, c2, std::clamp(entry.fraction, 0.0f, 1.0f));
}
