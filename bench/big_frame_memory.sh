#!/usr/bin/env bash
# The memory and time very large frames cost quorvane-render: the built-in
# sample rendered at 16384 x 12288 to a PNG, BMP, TGA, JPEG and GIF file,
# and at 16384 x 16384 to a PNG, one frame and then two (the second drawn on
# the surface the first was read from). Each run's peak resident size and
# CPU time are measured by /usr/bin/time; the peak is held to the frame's
# own bytes (the off-screen surface it is drawn on: 768 MiB and 1 GiB) plus
# 300 MB, since such a frame is written band by band from that surface, never
# held a second time. Every run is made under a 4 GB address-space cap, and
# a failed or killed export may leave no temporary file behind.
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
cap=4294967296
extra_kib=$((300000000 / 1024))
failed=0
run() {
    local name=$1 size=$2
    shift 2
    local width=${size%x*} height=${size#*x}
    local limit_kib=$((width * height * 4 / 1024 + extra_kib))
    local peak user system
    if ! prlimit --as=$cap /usr/bin/time -o "$work/time" -f '%M %U %S' "$render" "$@" \
        --size "$size" >"$work/out" 2>"$work/err"; then
        echo "$name: quorvane-render failed:" >&2
        cat "$work/err" "$work/time" >&2
        failed=1
    fi
    read -r peak user system < <(tail -n 1 "$work/time")
    printf '%-26s peak %5d MiB (%.2f GB, limit %.2f GB), CPU %s s user %s s system\n' "$name" \
        $((peak / 1024)) "$(echo "$peak * 1024 / 1000000000" | bc -l)" \
        "$(echo "$limit_kib * 1024 / 1000000000" | bc -l)" "$user" "$system"
    if [ "$peak" -gt "$limit_kib" ]; then
        echo "$name: more than the frame's bytes and 300 MB" >&2
        failed=1
    fi
    # A temporary is named after its target and six characters.
    if ls "$work" | grep -Eq '^f.*\.[A-Za-z0-9]{6}$'; then
        echo "$name: a temporary file was left behind" >&2
        failed=1
    fi
    rm -f "$work"/f_* "$work"/f.*
}

cd "$work"
for format in png bmp tga jpg; do
    run "${format^^}, one frame" 16384x12288 -o "f_%d.$format" --frames 0-0
done
run "GIF, one frame" 16384x12288 -o f.gif --frames 0-0
run "PNG 16384, one frame" 16384x16384 -o f_%d.png --frames 0-0
run "PNG 16384, two frames" 16384x16384 -o f_%d.png --frames 0-1
exit $failed
