// The seed of a transition's random numbers: FNV-1a over the values its
// pattern must follow (picture size, settings), so that a frame draws the
// same pattern on every run and whatever was rendered before it.
#pragma once

#include <cstdint>
#include <initializer_list>

inline uint64_t StableSeed(std::initializer_list<int64_t> values) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (int64_t v : values) {
        h ^= uint64_t(v);
        h *= 0x100000001B3ull;
    }
    return h;
}
