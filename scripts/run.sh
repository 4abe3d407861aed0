#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system in the ready program directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DNORVA_TESTS=OFF -DNORVA_BENCH=OFF >/dev/null
# The remembered data directory of a new installation is C:\NORVA, and C: is
# the home directory unless NORVA_DRIVE_C says otherwise: make it exist so
# that a first run can prepare it as a new data disk.
drive_c=${NORVA_DRIVE_C:-$HOME}
if [ ! -e "$drive_c/norva" ] && [ ! -e "$drive_c/NORVA" ]; then
  mkdir -p "$drive_c/norva"
fi
cd "$root/build/programs"
exec ./norvaprg "$@"
