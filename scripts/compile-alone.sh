#!/usr/bin/env bash
# Compiles every source file of the tree on its own, as a plain configure builds it (no unity
# batches, no precompiled headers), syntax only. The test trees are built in batches, where
# another file's include or using-declaration can hide one that a file is missing.
#   compile-alone.sh [file...]   only the named sources (paths from the top of the tree)
# The tree is configured in build-alone/ (or $QV_ALONE_DIR); nothing is built there.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${QV_ALONE_DIR:-$top/build-alone}"
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
if [ ! -f "$build/compile_commands.json" ] || [ "$top/CMakeLists.txt" -nt "$build/compile_commands.json" ] \
  || [ -n "$(find "$top" -name CMakeLists.txt -newer "$build/compile_commands.json" -not -path "$build/*" | head -1)" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BENCHMARKS=ON \
    -DQV_UNITY=OFF -DQV_PCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
exec python3 "$top/scripts/compile_alone.py" "$top" "$build" "$@"
