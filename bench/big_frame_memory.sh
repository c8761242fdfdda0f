#!/usr/bin/env bash
# The memory a 16384 x 16384 frame costs quorvane-render: the built-in
# sample rendered at that size to a PNG frame file, one frame and then two
# (the second drawn into the buffer the first was written from), and to a
# TGA and a BMP file. Each run's peak resident size is measured by
# /usr/bin/time and held to 2.5 GB: the frame's own bytes (1 GiB) twice, for
# the off-screen surface it is drawn on and the picture read back, and what
# the program and the sample's figures need besides.
#
# Usage: bench/big_frame_memory.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail

build=${1:-build/dev}
render="$(cd "$build" && pwd)/src/cli/quorvane-render"
if [ ! -x "$render" ]; then
    echo "missing $render: build the dev preset first" >&2
    exit 1
fi
if [ ! -x /usr/bin/time ]; then
    echo "missing /usr/bin/time (GNU time)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
limit_kib=$((2500000000 / 1024))
failed=0
run() {
    local name=$1
    shift
    local peak
    if ! /usr/bin/time -o "$work/time" -f '%M %U %S' "$render" "$@" --size 16384x16384 \
        >"$work/out" 2>"$work/err"; then
        echo "$name: quorvane-render failed:" >&2
        cat "$work/err" >&2
        failed=1
        return
    fi
    read -r peak user system <"$work/time"
    printf '%-22s peak %5d MiB (%.2f GB), CPU %s s user %s s system\n' "$name" \
        $((peak / 1024)) "$(echo "$peak * 1024 / 1000000000" | bc -l)" "$user" "$system"
    if [ "$peak" -gt "$limit_kib" ]; then
        echo "$name: more than 2.5 GB" >&2
        failed=1
    fi
    rm -f "$work"/f_*
}

cd "$work"
run "PNG, one frame" -o f_%d.png --frames 0-0
run "PNG, two frames" -o f_%d.png --frames 0-1
run "TGA, one frame" -o f_%d.tga --frames 0-0
run "BMP, one frame" -o f_%d.bmp --frames 0-0
exit $failed
