#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh             normal build in build/
#   scripts/test.sh --sanitize  ASan + UBSan build in build-asan/
# Every option the suite depends on is given on each configure, so a build
# directory first configured by scripts/run.sh (tests off) still builds and
# runs every test here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
dir="$root/build"
args=(-DNORVA_TESTS=ON -DNORVA_BENCH=ON -DNORVA_WERROR=ON -DNORVA_SANITIZE=OFF)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-asan"
  args=(-DNORVA_TESTS=ON -DNORVA_BENCH=OFF -DNORVA_WERROR=ON -DNORVA_SANITIZE=ON
        -DCMAKE_BUILD_TYPE=Debug)
fi
"$root/scripts/build.sh" "$dir" "${args[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 600
