#!/usr/bin/env bash
# Reads the hostile inputs of the program's own readers (written afresh by
# bench/make_hostile_readers.py: projects of packed pictures, program files
# whose icon resources repeat work, a selection area crossing itself, ABR
# brushes of empty rows) and measures each run, under a 4 GB address-space
# cap: every project is opened by the desktop program's loader
# (hostile_reader_tool project) and rendered by quorvane-render (frame 0),
# every other file is read as its command reads it (hostile_reader_tool).
# Each must stay within 10 s of CPU and 1.5 GB, or be refused with a message;
# none may end by a signal. A run is stopped after 120 s of CPU (SIGXCPU).
#
# Usage: bench/hostile_readers.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build/dev}" && pwd)"
render="$build/src/cli/quorvane-render"
tool="$build/bench/hostile_reader_tool"
for program in "$render" "$tool" /usr/bin/time prlimit; do
    command -v "$program" >/dev/null || { echo "missing $program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_hostile_readers.py" "$work/files"

cpu_limit=10
peak_limit_kib=$((1500000000 / 1024))
over=0
printf '%-34s %-7s %9s %6s %8s %5s  %s\n' file run "on disk" exit "peak MB" "CPU s" \
    "verdict: message"
measure() {
    local name=$1 run=$2
    shift 2
    rm -rf "$work/out" && mkdir "$work/out"
    set +e
    /usr/bin/time -o "$work/time" -f '%M %U %S' prlimit --as=4000000000 --cpu=120 "$@" \
        >/dev/null 2>"$work/err"
    status=$?
    set -e
    read -r peak user system < <(tail -n 1 "$work/time")
    cpu=$(echo "$user + $system" | bc)
    message=$(grep -v -e '^QStandardPaths' -e '^Command ' "$work/err" | head -n 1 | cut -c1-110 ||
        true)
    verdict=ok
    if [ "$status" -gt 3 ]; then
        verdict=CRASHED
    elif [ "$status" -eq 1 ]; then
        verdict=refused
    fi
    if [ "$(echo "$cpu > $cpu_limit" | bc)" = 1 ] || [ "$peak" -gt "$peak_limit_kib" ]; then
        verdict="OVER"
    fi
    [ "$verdict" = ok ] || [ "$verdict" = refused ] || over=$((over + 1))
    printf '%-34s %-7s %9s %6s %8d %5s  %s: %s\n' "$name" "$run" \
        "$(du -k "$work/files/$name" | cut -f1)K" "$status" $((peak / 1024)) "$cpu" "$verdict" \
        "$message"
}
for file in "$work"/files/*; do
    name=$(basename "$file")
    case "$name" in
    project-*)
        measure "$name" open "$tool" project "$file"
        measure "$name" render "$render" "$file" -o "$work/out/f_%d.png" --frames 0-0
        ;;
    icons-*) measure "$name" icons "$tool" icons "$file" ;;
    area-*) measure "$name" area "$tool" area "$file" ;;
    abr-*) measure "$name" abr "$tool" abr "$file" ;;
    esac
done
exit $((over > 0))
