#!/usr/bin/env bash
# Builds the tests that run threads with ThreadSanitizer (the tsan preset:
# the model only, and of its tests only those that run threads)
# and runs them: a data race or a lock-order inversion fails. The tests are
# the CTest runs labelled "threads" (tests/threads/CMakeLists.txt, tests/media/CMakeLists.txt).
exec "$(dirname "$0")/preset.sh" tsan
