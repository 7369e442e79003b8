#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given as $QV_BUILD_DIR).
#   build.sh [--everyday | --release] [--target <name>]... [cmake options]
# --everyday configures the tree as the test run's main tree is configured (scripts/test.sh).
# --release is the build users get (scripts/run.sh), in build-release/ by default so that it and
# the test run's tree never undo each other's options: optimised at -O3, the programs' debug
# information moved into <program>.debug beside each. --target builds only the named targets and
# what they link; without it every target is built.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
folder=build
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
    --release)
      # -O3, as the benchmark trees are built (docs/benchmarks.md); -g1 as above, moved out of
      # the programs after linking.
      folder=build-release
      options+=(-DCMAKE_BUILD_TYPE=Release -DQV_BENCHMARKS=OFF -DQV_UNITY=ON -DQV_PCH=ON -DQV_SPLIT_DEBUG=ON
        "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -g1 -DNDEBUG")
      shift ;;
    --target)
      targets+=(--target "$2")
      shift 2 ;;
    *)
      options+=("$1")
      shift ;;
  esac
done
build="${QV_BUILD_DIR:-$top/$folder}"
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
