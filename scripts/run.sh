#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system in the ready program directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DNORVA_TESTS=OFF -DNORVA_BENCH=OFF >/dev/null
cd "$root/build/programs"
exec ./norvaprg "$@"
