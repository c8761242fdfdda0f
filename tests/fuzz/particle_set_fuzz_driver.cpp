// libFuzzer entry around the particle readers: the bytes as a
// "PATICLE_FMT" clipboard record and as the set stream of a preset file.
// Whatever the bytes, the readers must refuse or read them without a crash,
// and what reads whole is written again.
#include "effects/sfx/particle_set.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzParticleSet(data, size);
    return 0;
}
