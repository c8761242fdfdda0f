#!/usr/bin/env bash
# Builds the tests that run threads with ThreadSanitizer (the tsan preset:
# the model only, and of it only the test executables those tests live in)
# and runs them: a data race or a lock-order inversion fails. The tests are
# the CTest runs labelled "threads" (tests/CMakeLists.txt).
exec "$(dirname "$0")/preset.sh" tsan
