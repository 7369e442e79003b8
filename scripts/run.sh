#!/usr/bin/env bash
# Installs what is missing, builds, and starts a program: orvenda (default), sumbrant or dialbrant.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-orvenda}"
"$top/scripts/install.sh"
"$top/scripts/build.sh"
exe="$top/build/programs/$program"
if [ ! -x "$exe" ]; then
  echo "Built. $program has no window yet: its main window comes with a later step."
  exit 0
fi
exec "$exe"
