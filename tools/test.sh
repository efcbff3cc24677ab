#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds everything and runs
# every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# The export checks with independent readers must run here, not skip.
export QUORVANE_REQUIRE_READERS=1
cd build && ctest --output-on-failure -j"$(nproc)"
