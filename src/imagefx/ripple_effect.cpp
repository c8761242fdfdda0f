/*
 * Simulates waves on water and draws a picture refracted through them. Process copies the source,
 * has SeekStep bring the simulation to the step the frame needs, then lets Refract shift and shade
 * the inner pixels. BeginStep and EndStep are the two halves of a step, and drawing happens
 * between them. The two height fields swap roles through m_page, and one generator seeded in Build
 * makes every replay repeat the same drops.
 */
#include "imagefx/ripple_effect.h"

#include "foundation/raster/pixel_rows.h"
#include "imagefx/stable_seed_p.h"

#include <algorithm>

namespace {

// Past this the schedule starts again at 0.
constexpr uint32_t kScheduleWrap = 0xEFFFFFFFu;

} // namespace

int CRippleEffect::Prepare(const uint32_t* pixels, CPixelSize size, int flag) {
    (void)pixels;
    (void)flag;
    if (!m_rebuild && size == m_size)
        return 1;
    m_rebuild = false;
    Build(size);
    return 1;
}

void CRippleEffect::Build(CPixelSize size) {
    ++m_builds;
    m_size = size;
    const int w = std::max(size.cx, 0), h = std::max(size.cy, 0);
    const int slots = std::clamp(number, 0, 100);
    const int dropRadius = std::clamp(radius, 0, 100);
    const int depth = std::clamp(weight, 0, 200) * 5;
    m_damping = std::clamp(density, 0, 100);
    m_interval = std::clamp(speed, 0, 100);
    // The clamped values are hashed, so settings that clamp alike give the same drops. The draws
    // below must keep their order for a pattern to stay the same.
    m_random.Seed(StableSeed({w, h, slots, m_interval, dropRadius, depth, m_damping}));
    m_kept.clear();
    m_keepEvery = kKeepEvery;
    m_schedule = 0;
    m_passes = 0;
    m_midStep = false;
    m_drops.clear();
    for (int i = 0; i < slots; ++i) {
        const int x = m_random.Next() % (w + 1);
        const int y = m_random.Next() % (h + 1);
        m_schedule += uint32_t(m_interval / (m_random.Next() % 11 + 1));
        m_drops.push_back(CDrop{x, y, dropRadius, depth, m_schedule});
    }
    m_fieldA.assign(size_t(w) * size_t(h), 0);
    m_fieldB.assign(size_t(w) * size_t(h), 0);
    m_page = 0;
    for (uint32_t i = 0; i < kWarmUpSteps; ++i) {
        BeginStep();
        EndStep();
    }
}

void CRippleEffect::BeginStep() {
    ++m_passes;
    m_midStep = true;
    const int w = m_size.cx, h = m_size.cy;
    // At most one drop falls per step: the first one due.
    const auto due = std::find_if(m_drops.begin(), m_drops.end(),
                                  [&](const CDrop& d) { return d.time <= m_passes; });
    if (due == m_drops.end())
        return;
    std::vector<int32_t>& field = m_page == 1 ? m_fieldB : m_fieldA;
    // The test i * i + j * j < r * r leaves out the rim: radius 3 raises a 5 x 5 block, since 2, 2
    // gives 8 < 9, and radius 0 raises nothing.
    const int r = due->radius;
    // The outermost rows and columns stay flat.
    for (int i = std::max(-r, 1 - due->y); i < std::min(r, h - 1 - due->y); ++i)
        for (int j = std::max(-r, 1 - due->x); j < std::min(r, w - 1 - due->x); ++j)
            if (i * i + j * j < r * r)
                field[size_t(due->y + i) * size_t(w) + size_t(due->x + j)] += due->depth;
    m_schedule += uint32_t(m_interval * 2 / (m_random.Next() % 11 + 1));
    // One addition is at most 200, so the sum is caught here before it can overflow 32 bits.
    if (m_schedule > kScheduleWrap)
        m_schedule = 0;
    due->x = m_random.Next() % (w + 1);
    due->y = m_random.Next() % (h + 1);
    due->time = m_schedule;
}

void CRippleEffect::EndStep() {
    m_midStep = false;
    const int w = m_size.cx, h = m_size.cy;
    const std::vector<int32_t>& cur = m_page == 1 ? m_fieldA : m_fieldB;
    std::vector<int32_t>& next = m_page == 1 ? m_fieldB : m_fieldA;
    const int shift = m_damping % 32;
    for (int y = 1; y < h - 1; ++y) {
        const int32_t* above = cur.data() + size_t(y - 1) * size_t(w);
        const int32_t* row = above + w;
        const int32_t* below = row + w;
        int32_t* out = next.data() + size_t(y) * size_t(w);
        for (int x = 1; x < w - 1; ++x) {
            const int64_t sum = int64_t(above[x - 1]) + above[x] + above[x + 1] + row[x - 1] +
                                row[x + 1] + below[x - 1] + below[x] + below[x + 1];
            // Until it is overwritten, out[x] holds the height from two steps back plus this
            // step's drop. With flat neighbours, 350 there and shift 5, e is -350, e >> 5 is -11
            // and the cell becomes -339. Shift 0 flattens every inner cell.
            const int32_t e = int32_t(sum >> 2) - out[x];
            out[x] = e - (e >> shift);
        }
    }
    m_page = 1 - m_page;
}

