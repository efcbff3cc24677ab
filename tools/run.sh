#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, and runs the program
# on the simulated machine in a fresh folder: a demonstration scan, its data
# file and its five exports.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
demo=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-demo-XXXXXX")
cp -r build/app/. "$demo/"
rm -f "$demo/scan.cfg" "$demo/control.cfg" "$demo/sim.cfg" "$demo/recovery.dat" "$demo/jog.pos"
echo "Application folder: $demo"
./build/app/quorvane-cli scan "$demo/demo.dat" --app-dir "$demo" \
  --export "$demo/demo.stl" --export "$demo/demo.dxf" --export "$demo/demo.bmp" \
  --export "$demo/demo.raw" --export "$demo/demo.doc" </dev/null
./build/app/quorvane-cli info "$demo/demo.dat"
