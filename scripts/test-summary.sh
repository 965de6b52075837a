#!/usr/bin/env bash
# test-summary.sh <build folder> <build seconds> [<test seconds>]
#
# The closing lines of `make test`: where the time went, then the number of
# test cases that passed, failed and were skipped. GoogleTest programs count
# their cases (from the .result files scripts/run-gtest.sh leaves); every
# other CTest test counts as one case. Without test seconds the tests did not
# run (the build failed).
set -u
dir=$1 buildSeconds=$2 testSeconds=${3:-}

if [ -z "$testSeconds" ]; then
  echo "make test: build failed after ${buildSeconds} s"
  exit 0
fi
echo "make test: build ${buildSeconds} s, tests ${testSeconds} s"

results="$dir/Testing/GTestResults"
failedLog="$dir/Testing/Temporary/LastTestsFailed.log"
total=$(cd "$dir" && ctest -N | sed -n 's/^Total Tests: //p')

passed=0 failed=0 skipped=0 programs=0
for f in "$results"/*.result; do
  [ -e "$f" ] || continue
  read -r p x s <"$f"
  passed=$((passed + p)) failed=$((failed + x)) skipped=$((skipped + s)) programs=$((programs + 1))
done
# CTest tests that left no case counts: other kinds of test, and programs that
# were stopped (time-out) before they could write theirs.
otherFailed=0
if [ -f "$failedLog" ]; then
  while IFS=: read -r _ name; do
    [ -e "$results/$name.result" ] || otherFailed=$((otherFailed + 1))
  done <"$failedLog"
fi
others=$((${total:-0} - programs))
passed=$((passed + others - otherFailed)) failed=$((failed + otherFailed))
echo "tests: ${passed} passed, ${failed} failed, ${skipped} skipped"
