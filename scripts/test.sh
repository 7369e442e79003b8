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
# The tests' machine roots (made in the temporary folder) go into memory where the machine has
# room for them: the thousands of small files, flushes and renames of the sweeps then cost the
# processor no disk journal. The tests do not depend on the file system beneath them.
made_tmpdir=""
logs=""
trap 'rm -rf ${logs:+"$logs"} ${made_tmpdir:+"$made_tmpdir"}' EXIT
shm_free_kb="$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }' || true)"
if [ -z "${QV_TEST_TMPDIR:-}" ] && [ -w /dev/shm ] && [ "${shm_free_kb:-0}" -ge $((4 * 1024 * 1024)) ]; then
  QV_TEST_TMPDIR="$(mktemp -d /dev/shm/qv-tests.XXXXXX)"
  made_tmpdir="$QV_TEST_TMPDIR"
  # Open to every user as /tmp is: the tests that drop root to meet a refused permission reach
  # their machine roots through it.
  chmod 1777 "$QV_TEST_TMPDIR"
fi
if [ -n "${QV_TEST_TMPDIR:-}" ]; then export TMPDIR="$QV_TEST_TMPDIR"; fi

"$top/scripts/install.sh"

# The main tree (scripts/build.sh --everyday says how; scripts/run.sh builds apart, in
# build-release/, so neither undoes the other); the sanitizer build optimised at -O1, which runs
# its tests several times faster than unoptimised code and still reports every line, also a
# unity build with precompiled headers.
QV_BUILD_DIR="$top/build" "$top/scripts/build.sh" --everyday
QV_BUILD_DIR="$top/build-asan" "$top/scripts/build.sh" -DQV_SANITIZE=ON -DQV_UNITY=ON -DQV_PCH=ON \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"

status=0
failed=()
logs="$(mktemp -d)"
# check NAME COMMAND...: runs a check, keeping its output to repeat at the end when it fails.
check() {
  local name="$1"
  shift
  if ! "$@" 2>&1 | tee "$logs/$name"; then
    status=1
    failed+=("$name")
  fi
}
# Every file read goes through platform/files, where the tests' fault injector reaches it.
echo "== file reads through platform/files =="
check file-reads python3 "$top/scripts/check_file_reads.py"
# Both trees compile in batches, where a file can lean on another's include; each source must
# also compile alone, as a plain configure builds it.
echo "== every source compiled on its own =="
check compiled-alone "$top/scripts/compile-alone.sh"
echo "== tests =="
check tests:build ctest --test-dir "$top/build" --output-on-failure -j "$test_jobs"
echo "== tests under AddressSanitizer and UBSan =="
ASAN_OPTIONS=detect_leaks=1 check tests:build-asan ctest --test-dir "$top/build-asan" --output-on-failure -j "$test_jobs"

# A long run's end is what a reader sees first: say there how each part went, and what failed
# and why.
echo "== summary =="
for tree in build build-asan; do
  echo "tests in $tree: $(grep -E "tests passed|No tests were found" "$logs/tests:$tree" | tail -n 1)"
  # Tests that could not even be listed (a test program that does not start) are said apart.
  grep -E "CMake Error|Error running test executable|Not Run|Could not find executable" "$logs/tests:$tree" \
    | head -n 5 | cut -c1-300 | sed 's/^/  /' || true
done
for step in "${failed[@]}"; do
  case "$step" in
    tests:*)
      tree="${step#tests:}"
      echo "failed in $tree:"
      python3 "$top/scripts/failed_tests.py" "$top/$tree/Testing/Temporary/LastTest.log" ;;
    *)
      echo "failed: $step"
      tail -n 15 "$logs/$step" | cut -c1-300 | sed 's/^/  /' ;;
  esac
done
exit $status
