#!/usr/bin/env bash
# Installs what is missing, builds the program and what it links (no tests, no benchmarks) as
# users get it, optimised in build-release/ (scripts/build.sh --release), and starts it: orvenda
# when none is named.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-orvenda}"
case "$program" in
  orvenda|sumbrant|dialbrant) ;;
  *)
    echo "No program named $program. Programs: orvenda sumbrant dialbrant" >&2
    exit 2 ;;
esac
"$top/scripts/install.sh"
"$top/scripts/build.sh" --release --target "$program"
build="${QV_BUILD_DIR:-$top/build-release}"
exec "$build/programs/$program"
