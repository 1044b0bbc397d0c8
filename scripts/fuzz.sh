#!/usr/bin/env bash
# Runs each fuzz target for the given number of seconds, one after the other and at low priority.
# Each starts from its committed seeds in fuzz/corpus/<target>/ plus what earlier runs found in
# build-fuzz/fuzz/corpus/<target>/, where new inputs are kept. A failing input is written to
# build-fuzz/crashes/, each run's full output to build-fuzz/logs/<target>.log.
# Usage: bash scripts/fuzz.sh SECONDS [TARGET...]
source "$(dirname "$0")/strict.sh"
cd "$(dirname "$0")/.."
if [[ ! ${1:-} =~ ^[1-9][0-9]*$ ]]; then
  echo "Usage: bash scripts/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds="$1"
shift
targets=("$@")
((${#targets[@]} > 0)) || targets=(texts_fuzz birth_date_items_fuzz birth_date_file_fuzz month_grid_fuzz)

bash scripts/setup.sh
source scripts/configure.sh
Configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz --target bio_fuzz
mkdir -p build-fuzz/crashes build-fuzz/logs
export UBSAN_OPTIONS=print_stacktrace=1

for target in "${targets[@]}"; do
  echo "== $target, $seconds s"
  log="build-fuzz/logs/$target.log"
  if ! nice "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crashes/$target-" \
    "build-fuzz/fuzz/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target failed; see $log and build-fuzz/crashes/" >&2
    exit 1
  fi
  grep -E '^Done|^stat::(number_of_executed_units|peak_rss_mb)|DONE' "$log"
done
