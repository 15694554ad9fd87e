#!/usr/bin/env bash
# scripts/show-failures.sh BUILD_DIR: prints once more, together, the end of what the first
# tests that failed in the last ctest run of BUILD_DIR wrote, so that a long run's failures
# can be read at its very end instead of among a thousand passing tests.
set -uo pipefail
dir=${1:?usage: scripts/show-failures.sh BUILD_DIR}
failed="$dir/Testing/Temporary/LastTestsFailed.log"
log="$dir/Testing/Temporary/LastTest.log"
[ -s "$failed" ] && [ -f "$log" ] || exit 0
echo "== the end of what the first failed tests wrote ($(wc -l <"$failed") failed)"
head -n 3 "$failed" | while IFS=: read -r number name; do
  echo "---- #$number $name"
  # The test's block runs from its "N/M Testing:" line to the end of its output.
  awk -v number="$number" '
    $0 ~ "^" number "/[0-9]+ Testing: " { inside = 1 }
    inside { print substr($0, 1, 240) }
    inside && /<end of output>/ { exit }
  ' "$log" | tail -n 45
done
