#!/usr/bin/env bash
# Sets up a fresh machine, builds Quorvane and runs its main job: the
# headless renderer on the built-in sample project, writing its frames as
# numbered PNG files into build/sample-frames/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quorvane-render
build/release/src/cli/quorvane-render --version
rm -rf build/sample-frames
mkdir -p build/sample-frames
build/release/src/cli/quorvane-render -o build/sample-frames/frame_%04d.png --stats
