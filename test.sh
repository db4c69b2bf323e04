#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh             the normal build in build/
#   ./test.sh --sanitize  ASan/UBSan build in build-sanitize/
#   ./test.sh --fuzz [S]  clang libFuzzer build in build-fuzz/, each target run S seconds (default 30)
set -euo pipefail
cd "$(dirname "$0")"

mode=normal
fuzz_seconds=30
case "${1:-}" in
  --sanitize) mode=sanitize ;;
  --fuzz) mode=fuzz; fuzz_seconds="${2:-30}" ;;
  "") ;;
  *) echo "usage: $0 [--sanitize | --fuzz [seconds]]" >&2; exit 2 ;;
esac

if [[ $mode == fuzz ]]; then scripts/deps.sh --fuzz; else scripts/deps.sh --test; fi

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

case "$mode" in
  normal)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    # First what ./run.sh builds, and the program started from it.
    cmake --build build -j"$jobs" --target program
    scripts/start_check.sh build/bin
    # The tests and what they start; the benchmark programs are left to a plain build.
    cmake --build build -j"$jobs" --target test_programs
    # The program folder is the program's: a test that writes into it fails the run.
    stamp=build/tests/.program-folder-stamp
    mkdir -p build/tests && touch "$stamp"
    status=0
    ctest --test-dir build --output-on-failure -j"$jobs" || status=$?
    written=$(find build/bin -newer "$stamp" -type f ! -path 'build/bin/temp/*' ! -name '*.lock' | sort)
    if [[ -n "$written" ]]; then
      echo "Tests wrote into the program folder build/bin:" >&2
      printf '  %s\n' $written >&2
      status=1
    fi
    exit $status
    ;;
  sanitize)
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDORN_SANITIZE=ON -DDORN_BENCH=OFF >/dev/null
    cmake --build build-sanitize -j"$jobs"
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp":print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
    ;;
  fuzz)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DDORN_FUZZ=ON -DDORN_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$jobs"
    status=0
    for f in build-fuzz/fuzz/*; do
      # The folder also holds the build's own subfolders.
      [[ -f "$f" && -x "$f" ]] || continue
      name=$(basename "$f")
      corpus=fuzz/corpus/$name
      mkdir -p build-fuzz/corpus/"$name"
      seeds=()
      [[ -d "$corpus" ]] && seeds=("$corpus")
      echo "== $name ($fuzz_seconds s)"
      if ! "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 \
             build-fuzz/corpus/"$name" "${seeds[@]}" > build-fuzz/"$name".log 2>&1; then
        echo "   FAILED, see build-fuzz/$name.log"; status=1
      elif grep -q "runtime error:" build-fuzz/"$name".log; then
        echo "   UNDEFINED BEHAVIOUR, see build-fuzz/$name.log"; status=1
      else
        grep -E "stat::number_of_executed_units" build-fuzz/"$name".log || true
      fi
    done
    exit $status
    ;;
esac
