// Sparkles over a brush picture: a population of short-lived points, each
// painted as a small disc of random brightness that blends the brush
// picture towards the brush colour, re-placed with a random jitter on every
// render so that the population twinkles and drifts.
#pragma once

#include "foundation/io/random_generator.h"

#include <cstdint>
#include <list>
#include <vector>

class CArgbImage;

// One per pixel: the brush's colour record; only its ARGB colour is read.
struct CScatterColour {
    uint32_t argb;
    uint32_t reserved;
};

class CScatter {
public:
    struct Sparkle {
        float x;
        float y;
        uint8_t value; // 0 makes the sparkle invisible
        float life;    // updates left
        int32_t size;  // 0..7: a disc of size + 1 pixels across
    };

    // The sparkles draw from their own generator, seeded by the owner.
    explicit CScatter(uint64_t seed = 1) : m_random(seed) {}
    virtual ~CScatter() { Clear(); }

    // Sparkles per 32 pixels of area.
    void SetDensity(float density) { m_density = density; }
    // Removes every sparkle and allocates the per-pixel buffer.
    virtual void Resize(int width, int height);
    // Tops the population up to its target.
    virtual void Spawn();
    // Spawns, then ages the sparkles by one, removing the expired ones and
    // those near the border.
    virtual void Update();
    // Removes every sparkle and frees the buffer.
    void Clear();

    // Paints the sparkles of the source's size into destination (which takes
    // the source's rect); colours holds one record per source pixel.
    void Render(CArgbImage& destination, const CArgbImage& source, const CScatterColour* colours);

    int Count() const { return int(m_points.size()); }
    const std::list<Sparkle>& Sparkles() const { return m_points; }

private:
    std::list<Sparkle> m_points; // newest first
    float m_density = 0.5f;
    int m_width = 0;
    int m_height = 0;
    float m_life = 50.1f;
    // Per pixel: a flag byte (the sparkle's value) and a brightness byte.
    std::vector<uint8_t> m_buffer;
    CRandomGenerator m_random;
};
