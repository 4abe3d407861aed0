#!/usr/bin/env bash
# build.sh BUILD_DIR [extra cmake args...]: configures and builds. The
# configure runs every time, so that the options given here hold whatever
# configured the directory before.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
gen=()
# A directory keeps the generator it was first configured with.
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then gen=(-G Ninja); fi
cmake -S "$root" -B "$dir" "${gen[@]}" "$@" >/dev/null
cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
