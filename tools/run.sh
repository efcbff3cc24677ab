#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, and runs the program
# on the simulated machine in a fresh folder: the desktop program when there
# is a display, otherwise a demonstration scan from the command line with its
# data file and its five exports.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
demo=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-demo-XXXXXX")
cp -r build/app/. "$demo/"
# The program loads its libraries only from a folder no one else may write.
chmod -R go-w "$demo"
rm -f "$demo/scan.cfg" "$demo/control.cfg" "$demo/CONTROL.CFG" "$demo/sim.cfg" \
  "$demo/recovery.dat" "$demo/jog.pos"
echo "Application folder: $demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The desktop program on the simulated machine, in real time as a user sees
  # it; a fresh folder, so it starts by asking for its configuration.
  exec "$demo/quorvane" --app-dir "$demo"
fi
echo "No display: making the command-line demonstration scan instead of opening the window."
"$demo/quorvane-cli" scan "$demo/demo.dat" --app-dir "$demo" \
  --export "$demo/demo.stl" --export "$demo/demo.dxf" --export "$demo/demo.bmp" \
  --export "$demo/demo.raw" --export "$demo/demo.doc" </dev/null
"$demo/quorvane-cli" info "$demo/demo.dat"
