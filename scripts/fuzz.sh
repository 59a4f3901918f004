#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs every target with a
# corpus under fuzz/corpus/ for SECONDS (default 60), all at once, each from a fresh copy of its
# seed corpus. Prints each target's executions and the coverage it found beyond its seeds.
# Exits non-zero when a target crashed or has a corpus but was not built.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_BUILD_UI=OFF -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF -DKV_BUILD_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"

echo "== fuzzing (${seconds}s per target)"
pids=()
names=()
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  exe=build/fuzz/fuzz/$name
  [ -x "$exe" ] || { echo "fuzz target $name has a corpus but was not built" >&2; exit 1; }
  work=build/fuzz/run/$name
  rm -rf "$work"; mkdir -p "$work/corpus" "$work/artifacts"
  cp -r "$corpus". "$work/corpus/"
  # The test fixtures of the same format seed the run too (they are not copied into fuzz/corpus).
  case "$name" in
    config_reader) cp tests/kelvaro/config/data/*.cfg "$work/corpus/" ;;
    graduation_file) cp tests/lumetra/curve/data/*.grd "$work/corpus/" ;;
    measurement_file) cp tests/lumetra/calibration/data/*.meas "$work/corpus/" ;;
  esac
  ( "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 ) &
  pids+=($!); names+=("$name")
done

# "#N INITED cov: C ft: F corp: U/S ..." after the seeds, "#N DONE cov: ..." at the end.
field() { sed -n "s/.*$1 *cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\).*/\\$2/p" "$3" | tail -1; }
status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  log=build/fuzz/run/$name/log
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov0=$(field INITED 1 "$log"); cov1=$(field DONE 1 "$log")
    ft0=$(field INITED 2 "$log"); ft1=$(field DONE 2 "$log")
    corp0=$(field INITED 3 "$log"); corp1=$(field DONE 3 "$log")
    echo "fuzz $name: no crash; ${runs:-?} executions; coverage ${cov0:-?} -> ${cov1:-?} edges" \
         "(+$(( ${cov1:-0} - ${cov0:-0} ))), features ${ft0:-?} -> ${ft1:-?}, corpus ${corp0:-?} -> ${corp1:-?} inputs"
  else
    echo "fuzz $name: FAILED" >&2
    tail -60 "$log" >&2
    status=1
  fi
done
exit $status
