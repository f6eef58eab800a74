#!/usr/bin/env bash
# Transport commands against the strict figure: how long each command of the transport storm (the test
# EngineTransportStorm of tests/brix_tarnwick, which bounds them by 500 ms) takes, over many seeds and
# steps; reports the commands, those over 100 ms, the longest, and any seed that failed otherwise.
#   bench/transport_storm.sh [BUILD_DIR] [FIRST_SEED] [SEEDS] [STEPS]   (build, 100, 20, 200)
# With a limit of 0 every run reports the time of each of its commands.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
first=${2:-100}
count=${3:-20}
steps=${4:-200}
strict=100
export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
for ((seed = first; seed < first + count; ++seed)); do
  BRIX_STORM_LIMIT_MS=0 BRIX_STORM_SEED=$seed BRIX_STORM_STEPS=$steps \
    "$build/tests/brix_tarnwick/brix_tarnwick_tests" \
    --gtest_filter='EngineTransportStorm.RandomCommands*' >"$logs/$seed.log" 2>&1 || true
  if grep -q "Failure" "$logs/$seed.log" && ! grep -q "again: BRIX_STORM_SEED" "$logs/$seed.log" ||
     [ "$(grep -c "Failure" "$logs/$seed.log")" -gt 1 ]; then
    echo "seed $seed failed beside the timing: $logs/$seed.log"
  fi
done
cat "$logs"/*.log | sed -n 's/^  [0-9]*: .* (\([0-9]*\) ms)$/\1/p' | sort -n |
  awk -v strict=$strict -v seeds="$count" -v steps="$steps" '
    { t[NR] = $1; if ($1 > strict) over++; if ($1 > 500) overTest++ }
    END { printf "%d seeds of %d steps: %d commands, %d over %d ms (%d over the test'"'"'s 500 ms), median %d ms, 99th percentile %d ms, longest %d ms\n",
                 seeds, steps, NR, over, strict, overTest, t[int((NR + 1) / 2)], t[int(NR * 0.99 + 0.5)], t[NR] }'
echo "logs: $logs"
