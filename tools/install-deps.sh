#!/usr/bin/env bash
# The Debian packages the build, the tests and the export checks need
# (`install-deps.sh fuzz`: also those of the fuzz targets).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev xvfb
  libqt6opengl6-dev libgl1-mesa-dri libglx-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev
  admesh python3-ezdxf python3-pil python3-numpy imagemagick
  python3-stl python3-meshio pngcheck
  libpng-dev zlib1g-dev libdeflate-dev
  libtiff-dev python3-gdal gwyddion
  locales
  dpkg-dev file fakeroot
)
# tools/fuzz.sh: clang and its runtime libraries (libFuzzer, the sanitizers).
if [ "${1:-}" = fuzz ]; then packages+=(clang-14 libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
