#!/usr/bin/env bash
# Sets up a fresh machine, then configures, builds and tests one CMake
# preset (CMakePresets.json) in build/<preset>/.
#
#   scripts/preset.sh PRESET   (dev, release, asan-ubsan, tsan)
#
# The test executables write their reports into build/<preset>/test-results/;
# scripts/check-skips.py then counts and names the tests that skipped, and
# under CI (CI=true) fails the run if any did.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:?usage: scripts/preset.sh PRESET}"
scripts/bootstrap.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
results="$PWD/build/$preset/test-results"
rm -rf "$results"
mkdir -p "$results"
GTEST_OUTPUT="xml:$results/" ctest --preset "$preset" -j "$(nproc)"
scripts/check-skips.py "$results"
