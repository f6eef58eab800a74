#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh             -> build/
#   scripts/build.sh --sanitize  -> build-san/  (AddressSanitizer + UndefinedBehaviorSanitizer)
#   scripts/build.sh --tsan      -> build-tsan/ (ThreadSanitizer; without the Qt parts)
# Extra arguments after the mode are passed to the build tool (e.g. a target name).
# The sanitizer builds leave out the benchmarks and tools, which no test runs.
# BRIX_DEBUG_INFO=lines (as CI sets it) keeps line tables only instead of full debug information.
# Compiles go through ccache and links through mold when they are installed (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=()
case "${1:-}" in
  --sanitize) dir=build-san; flags=(-DBRIX_SANITIZE=ON -DBRIX_BUILD_BENCH=OFF); shift ;;
  --tsan) dir=build-tsan; flags=(-DBRIX_TSAN=ON -DBRIX_BUILD_UI=OFF -DBRIX_BUILD_BENCH=OFF); shift ;;
  "") ;;
  -*) echo "usage: scripts/build.sh [--sanitize|--tsan] [targets...]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRIX_DEBUG_INFO="${BRIX_DEBUG_INFO:-full}" "${flags[@]}"
if [ $# -gt 0 ]; then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
