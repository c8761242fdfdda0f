// A seeded random generator with the C library's rand() range (0..32767).
//
// Effects, brushes and emission shapes draw from a generator their owner
// holds and seeds from stable values, so that a frame renders the same
// pixels on every run; nothing here reads the clock or a process-wide state.
#pragma once

#include <cstdint>

class CRandomGenerator {
public:
    static constexpr int kMax = 32767;

    explicit CRandomGenerator(uint64_t seed = 1) : m_state(seed) {}
    void Seed(uint64_t seed) { m_state = seed; }

    // 0..kMax inclusive.
    int Next();
    // Next() / kMax: 0..1 inclusive, the two ends included.
    float NextUnit() { return float(Next()) * (1.0f / float(kMax)); }

private:
    uint64_t m_state;
};
