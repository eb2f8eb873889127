#!/usr/bin/env bash
# Runs every fuzz target for a while on its committed seed corpus.
#   fuzz/run.sh BUILD_FOLDER SECONDS
# New inputs go to BUILD_FOLDER/fuzz/corpus/<target> (the committed seeds are only read); a
# crash leaves its input in BUILD_FOLDER/fuzz/crashes and fails the run. Prints the executions
# of each target and exits non-zero when any target failed.
set -uo pipefail
build="${1:?build folder}"
seconds="${2:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$build/fuzz"
mkdir -p "$work/crashes"

failed=0
for seeds in "$here"/corpus/*/; do
  name="$(basename "$seeds")"
  bin="$work/$name"
  [ -x "$bin" ] || { echo "$name: not built" >&2; failed=1; continue; }
  mkdir -p "$work/corpus/$name"
  log="$work/$name.log"
  # -timeout: an input that takes seconds is a hang; -rss_limit_mb: memory that keeps growing.
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/$name-" "$work/corpus/$name" "$seeds" >"$log" 2>&1
  rc=$?
  runs="$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$')"
  if [ $rc -eq 0 ]; then
    echo "$name: clean, ${runs:-?} executions in ${seconds}s"
  else
    echo "$name: FAILED (exit $rc), see $log" >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 >&2
    failed=1
  fi
done
exit $failed
