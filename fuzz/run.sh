#!/bin/sh
# Builds the fuzz targets with clang++ and libFuzzer and runs each for a while, from the
# committed seeds in fuzz/corpus/<target>/ and what earlier runs found.
#   fuzz/run.sh [build dir] [seconds per target]
# Extra cmake flags come from FUZZ_CMAKE_FLAGS. A crash, a sanitizer report or a broken
# invariant stops it with a failure; the input that caused it is left in
# <build dir>/artifacts/<target>/ (run the target on that file to see it again).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ ${FUZZ_CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
build=$(cd "$build" && pwd)  # the help target changes directory: every path absolute

for target in norms_file numeric_value read_line calculator help_viewer; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  log="$build/fuzz_$target.log"
  printf 'fuzz %-14s %ss ... ' "$target" "$seconds"
  # The first corpus directory takes the new inputs; the committed seeds stay as they are.
  if "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/$target/" \
       "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "ok, $runs inputs"
  else
    echo "FAILED"
    tail -n 40 "$log"
    echo "full log: $log; failing input in $build/artifacts/$target/"
    exit 1
  fi
done
