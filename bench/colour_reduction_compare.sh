#!/usr/bin/env bash
# Compares our colour reduction (256 colours, Floyd-Steinberg dithering) with
# ImageMagick and FFmpeg on the synthetic 640 x 480 photo-like and
# flat-colour frames: PSNR of each result against its frame (measured by
# ImageMagick's compare) and time.
#
# Times are the best of five runs. "command" is the whole process, file
# reading and writing included; "work" is the command minus a plain copy of
# the frame by the same program (for ours: the reduction timed in-process).
#
# Usage: bench/colour_reduction_compare.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail

build=${1:-build/dev}
tool="$build/bench/colour_reduction_tool"
if [ ! -x "$tool" ]; then
    echo "missing $tool: build the dev preset first" >&2
    exit 1
fi
for program in convert compare ffmpeg; do
    command -v "$program" >/dev/null || { echo "missing $program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" frames "$work"

# The best wall time of five runs of the command, in milliseconds.
best_ms() {
    local best=""
    for _ in 1 2 3 4 5; do
        local start end ms
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then
            best=$ms
        fi
    done
    echo "$best"
}

psnr() {
    # compare exits 1 when the pictures differ; the metric goes to stderr.
    local value
    value=$(compare -metric PSNR "$1" "$2" null: 2>&1 || true)
    echo "${value%% *}"
}

ffmpeg_reduce() {
    ffmpeg -loglevel error -y -i "$1" -vf \
        "split[a][b];[a]palettegen=max_colors=256:stats_mode=single[p];[b][p]paletteuse=dither=floyd_steinberg" \
        -frames:v 1 "$2"
}

printf '%-12s %-12s %10s %12s %10s\n' frame tool "PSNR dB" "command ms" "work ms"
for frame in photo flat; do
    in="$work/$frame.ppm"

    ours=$("$tool" reduce "$in" "$work/$frame-ours.ppm" 5)
    ours_ms=${ours#ms=}
    ours_ms=${ours_ms%% *}
    ours_command=$(best_ms "$tool" reduce "$in" "$work/$frame-ours.ppm" 1)
    printf '%-12s %-12s %10s %12s %10s\n' "$frame" quorvane "$(psnr "$in" "$work/$frame-ours.ppm")" \
        "$ours_command" "$ours_ms"

    im_copy=$(best_ms convert "$in" "$work/$frame-copy.ppm")
    im=$(best_ms convert "$in" -dither FloydSteinberg -colors 256 "$work/$frame-im.ppm")
    printf '%-12s %-12s %10s %12s %10s\n' "$frame" imagemagick "$(psnr "$in" "$work/$frame-im.ppm")" \
        "$im" "$((im - im_copy))"

    ff_copy=$(best_ms ffmpeg -loglevel error -y -i "$in" -frames:v 1 "$work/$frame-copy.ppm")
    ff=$(best_ms ffmpeg_reduce "$in" "$work/$frame-ff.ppm")
    printf '%-12s %-12s %10s %12s %10s\n' "$frame" ffmpeg "$(psnr "$in" "$work/$frame-ff.ppm")" \
        "$ff" "$((ff - ff_copy))"
done
