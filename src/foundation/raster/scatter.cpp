/*
 * Each render tops up and ages a list of sparkles, stamps them into a per-pixel buffer of value
 * and brightness, then mixes the source picture towards the brush colours where the buffer is set.
 * Render calls Resize by itself when the source's size changes, which starts the population
 * afresh. Placement, life, size, stamps and jitter draw from one generator, so changing the number
 * or order of draws changes the pictures that follow.
 */
#include "foundation/raster/scatter.h"

#include "foundation/geometry/point_sources.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cmath>

void CScatter::Resize(int width, int height) {
    m_points.clear();
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_buffer.assign(size_t(m_width) * size_t(m_height) * 2, 0);
}

void CScatter::Clear() {
    m_points.clear();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

void CScatter::Spawn() {
    // More sparkles than pixels would only repeat pixels; the limit also
    // keeps an absurd density from overflowing the count.
    const double area = double(m_width) * double(m_height);
    // 64 x 32 pixels at density 0.5 give 2048 * 0.5 / 32 + 1 = 33 sparkles.
    const double wanted = area * double(m_density) * 0.03125 + 1.0;
    const int target = int(std::clamp(wanted, 0.0, area + 1.0));
    CRectPointSource placement;
    placement.right = m_width;
    placement.bottom = m_height;
    for (int missing = target - Count(); missing > 0; --missing) {
        Sparkle s;
        CFPoint p;
        placement.GetRandomPoint(p, m_random);
        s.x = p.x;
        s.y = p.y;
        // m_life plus a random share of it, so that sparkles spawned together expire at different
        // times.
        s.life = m_life + float(m_random.Next()) / float(CRandomGenerator::kMax) * m_life;
        s.value = uint8_t(m_random.Next() % 256);
        s.size = m_random.Next() % 8;
        m_points.push_front(s);
    }
}

void CScatter::Update() {
    Spawn();
    const float right = float(m_width - 2), bottom = float(m_height - 2);
    for (auto it = m_points.begin(); it != m_points.end();) {
        // A sparkle spawned on the border goes in the same update, so the count can stay below the
        // target.
        if (it->life > 0 && it->x >= 1 && it->y >= 1 && it->x < right && it->y < bottom) {
            it->life -= 1;
            ++it;
            continue;
        }
        it = m_points.erase(it);
    }
}

void CScatter::Render(CArgbImage& destination, const CArgbImage& source,
                      const CScatterColour* colours) {
    const int w = source.Width(), h = source.Height();
    if (destination.rect.left != source.rect.left || destination.rect.top != source.rect.top ||
        destination.Width() != w || destination.Height() != h || !destination.HasPixels())
        destination.Allocate(source.rect);
    // The buffer's size is tested too because Clear empties it but keeps the width and height.
    if (w != m_width || h != m_height || m_buffer.size() != size_t(w) * size_t(h) * 2)
        Resize(w, h);
    Update();
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    if (!source.HasPixels() || !colours)
        return;

    // Disc stamps of 1 to 8 pixels across, each inside cell with its own
    // brightness.
    uint8_t stamps[8][64] = {};
    for (int d = 1; d <= 8; ++d) {
        const float c = float(d) * 0.5f - 0.5f;
        // A quarter of d squared is the squared radius. At d 4 the corners, at 4.5, lie beyond
        // 4.01 and drop out; at d 3 they stay, 2 against 2.26.
        const float limit = float(d * d) * 0.25f + 0.01f;
        for (int row = 0; row < d; ++row)
            for (int column = 0; column < d; ++column) {
                const float dx = float(column) - c, dy = float(row) - c;
                if (d == 1 || dx * dx + dy * dy <= limit)
                    stamps[d - 1][row * d + column] = uint8_t(255 - m_random.Next() % 60);
            }
    }
    const int mx = std::max(w / 4, 4), my = std::max(h / 4, 4);
    const int jx = m_random.Next() % mx - mx / 2;
    const int jy = m_random.Next() % my - my / 2;

    // The list runs newest first, so where discs overlap the older sparkle wins, even one of value
    // 0, which blanks those pixels.
    for (const Sparkle& s : m_points) {
        const int d = s.size + 1;
        const int left = jx + int(s.x), top = jy + int(s.y);
        for (int row = 0; row < d; ++row) {
            const int y = top + row;
            if (y < 0 || y >= h)
                continue;
            for (int column = 0; column < d; ++column) {
                const int x = left + column;
                const uint8_t brightness = stamps[d - 1][row * d + column];
                if (x < 0 || x >= w || brightness == 0)
                    continue;
                uint8_t* cell = &m_buffer[(size_t(y) * size_t(w) + size_t(x)) * 2];
                cell[0] = s.value;
                cell[1] = brightness;
            }
        }
    }

    const uint32_t* in = source.Pixels();
    uint32_t* out = destination.Pixels();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        const uint8_t* cell = &m_buffer[i * 2];
        if (cell[0] == 0 || cell[1] == 0 || (in[i] >> 24) == 0) {
            out[i] = 0;
            continue;
        }
        // 65025 is 255 * 255, which brings alpha times brightness to 0..1.
        const float t = float(colours[i].argb >> 24) * float(cell[1]) / 65025.0f;
        out[i] = in[i];
        LerpColor(in[i], colours[i].argb, out[i], t);
    }
}
