#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds everything and runs
# every test through ctest.
#   bash tools/test.sh             the plain build, in build/
#   bash tools/test.sh --sanitize  the same suite under AddressSanitizer and
#                                  UndefinedBehaviorSanitizer, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
options=()
if [ "${1:-}" = --sanitize ]; then
  build=build-sanitize
  options=(-DQUORVANE_SANITIZE=ON -DQUORVANE_BENCH=OFF)
  # Any report fails the test that caused it.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
bash tools/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$build" -j"$(nproc)"
# The export checks with independent readers must run here, not skip.
export QUORVANE_REQUIRE_READERS=1
cd "$build" && ctest --output-on-failure -j"$(nproc)"
