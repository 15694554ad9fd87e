#!/usr/bin/env bash
# scripts/setup.sh [--tests]: installs the Debian 12 packages that panoplay needs to build
# and play; with --tests, also those its tests, benchmarks and fuzz targets need.
# Safe to run again: it only installs what is missing.
set -euo pipefail

# Building and playing (./play).
PACKAGES=(
  # compilers and build tools
  build-essential cmake ninja-build pkg-config
  # the manual pages and the .deb package
  help2man dpkg-dev
  # libraries the program links against
  libsdl2-dev zlib1g-dev libpng-dev libinih-dev libcli11-dev libiso9660-dev libcdio-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl1
)

# Testing, benchmarking and fuzzing (./run-tests).
TEST_PACKAGES=(
  # the fuzz build's compiler and the format check
  clang clang-format libclang-rt-14-dev
  # test and benchmark libraries
  libgtest-dev libgmock-dev libbenchmark-dev libjpeg62-turbo-dev
  # what the tests drive the real window and sound with
  xvfb xauth xdotool x11-utils x11-apps imagemagick sox espeak-ng openbox
  genisoimage
  # what the tests write authors' pictures with, through /usr/bin/python3
  python3-pil
)

wanted=("${PACKAGES[@]}")
case "${1:-}" in
  "") ;;
  --tests) wanted+=("${TEST_PACKAGES[@]}") ;;
  *) echo "usage: scripts/setup.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "panoplay setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "panoplay setup: run as root or install sudo" >&2; exit 1; }
  SUDO=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
