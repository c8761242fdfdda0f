#!/usr/bin/env bash
# The animated GIF export of the built-in sample (100 frames at 640 x 480)
# against ffmpeg's palettegen/paletteuse on the same frames, side by side in
# one run of media_export_bench.cpp's pair, pinned to one core; then the
# ratios of the goal: our time per frame at most 0.9 of ffmpeg's, our file
# no larger and our PSNR no lower than they were (1.87535 MB, 44.80 dB).
#
# Usage: bench/gif_export_compare.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail

build=${1:-build/dev}
bench="$build/bench/quorvane_bench"
if [ ! -x "$bench" ]; then
    echo "missing $bench: build the quorvane_bench target first" >&2
    exit 1
fi
command -v ffmpeg >/dev/null || { echo "missing ffmpeg" >&2; exit 1; }

run=("$bench" --benchmark_filter='BM_(Ours|Ffmpeg)Gif' --benchmark_format=csv)
if command -v taskset >/dev/null; then
    run=(taskset -c 0 "${run[@]}")
fi
# The export renders with OpenGL: off screen under a virtual display.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
csv=$("${run[@]}" 2>/dev/null | grep -E '^"?BM_|^name')

python3 - "$csv" <<'PY'
import csv, io, sys
rows = {r["name"].split("/")[0]: r for r in csv.DictReader(io.StringIO(sys.argv[1]))}
ours, theirs = rows.get("BM_OursGif"), rows.get("BM_FfmpegGif")
if not ours or not theirs or ours.get("error_occurred") == "true" or theirs.get("error_occurred") == "true":
    sys.exit("the GIF benchmarks did not run:\n" + sys.argv[1])
value = lambda row, key: float(row[key])
print(f"{'':8} {'ms/frame':>9} {'bytes':>10} {'PSNR dB':>8}")
for name, row in (("ours", ours), ("ffmpeg", theirs)):
    print(f"{name:8} {value(row, 'ms_per_frame'):9.2f} {value(row, 'bytes'):10.0f} {value(row, 'psnr'):8.2f}")
print(f"ours: render {value(ours, 'render_ms'):.2f} ms, convert {value(ours, 'convert_ms'):.2f} ms,"
      f" encode {value(ours, 'encode_ms'):.2f} ms per frame")
ratio = value(ours, "ms_per_frame") / value(theirs, "ms_per_frame")
print(f"time ours / ffmpeg {ratio:.2f} (goal: at most 0.90)")
print(f"size ours / ffmpeg {value(ours, 'bytes') / value(theirs, 'bytes'):.2f}")
PY
