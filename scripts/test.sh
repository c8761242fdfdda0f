#!/usr/bin/env bash
# Sets up a fresh machine, builds everything with warnings as errors and
# runs every test.
exec "$(dirname "$0")/preset.sh" dev
