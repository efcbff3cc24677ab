#!/usr/bin/env bash
# Builds the Debian package quorvane_<version>_<arch>.deb in build/ (install
# it with apt-get install ./build/quorvane_*.deb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target quorvane quorvane-cli quorvane_hardware_libraries quorvane_pci_card
(cd build && cpack -G DEB)
ls build/quorvane_*.deb
