#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given as $QV_BUILD_DIR).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${QV_BUILD_DIR:-$top/build}"
# clang compiles this code in about half of g++'s time; g++ builds it alike where clang is missing.
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build"
