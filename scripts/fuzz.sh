#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs every target with a
# corpus under fuzz/corpus/, one target after another, each for its share of the time on all
# cores (libFuzzer's fork mode, one worker per core) and from a fresh copy of its seed corpus.
# Before fuzzing, a target runs once over the inputs of fuzz/crashes/TARGET/ (crashes found
# earlier, fixed since): each must pass again.
# Prints per target its executions, executions per second, and the edge coverage of its seeds and
# of the corpus it ended with. An input that crashes a target, runs out of memory or times out is
# copied to fuzz/crashes/TARGET/ (to become a test case, and to be replayed from then on) and fails
# the run. Exits non-zero then, or when a target has a corpus but was not built.
#   scripts/fuzz.sh [SECONDS]          SECONDS for each target (default 60)
#   scripts/fuzz.sh --total SECONDS    SECONDS shared evenly by the targets (what ./test runs)
#   KV_FUZZ_JOBS=N scripts/fuzz.sh     N workers per target (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(fuzz/corpus/*/)
if [ "${1:-}" = "--total" ]; then
  seconds=$(( (${2:?--total needs a number of seconds} + ${#targets[@]} - 1) / ${#targets[@]} ))
else
  seconds=${1:-60}
fi
jobs=${KV_FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_BUILD_UI=OFF -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF -DKV_BUILD_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"

# "#N INITED cov: C ft: F corp: U/S ..." of a single pass over a corpus (-runs=0).
coverage() {
  "$1" -runs=0 -rss_limit_mb=2048 "$2" 2>&1 | sed -n 's/.*INITED cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\).*/\1 \2 \3/p' | tail -1
}

echo "== fuzzing (${seconds}s per target, one after another, $jobs workers each)"
status=0
for corpus in "${targets[@]}"; do
  name=$(basename "$corpus")
  exe=build/fuzz/fuzz/$name
  [ -x "$exe" ] || { echo "fuzz target $name has a corpus but was not built" >&2; exit 1; }
  work=build/fuzz/run/$name
  kept=fuzz/crashes/$name
  rm -rf "$work"; mkdir -p "$work/corpus" "$work/artifacts"
  cp -r "$corpus". "$work/corpus/"
  # The test fixtures of the same format seed the run too (they are not copied into fuzz/corpus).
  case "$name" in
    config_reader) cp tests/kelvaro/config/data/*.cfg "$work/corpus/" ;;
    graduation_file) cp tests/lumetra/curve/data/*.grd "$work/corpus/" ;;
    measurement_file) cp tests/lumetra/calibration/data/*.meas "$work/corpus/" ;;
  esac

  if [ -d "$kept" ] && [ -n "$(ls -A "$kept")" ]; then
    if ! "$exe" -rss_limit_mb=2048 "$kept"/* >"$work/replay.log" 2>&1; then
      echo "fuzz $name: an input of $kept fails again" >&2
      tail -60 "$work/replay.log" >&2
      status=1
      continue
    fi
    cp "$kept"/* "$work/corpus/"
  fi

  read -r cov0 ft0 corp0 <<<"$(coverage "$exe" "$work/corpus")"
  set +e
  "$exe" -fork="$jobs" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1
  result=$?
  set -e
  # Fork mode's status lines: "#N: cov: C ft: F corp: U exec/s E oom/timeout/crash: O/T/C time: Ss ..."
  last=$(grep -E '^#[0-9]+: cov:' "$work/log" | tail -1 || true)
  runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
  failures=$(sed -n 's/.*oom\/timeout\/crash: \([0-9]*\)\/\([0-9]*\)\/\([0-9]*\).*/\1 \2 \3/p' <<<"$last")
  read -r cov1 ft1 corp1 <<<"$(coverage "$exe" "$work/corpus")"
  if [ "$result" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ] || [[ "${failures:-0 0 0}" != "0 0 0" ]]; then
    mkdir -p "$kept"
    cp "$work/artifacts"/* "$kept/" 2>/dev/null || true
    echo "fuzz $name: FAILED (exit $result, oom/timeout/crash ${failures:-?}); inputs kept in $kept:" \
         "$(ls "$work/artifacts" | tr '\n' ' ')" >&2
    grep -E -A40 'ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error' "$work/log" | head -80 >&2 || true
    status=1
    continue
  fi
  echo "fuzz $name: no crash; ${runs:-?} executions ($(( ${runs:-0} / seconds )) per second);" \
       "coverage ${cov0:-?} -> ${cov1:-?} edges (+$(( ${cov1:-0} - ${cov0:-0} ))), features ${ft0:-?} -> ${ft1:-?}," \
       "corpus ${corp0:-?} -> ${corp1:-?} inputs"
done
exit $status
