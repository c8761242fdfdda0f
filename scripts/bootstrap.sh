#!/usr/bin/env bash
# Installs every Debian package that Quorvane's build, tests and benchmarks
# need, and generates the locales the tests switch to. Idempotent: packages
# and locales already present are left alone, and apt-get update runs only
# when a package is missing. Nothing else is downloaded.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build ccache pkg-config
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libstb-dev libnoise-dev
    # window layer
    qt6-base-dev libqt6opengl6-dev qt6-multimedia-dev
    # OpenGL 1.1 + GLU, off-screen EGL on Mesa
    libgl-dev libopengl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-dev libegl-mesa0
    # glyph outlines and fonts
    libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core fonts-urw-base35
    # image codecs and compression
    libpng-dev libdeflate-dev libjpeg-dev libtiff-dev libgif-dev zlib1g-dev
    # geometry kits
    libboost-dev lib2geom-dev libpolyclipping-dev
    # movies and sound
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
    libavdevice-dev libmp3lame-dev
    # outside judges of the files we write, and a display for GL widget tests
    imagemagick ffmpeg xvfb xauth
    # the X server's keyboard (lock key lights, a key for the whole desktop);
    # an X client of its own for the system clipboard and keyboard tests
    libxcb1-dev libxcb-xkb-dev libxcb-xtest0-dev
    # CI's checks: clang-format 14 with git clang-format, the include check;
    # the fuzz build: clang with its libFuzzer and sanitizer runtimes, which
    # clang only recommends
    git clang-format python3 clang libclang-rt-14-dev
    # the locales the tests switch to (below)
    locales
)

# Locales the tests switch to, as "name charset" for localedef: a one-byte
# character set (export names keep their bytes) and Turkish (file endings
# in capitals still lower to the ones the program knows).
test_locales=("de_DE ISO-8859-1" "tr_TR UTF-8")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# "de_DE ISO-8859-1" is listed by locale -a as de_DE.iso88591.
locale_name() {
    local charset="${2,,}"
    echo "$1.${charset//-/}"
}
missing_locales=()
for entry in "${test_locales[@]}"; do
    read -r name charset <<<"$entry"
    if ! locale -a 2>/dev/null | grep -qixF "$(locale_name "$name" "$charset")"; then
        missing_locales+=("$entry")
    fi
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "bootstrap: missing packages or locales and no root rights:" \
        "${missing[*]} ${missing_locales[*]}" >&2
    exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "bootstrap: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for entry in "${missing_locales[@]}"; do
    read -r name charset <<<"$entry"
    echo "bootstrap: generating the locale $name.$charset"
    "${sudo[@]}" localedef -i "$name" -f "$charset" "$name.$charset"
done
