#!/usr/bin/env bash
# Transport commands against the strict figure: every command of the transport storm (the test
# EngineTransportStorm of tests/brix_tarnwick) answers within 100 ms, over many seeds and steps.
# The test itself bounds the commands by 500 ms, which a loaded machine does not reach.
#   bench/transport_storm.sh [BUILD_DIR] [FIRST_SEED] [SEEDS] [STEPS]   (build, 1, 20, 200)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
first=${2:-1}
count=${3:-20}
steps=${4:-200}
export QT_QPA_PLATFORM=offscreen
failed=0
for ((seed = first; seed < first + count; ++seed)); do
  if ! BRIX_STORM_LIMIT_MS=${BRIX_STORM_LIMIT_MS:-100} BRIX_STORM_SEED=$seed BRIX_STORM_STEPS=$steps \
      "$build/tests/brix_tarnwick/brix_tarnwick_tests" \
      --gtest_filter='EngineTransportStorm.RandomCommands*' >"/tmp/transport_storm.$seed.log" 2>&1; then
    echo "seed $seed: over the limit (/tmp/transport_storm.$seed.log)"
    grep -m1 "took" "/tmp/transport_storm.$seed.log" || true
    failed=$((failed + 1))
  fi
done
echo "$count seeds of $steps steps: $failed over ${BRIX_STORM_LIMIT_MS:-100} ms"
