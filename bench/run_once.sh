#!/usr/bin/env bash
# Runs every benchmark program of a build once, briefly, to see that each still runs to its
# end: each benchmark for its own fixed iterations, or a hundredth of a second where it has
# none. The figures of such a run mean nothing; what counts is that no program fails, hangs
# or reports an error.
#   bench/run_once.sh [BUILD_DIR [PROGRAM...]]   (default: build, every *_bench in it)
# A program that runs longer than DORN_BENCH_TIMEOUT seconds (default 1800) counts as hung.
# Each program's output goes to BUILD_DIR/bench/once/NAME.log.
set -uo pipefail
build=${1:-build}
shift || true
timeout_s=${DORN_BENCH_TIMEOUT:-1800}
export QT_QPA_PLATFORM=offscreen
out=$build/bench/once
mkdir -p "$out"

programs=("$@")
if [[ ${#programs[@]} -eq 0 ]]; then
  for p in "$build"/bench/*_bench; do [[ -f "$p" && -x "$p" ]] && programs+=("$(basename "$p")"); done
fi
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "no benchmark programs in $build/bench: build them with cmake --build $build" >&2
  exit 2
fi

failed=()
for name in "${programs[@]}"; do
  log=$out/$name.log
  start=$SECONDS
  timeout --kill-after=10 "$timeout_s" "$build/bench/$name" --benchmark_min_time=0.01 >"$log" 2>&1
  rc=$?
  took=$((SECONDS - start))
  # A benchmark that gives up says so in its row; one that only lacks something of the
  # machine's (a peer program, the datum grid) says what, and the run goes on.
  errors=$(grep -c 'ERROR OCCURRED' "$log")
  if [[ $rc -eq 124 || $rc -eq 137 ]]; then
    echo "HUNG    $name (stopped after $took s), see $log"; failed+=("$name")
  elif [[ $rc -ne 0 ]]; then
    echo "FAILED  $name (exit $rc after $took s), see $log"; tail -n 5 "$log" | sed 's/^/        /'; failed+=("$name")
  elif [[ $errors -gt 0 ]]; then
    echo "ERRORS  $name ($errors, $took s):"; grep 'ERROR OCCURRED' "$log" | sed 's/^/        /'; failed+=("$name")
  else
    echo "ok      $name ($took s)"
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "${#failed[@]} of ${#programs[@]} benchmark programs did not run cleanly: ${failed[*]}" >&2
  exit 1
fi
echo "all ${#programs[@]} benchmark programs ran to their end"
