#!/usr/bin/env bash
# Builds the tests that run threads with ThreadSanitizer (the tsan preset:
# the model only, and of it only the test executables those tests live in)
# and runs them: a data race or a lock-order inversion fails. The tests are
# the CTest runs labelled "threads" (tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j "$(nproc)"
