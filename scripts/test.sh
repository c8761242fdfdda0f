#!/usr/bin/env bash
# Sets up a fresh machine, builds everything with warnings as errors and
# runs every test: the release preset, whose build scripts/render-sample.sh
# then reuses (the dev preset, with debug info, is for working on the code).
exec "$(dirname "$0")/preset.sh" release
