#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system with norva from the
# ready program directory (your own program directory is set up on first use).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DNORVA_TESTS=OFF -DNORVA_BENCH=OFF >/dev/null
exec "$root/build/programs/norva" "$@"
