#!/usr/bin/env bash
# Installs every Debian package that Quorvane's build, tests and benchmarks
# need. Idempotent: packages already present are left alone, and apt-get
# update runs only when something is missing. Nothing else is downloaded.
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
    # an X client of its own for the system clipboard tests
    libxcb1-dev
    # CI's checks: clang-format 14 with git clang-format, the include check;
    # the fuzz build: clang with its libFuzzer and sanitizer runtimes, which
    # clang only recommends
    git clang-format python3 clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "bootstrap: missing packages and no root rights: ${missing[*]}" >&2
    exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
