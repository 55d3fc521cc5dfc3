#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the project needs that are not there yet.
#   scripts/install-deps.sh run    what building and running the program needs
#   scripts/install-deps.sh test   that, and what every test needs
#   scripts/install-deps.sh bench  that, and what the benchmarks and fuzzing need
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build pkg-config gettext python3
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libxcb1-dev libxcb-xinput-dev
    fonts-ipafont-gothic
    xvfb openbox x11-utils imagemagick
)
test_packages=(
    libgtest-dev libgmock-dev libqt6test6
    xdotool python3 clang-format clang-tidy
    x11-xserver-utils xrestop
    weston qt6-wayland
    desktop-file-utils appstream
    lintian dex man-db groff-base
    dbus-daemon at-spi2-core python3-dbus
    g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis zip locales
    mecab-ipadic
)
bench_packages=(
    libbenchmark-dev clang libclang-rt-dev valgrind libx11-dev linux-perf strace
)

case "${1:-test}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
    bench) wanted=("${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
    *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# Without recommends, so the fonts and tools are exactly the ones named here.
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