void CRippleEffect::Keep() {
    // A replay after Restore passes steps that already have a copy; the last test skips them and
    // keeps m_kept ascending.
    if (m_midStep || m_passes % m_keepEvery != 0 ||
        (!m_kept.empty() && m_kept.back().passes >= m_passes))
        return;
    const size_t bytes = (m_fieldA.size() + m_fieldB.size()) * sizeof(int32_t);
    if (bytes > kKeptBytes)
        return;
    // Over the bound, every other copy goes and copies are kept half as
    // often from here on.
    while ((m_kept.size() + 1) * bytes > kKeptBytes) {
        // At 1000 x 1000 a copy counts 8,000,000 bytes and four fit. Step 160 would add a fifth,
        // so the spacing becomes 64, copies 32 and 96 go, and 160 itself is not kept.
        m_keepEvery *= 2;
        std::erase_if(m_kept, [&](const CKept& k) { return k.passes % m_keepEvery != 0; });
        if (m_passes % m_keepEvery != 0)
            return;
    }
    m_kept.push_back(CKept{m_passes, m_schedule, m_page, m_fieldA, m_fieldB, m_drops, m_random});
}

bool CRippleEffect::Restore(uint32_t n) {
    // Strictly before n, because a copy is taken after its step ended and the surface of step n
    // exists only before EndStep.
    auto it =
        std::find_if(m_kept.rbegin(), m_kept.rend(), [n](const CKept& k) { return k.passes < n; });
    if (it == m_kept.rend())
        return false;
    m_passes = it->passes;
    m_schedule = it->schedule;
    m_page = it->page;
    m_fieldA = it->fieldA;
    m_fieldB = it->fieldB;
    m_drops = it->drops;
    m_random = it->random;
    m_midStep = false;
    return true;
}

std::vector<uint32_t> CRippleEffect::KeptSteps() const {
    std::vector<uint32_t> steps;
    for (const CKept& k : m_kept)
        steps.push_back(k.passes);
    return steps;
}

void CRippleEffect::SeekStep(uint32_t n) {
    // Step n can be shown only while it is half done, so once it has ended the simulation must go
    // back. Drawing the same frame again finds it still open and does nothing.
    if ((m_passes > n || (m_passes == n && !m_midStep)) && !Restore(n))
        Build(m_size);
    if (m_midStep && m_passes < n) {
        EndStep();
        Keep();
    }
    // The last BeginStep reaches n and is left without its EndStep for Refract; the next forward
    // seek ends it first.
    while (m_passes < n) {
        BeginStep();
        if (m_passes < n) {
            EndStep();
            Keep();
        }
    }
}

void CRippleEffect::Refract(const uint32_t* source, uint32_t* destination) const {
    const int w = m_size.cx, h = m_size.cy;
    const int64_t count = int64_t(w) * h;
    const int32_t* a = m_fieldA.data();
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int64_t k = int64_t(y) * w + x;
            const int32_t sx = a[k] - a[k + 1];
            const int32_t sy = a[k] - a[k + w];
            // The shifts round down: sx = 20 and sy = -9 read two columns right and two rows up,
            // and s = 15 darkens the pixel. An index out of range leaves the copied pixel.
            const int64_t at = k + int64_t(w) * (sy >> 3) + (sx >> 3);
            if (at < 1 || at > count - 1)
                continue;
            const uint32_t q = source[at];
            const int s = std::clamp(sx, -15, 15);
            destination[k] =
                WithRgb(q, ClampByte(int(ArgbRed(q)) - s), ClampByte(int(ArgbGreen(q)) - s),
                        ClampByte(int(ArgbBlue(q)) - s));
        }
    }
}

void CRippleEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                            CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    CopyDwords(destination, source, count);
    // Refract indexes both pictures by m_size, so a source of another size must stop here with the
    // plain copy.
    if (count == 0 || !(sourceSize == m_size))
        return;
    // Frame f is drawn in step 6 + f; far frames are held where the step
    // counter would wrap.
    const uint64_t step = uint64_t(kWarmUpSteps) + 1 + uint64_t(m_frame);
    SeekStep(uint32_t(std::min<uint64_t>(step, kScheduleWrap)));
    Refract(source, destination);
}
