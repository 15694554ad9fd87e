#!/usr/bin/env bash
# scripts/show-failures.sh BUILD_DIR: prints, once more and together, what each test that
# failed in the last ctest run of BUILD_DIR wrote (its last lines), so that a long run's
# failures can be read at its end instead of among a thousand passing tests.
set -uo pipefail
dir=${1:?usage: scripts/show-failures.sh BUILD_DIR}
failed="$dir/Testing/Temporary/LastTestsFailed.log"
log="$dir/Testing/Temporary/LastTest.log"
[ -s "$failed" ] && [ -f "$log" ] || exit 0
echo "== what the failed tests wrote"
while IFS=: read -r number name; do
  echo "---- #$number $name"
  # The test's block runs from its "N/M Testing:" line to the end of its output.
  awk -v number="$number" '
    $0 ~ "^" number "/[0-9]+ Testing: " { inside = 1 }
    inside { print }
    inside && /<end of output>/ { exit }
  ' "$log" | tail -n 40
done <"$failed"
