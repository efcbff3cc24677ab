#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, and runs the program
# on the simulated machine in a fresh folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
demo=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-demo-XXXXXX")
cp -r build/app/. "$demo/"
rm -f "$demo/scan.cfg" "$demo/control.cfg"
echo "Application folder: $demo"
./build/app/quorvane-cli settings --app-dir "$demo" </dev/null
