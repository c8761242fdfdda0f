#!/usr/bin/env bash
# Sets up a fresh machine, then configures, builds and tests one CMake
# preset (CMakePresets.json) in build/<preset>/.
#
#   scripts/preset.sh PRESET   (dev, asan-ubsan, tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:?usage: scripts/preset.sh PRESET}"
scripts/bootstrap.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
