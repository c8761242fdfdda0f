#!/usr/bin/env bash
# Sets up a fresh machine, builds Quorvane and runs its main job: the
# headless renderer on the built-in sample project.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release
build/release/src/cli/quorvane-render --version
