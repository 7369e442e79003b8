#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given as $QV_BUILD_DIR).
#   build.sh [--everyday] [--target <name>]... [cmake options]
# --everyday configures the tree as the test run's main tree is configured (scripts/test.sh), so
# that a program started by scripts/run.sh and the tests share one tree and its objects: neither
# changes the other's options, and neither rebuilds what the other built. --target builds only
# the named targets and what they link; without it every target is built.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${QV_BUILD_DIR:-$top/build}"
options=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --everyday)
      # No benchmark programs; debug information only as much as a backtrace needs (-g1:
      # functions and line numbers); a unity build (the files of a library or test program share
      # one parse of their headers) with the common standard, Qt and GoogleTest headers
      # precompiled: with clang, about half the time of g++ without them.
      options+=(-DQV_BENCHMARKS=OFF -DQV_UNITY=ON -DQV_PCH=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
      shift ;;
    --target)
      targets+=(--target "$2")
      shift 2 ;;
    *)
      options+=("$1")
      shift ;;
  esac
done
# clang compiles this code in about half of g++'s time; g++ builds it alike where clang is missing.
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
# Configured only when the tree is new or its options change: a configure of the whole tree
# costs several seconds, and the build itself configures again when a CMakeLists.txt changed.
stamp="$build/qv-build-options"
wanted="${CC:-} ${CXX:-} ${options[*]}"
if [ ! -f "$build/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  printf '%s' "$wanted" > "$stamp"
fi
cmake --build "$build" "${targets[@]}"
