#!/usr/bin/env bash
# scripts/build.sh KIND [TARGET...]: configures and builds one build tree under build/KIND
# (all of it, or only the targets given).
#   release  optimised program and tools (what ./play uses)
#   ci       all warnings as errors, tests and benchmarks
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer, tests only
#   tsan     ThreadSanitizer, tests only
#   fuzz     clang with libFuzzer, fuzz targets only
set -euo pipefail
kind=${1:-release}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/$kind"
case "$kind" in
  release) opts=(-DCMAKE_BUILD_TYPE=Release -DPANOPLAY_TESTS=OFF -DPANOPLAY_BENCH=OFF) ;;
  ci)      opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANOPLAY_WERROR=ON) ;;
  asan)    opts=(-DCMAKE_BUILD_TYPE=Debug -DPANOPLAY_SANITIZE=ON -DPANOPLAY_BENCH=OFF) ;;
  tsan)    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANOPLAY_TSAN=ON -DPANOPLAY_BENCH=OFF) ;;
  fuzz)    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                 -DPANOPLAY_FUZZ=ON -DPANOPLAY_TESTS=OFF -DPANOPLAY_BENCH=OFF) ;;
  *) echo "build.sh: unknown build kind '$kind' (release, ci, asan, tsan, fuzz)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$dir" ${1:+--target "$@"}
