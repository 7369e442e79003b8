#!/usr/bin/env bash
# Installs what is missing, builds, and starts a program (orvenda when none is named).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-orvenda}"
"$top/scripts/install.sh"
"$top/scripts/build.sh"
build="${QV_BUILD_DIR:-$top/build}"
exe="$build/programs/$program"
if [ ! -x "$exe" ]; then
  offered=()
  for p in orvenda sumbrant dialbrant; do
    if [ -x "$build/programs/$p" ]; then offered+=("$p"); fi
  done
  echo "No program named $program. Programs: ${offered[*]}" >&2
  exit 2
fi
exec "$exe"
