#include "foundation/io/random_generator.h"

int CRandomGenerator::Next() {
    // SplitMix64: every seed, 0 included, gives a full-period sequence; the
    // top 15 bits of the mixed word are the best distributed ones.
    m_state += 0x9E3779B97F4A7C15ull;
    uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return int(z >> 49);
}
