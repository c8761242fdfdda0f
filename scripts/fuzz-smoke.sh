#!/usr/bin/env bash
# Builds the libFuzzer drivers with clang, AddressSanitizer and UBSan (in the
# asan-ubsan preset's build, build/asan-ubsan/, which the sanitizer tests
# share, so after scripts/preset.sh asan-ubsan nothing is left to build)
# and runs each on its corpus for a few seconds: a
# reader that crashes, leaks or hits undefined behaviour on the corpus or on
# what the fuzzer makes of it in that time fails.
#
#   scripts/fuzz-smoke.sh [SECONDS]   (per corpus; default 5, or $QUORVANE_FUZZ_SECONDS)
#
# Every folder tests/fuzz/<name>/ is a corpus. The readers with a driver of
# their own run through fuzz_<name> (project, clipboard, brushset, settings,
# flic, wave, package, gif_animation, abr, particle_set, fill_record,
# decoration_sets, selection_area, swatch_list, pe_icons, sim_control); image
# formats through fuzz_image with QUORVANE_FUZZ_FORMAT=<name>. The project
# corpus also runs
# through fuzz_project_render, which renders frame 0 of every project that
# loads, within a budget: 10 s an input, 2 GiB in all and
# 512 MiB in one allocation (sanitizer overhead included; a frame of 64 x
# 64 pixels and figures within their picture budget need a fraction of it).
# The flic, gif_animation and package entries draw the frames of what they
# read, as a player shows them, within the same budget.
# New inputs go to a temporary folder, never into the repository; a crashing
# input is kept in build/asan-ubsan/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${QUORVANE_FUZZ_SECONDS:-5}}"

scripts/bootstrap.sh
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan --target tests/fuzz/all

drivers=build/asan-ubsan/tests/fuzz
crashes=build/asan-ubsan/crashes
mkdir -p "$crashes"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# intercept_tls_get_addr=0: clang 14's runtime takes some of the dynamic TLS
# blocks Mesa's driver allocates for blocks of an old glibc layout, and its
# leak checker's thread then crashes at exit now and again ("Tracer caught
# signal 11") although nothing leaked. The sanitizer tests set it too
# (CMakePresets.json).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

passed=0
failed=()
runs=()
for corpus in tests/fuzz/*/; do
    runs+=("$(basename "$corpus")")
done
runs+=(project-render)
for name in "${runs[@]}"; do
    corpus="tests/fuzz/$name/"
    limits=(-timeout=20)
    if [ "$name" = project-render ]; then
        corpus=tests/fuzz/project/
        run=("$drivers/fuzz_project_render")
        limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512)
    elif [ -x "$drivers/fuzz_$name" ]; then
        run=("$drivers/fuzz_$name")
        case "$name" in
        flic | gif_animation | package)
            limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512)
            ;;
        esac
    elif [ -x "$drivers/fuzz_image" ]; then
        run=(env "QUORVANE_FUZZ_FORMAT=$name" "$drivers/fuzz_image")
    else
        run=("$drivers/fuzz_$name")
    fi
    if [ ! -x "${run[-1]}" ]; then
        echo "fuzz-smoke: no driver for the corpus $corpus (looked for ${run[-1]})" >&2
        failed+=("$name")
        continue
    fi
    mkdir "$scratch/$name"
    log="$scratch/$name.log"
    # The first corpus folder receives the new inputs. An input that takes
    # longer than its timeout is a hang and fails.
    if "${run[@]}" -max_total_time="$seconds" "${limits[@]}" \
        -artifact_prefix="$crashes/$name-" "$scratch/$name" "$corpus" >"$log" 2>&1; then
        echo "fuzz-smoke: $name: $(grep -h '^Done' "$log" || echo done)"
        passed=$((passed + 1))
    else
        # The report (sanitizer trace, the input's path and bytes) ends the log.
        tail -n 120 "$log"
        echo "fuzz-smoke: $name FAILED; the input is kept in $crashes/" \
            "(reproduce: ${run[*]} $crashes/$name-...)"
        failed+=("$name")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz-smoke: these corpora failed: ${failed[*]}" >&2
fi
echo "fuzz-smoke: ${passed} passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
