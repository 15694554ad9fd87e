#!/usr/bin/env bash
# scripts/fuzz-smoke.sh BUILD_DIR [SECONDS]: runs every fuzz target for a few seconds,
# starting from its seed corpus in fuzz/corpus/NAME when there is one.
set -euo pipefail
dir=$1; seconds=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
found=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  work=$(mktemp -d); corpus=()
  [ -d "$root/fuzz/corpus/$name" ] && corpus=("$root/fuzz/corpus/$name")
  echo "fuzz smoke: $name (${seconds}s)"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" "${corpus[@]}" 2>"$work.log" \
    || { tail -n 40 "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
done
[ $found -eq 1 ] || echo "fuzz smoke: no fuzz targets built"
