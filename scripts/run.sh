#!/usr/bin/env bash
# Installs what is missing, builds the wizard, lays out the program folder and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja
cmake --build "$root/build" -j "$(nproc)"
# The stand-ins register themselves in the user's registry file, as installed programs would.
shopt -s nullglob
regs=("$root"/build/standins/*/*.reg)
if ((${#regs[@]})); then
    "$root/build/tools/dwreg/dwreg" import "${regs[@]}"
fi
exec "$root/build/program/DW98_32" "$@"
