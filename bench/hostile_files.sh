#!/usr/bin/env bash
# Renders a held-back style set of hostile files (written afresh by
# bench/make_hostile_files.py: a few bytes declaring gigabytes of pictures,
# screens and frames) and measures each run: quorvane-render opens the file
# as its input and writes every frame the project it makes holds (a picture
# opened as input lasts as long as any new figure, 125 frames by default);
# a package shows its first frame with --dump-frame. Each run must stay
# within 10 s of CPU and 1.5 GB, or be refused with a message; the table
# gives the frames written and the CPU time a frame took, so that a run over
# the time for its many frames shows what each of them costs.
#
# Usage: bench/hostile_files.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build/dev}" && pwd)"
render="$build/src/cli/quorvane-render"
player="$build/src/player/quorvane-player"
for program in "$render" /usr/bin/time; do
    [ -x "$program" ] || { echo "missing $program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -x "$player" ]; then
    python3 "$here/make_hostile_files.py" "$work/files" "$player"
else
    python3 "$here/make_hostile_files.py" "$work/files"
fi

cpu_limit=10
peak_limit_kib=$((1500000000 / 1024))
over=0
total_cpu=0
printf '%-34s %9s %5s %7s %8s %7s %9s  %s\n' file "on disk" exit frames "peak MB" "CPU s" \
    "s a frame" "verdict: message"
for file in "$work"/files/*; do
    name=$(basename "$file")
    rm -rf "$work/out" && mkdir "$work/out"
    if [[ "$name" == pkg-* ]]; then
        command=("$file" --dump-frame 0 "$work/out/f.png")
    else
        command=("$render" "$file" -o "$work/out/f_%d.png")
    fi
    set +e
    QT_QPA_PLATFORM=offscreen /usr/bin/time -o "$work/time" -f '%M %U %S' "${command[@]}" \
        >/dev/null 2>"$work/err"
    status=$?
    set -e
    read -r peak user system < <(tail -n 1 "$work/time")
    cpu=$(echo "$user + $system" | bc)
    total_cpu=$(echo "$total_cpu + $cpu" | bc)
    frames=$(find "$work/out" -type f | wc -l)
    per_frame=-
    [ "$frames" -gt 0 ] && per_frame=$(echo "scale=2; $cpu / $frames" | bc)
    message=$(grep -v '^QStandardPaths' "$work/err" | head -n 1 | cut -c1-110 || true)
    verdict=ok
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ] && [ "$status" -ne 1 ]; then
        verdict=CRASHED
    elif [ "$status" -ne 0 ] && [ -z "$(ls "$work/out")" ]; then
        verdict=refused
    fi
    if [ "$(echo "$cpu > $cpu_limit" | bc)" = 1 ] || [ "$peak" -gt "$peak_limit_kib" ]; then
        verdict="OVER"
    fi
    [ "$verdict" = ok ] || [ "$verdict" = refused ] || over=$((over + 1))
    printf '%-34s %9s %5s %7s %8d %7s %9s  %s: %s\n' "$name" "$(du -k "$file" | cut -f1)K" \
        "$status" "$frames" $((peak / 1024)) "$cpu" "$per_frame" "$verdict" "$message"
done
echo "CPU of the whole set: $total_cpu s; runs over the budget: $over"
exit $((over > 0))
