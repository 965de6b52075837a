#!/usr/bin/env bash
# run-gtest.sh <result base> <test program> [arguments...]
#
# Runs one GoogleTest program (or one shard of it: GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX pass through) as a single CTest test. The whole output
# goes to <result base>.log; what is printed is what `ctest
# --output-on-failure` needs to show: each failing case with its output, the
# case that was running if the program died, and the program's closing
# summary (with anything printed after it, such as a leak report).
# <result base>.result receives "passed failed skipped" case counts for the
# summary at the end of `make test`.
set -u
base=$1
shift
mkdir -p "$(dirname "$base")"
log="$base.log"
rm -f "$base.result"

# KELTO_GTEST_ARGS: more GoogleTest options for every program (`make shuffle`
# passes --gtest_shuffle and --gtest_repeat this way).
"$@" ${KELTO_GTEST_ARGS:-} >"$log" 2>&1
status=$?

awk -v status="$status" -v result="$base.result" -v logFile="$log" '
function flush_block() { for (i = 1; i <= n; i++) print block[i]; n = 0 }
/^\[ RUN      \] / { inCase = 1; n = 0 }
inCase { block[++n] = $0 }
!inCase && summaryStart { tail[++tailCount] = $0 }
/^\[       OK \] / && inCase { passed++; inCase = 0; n = 0; next }
/^\[  SKIPPED \] / && inCase { skipped++; inCase = 0; n = 0; next }
/^\[  FAILED  \] / && inCase { failed++; inCase = 0; flush_block(); print ""; next }
/^\[==========\] .* ran\./ && !inCase { summaryStart = 1; tailCount = 0; tail[++tailCount] = $0 }
END {
  # Exit status 0 without the summary: the program stopped early (exit() in
  # a case or a library), which is a failure too.
  early = status == 0 && (inCase || tailCount == 0)
  bad = status != 0 || early
  if (inCase) {
    # It ended inside a case: that case failed, and its output (with the
    # sanitizer or crash report) says why.
    failed++
    flush_block()
    print "[  FAILED  ] the program ended (exit status " status ") inside the case above;"
    print "             the cases after it did not run"
  } else if (early) {
    failed++
    print "[  FAILED  ] the program exited before its summary"
  }
  if (tailCount > 0) {
    for (i = 1; i <= tailCount; i++) print tail[i]
  } else if (bad && !inCase) {
    print "(no GoogleTest summary; the last lines of the output follow)"
    system("tail -n 60 \"" logFile "\"")
  }
  # A failure outside any case (set-up, a leak report at exit) counts as one.
  if (bad && failed == 0) failed = 1
  if (bad) print "full output: " logFile
  printf "%d %d %d\n", passed, failed, skipped > result
  exit early ? 3 : 0
}' "$log"
[ $? = 3 ] && status=1

exit "$status"
