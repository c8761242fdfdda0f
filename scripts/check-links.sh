#!/usr/bin/env bash
# Checks that the headless renderer and the model need no Qt, no X11 and no
# GLX of their own: they draw through GLVND's libOpenGL, EGL and GLU.
#
#   scripts/check-links.sh [BUILD_DIR...]   (built ones; default build/dev)
#
# 1. readelf -d: quorvane-render and the model test executables (the CTest
#    label "model") NEED no libQt*, libX*, libxcb*, libGLX* or libGL.so.
# 2. ldd: such a library may come in indirectly only where lib2geom's own
#    shared library brings it too (its cairo pulls in X11 client libraries),
#    or Debian's libavutil does (FFmpeg's VAAPI and VDPAU support links X11
#    client libraries; the media code uses neither).
# 3. CMake's link interface, from scratch configures with and without the
#    window layer: no target of the model (every target that exists with
#    QUORVANE_WITH_UI=OFF, but the package player, a Qt program built beside
#    the renderer wherever Qt is installed) reaches a Qt, GLX or X11 target
#    or library.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build/dev

direct='^(libQt|libX|libxcb|libGLX|libGL\.so)'
reached='(^|::|/lib)Qt|^(X11|XCB)::|^OpenGL::GLX?$|/lib(GL|GLX|X[A-Za-z0-9]*|xcb[a-z-]*)\.so'
failures=0
fail() {
    echo "check-links: $*" >&2
    failures=$((failures + 1))
}

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

check_binary() {
    local binary="$1" lib own loaded geom brought=""
    own="$(needed "$binary")"
    for lib in $own; do
        if [[ "$lib" =~ $direct ]]; then
            fail "$binary NEEDs $lib itself"
        fi
    done
    loaded="$(ldd "$binary")"
    # The lib2geom this binary loads (its .pc file names the wrong folder).
    geom="$(awk '$1 ~ /^lib2geom\.so/ {print $3}' <<<"$loaded")"
    if [ -n "$geom" ]; then
        brought="$(ldd "$geom" | awk '{print $1}')"
    fi
    local avutil
    avutil="$(awk '$1 ~ /^libavutil\.so/ {print $3}' <<<"$loaded")"
    if [ -n "$avutil" ]; then
        brought+=$'\n'"$(ldd "$avutil" | awk '{print $1}')"
    fi
    for lib in $(awk '{print $1}' <<<"$loaded"); do
        if [[ "$lib" =~ $direct ]] && ! grep -qxF "$lib" <<<"$own"$'\n'"$brought"; then
            fail "$binary loads $lib, which neither lib2geom nor libavutil brings"
        fi
    done
}

checked=0
for build in "$@"; do
    binaries=("$build/src/cli/quorvane-render")
    mapfile -t -O 1 binaries < <(ctest --test-dir "$build" -L model --show-only=json-v1 |
        python3 -c 'import json, sys
text = sys.stdin.read()  # empty for a build without tests
for test in json.loads(text)["tests"] if text.strip() else []:
    print(test["command"][0])' | sort -u)
    for binary in "${binaries[@]}"; do
        if [ ! -x "$binary" ]; then
            fail "$binary is missing: build $build first"
            continue
        fi
        check_binary "$binary"
        checked=$((checked + 1))
    done
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The package player is a Qt program that the renderer only orders its build
# after (so the package export finds it); it is not linked, so the graphs
# leave it out. The executables' own loads are checked above all the same.
for dir in model all; do
    mkdir -p "$scratch/$dir"
    echo 'set(GRAPHVIZ_IGNORE_TARGETS "^quorvane-player$" "^quorvane_player_view$")' \
        >"$scratch/$dir/CMakeGraphVizOptions.cmake"
done
cmake -S . -B "$scratch/model" -G Ninja -DQUORVANE_WITH_UI=OFF --graphviz="$scratch/model.dot" \
    >/dev/null
cmake -S . -B "$scratch/all" -G Ninja -DQUORVANE_WITH_UI=ON --graphviz="$scratch/all.dot" >/dev/null
# Node lines: "node3" [ label = "quorvane_geometry", shape = octagon ];
# Own targets have neither "::" nor "/" nor (as the legend's entries) a space.
model_targets="$(sed -n 's/^ *"node[0-9]*" \[ label = "\([^ :/"]*\)".*/\1/p' "$scratch/model.dot" |
    sort -u)"
targets=0
for target in $model_targets; do
    case "$target" in
    quorvane-player | quorvane_player_view) continue ;;
    esac
    graph="$scratch/all.dot.$target"
    [ -f "$graph" ] || continue
    targets=$((targets + 1))
    sed -n 's/^ *"node[0-9]*" \[ label = "\([^"]*\)".*/\1/p' "$graph" | sort -u |
        { grep -E "$reached" || true; } >"$scratch/bad"
    while read -r bad; do
        fail "the model target $target links $bad"
    done <"$scratch/bad"
done

if [ "$failures" -gt 0 ]; then
    echo "check-links: $failures problem(s)" >&2
    exit 1
fi
echo "check-links: $checked executables need no Qt, X11 or GLX of their own;" \
    "$targets model targets reach no Qt, X11 or GLX target"
