#!/usr/bin/env bash
# The project's test command: installs what is missing, builds, runs every test under CTest.
#   scripts/test.sh [--sanitize|--tsan] [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

mode=()
dir=build
case "${1:-}" in
  --sanitize) mode=(--sanitize); dir=build-san; shift ;;
  --tsan) mode=(--tsan); dir=build-tsan; shift ;;
esac

bash scripts/install-deps.sh
bash scripts/build.sh "${mode[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
# Twice as many tests at once as there are cores: many tests spend most of their time waiting (songs
# played at their tempo, timeouts, Xvfb), and the others fill the cores meanwhile.
ctest --test-dir "$dir" --output-on-failure --timeout 300 -j "$((2 * $(nproc)))" "$@"
# ctest shows a skipped test's name only; the reason it gave (GTEST_SKIP's message) is in its log.
if grep -q ': Skipped$' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null; then
  echo "Why tests skipped themselves:"
  grep -h -A1 --no-group-separator ': Skipped$' "$dir/Testing/Temporary/LastTest.log"
fi
