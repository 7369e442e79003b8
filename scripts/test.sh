#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: first the whole project, then the
# libraries that read outside input again under AddressSanitizer and UBSan; checks that every
# source compiles on its own (scripts/compile-alone.sh) and that no file is read around
# platform/files (scripts/check_file_reads.py).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
# Tests run two to a processor: most of their time is spent waiting on files, lines, timers and
# the start of their programs, not on the processor, and each waits for the states it asserts.
test_jobs=$((2 * jobs))
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

"$top/scripts/install.sh"

# The main tree (scripts/build.sh --everyday says how; scripts/run.sh builds apart, in
# build-release/, so neither undoes the other); the sanitizer build optimised at -O1, which runs
# its tests several times faster than unoptimised code and still reports every line, also a
# unity build with precompiled headers.
QV_BUILD_DIR="$top/build" "$top/scripts/build.sh" --everyday
QV_BUILD_DIR="$top/build-asan" "$top/scripts/build.sh" -DQV_SANITIZE=ON -DQV_UNITY=ON -DQV_PCH=ON \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"

status=0
# Every file read goes through platform/files, where the tests' fault injector reaches it.
echo "== file reads through platform/files =="
python3 "$top/scripts/check_file_reads.py" || status=1
# Both trees compile in batches, where a file can lean on another's include; each source must
# also compile alone, as a plain configure builds it.
echo "== every source compiled on its own =="
"$top/scripts/compile-alone.sh" || status=1
echo "== tests =="
ctest --test-dir "$top/build" --output-on-failure -j "$test_jobs" || status=1
echo "== tests under AddressSanitizer and UBSan =="
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$top/build-asan" --output-on-failure -j "$test_jobs" || status=1
exit $status
