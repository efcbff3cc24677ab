#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for a bounded
# time, starting from the seeds in fuzz/corpus/<target>/.
#   bash tools/fuzz.sh [SECONDS_PER_TARGET]     (default 60)
# New inputs the fuzzer finds go to build-fuzz/corpus/<target>/, crashing
# inputs to build-fuzz/findings/<target>/; the seeds in the tree stay as they
# are. Exit 1 when any target found a crash, a leak or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash tools/install-deps.sh fuzz
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DQUORVANE_FUZZ=ON -DQUORVANE_GUI=OFF -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF >/dev/null
targets=(scan_file settings sim_cfg surface_image resume_check)
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
  log="build-fuzz/findings/$t.log"
  if build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="build-fuzz/findings/$t/" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
      >"$log" 2>&1; then
    echo "fuzz_$t: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1), no finding"
  else
    status=1
    echo "fuzz_$t: FINDING (see $log and build-fuzz/findings/$t/)"
    grep -E 'ERROR|runtime error|SUMMARY' "$log" | head -5 || true
  fi
done
exit $status
