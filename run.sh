#!/usr/bin/env bash
# Installs what is missing, builds Dorn (Release) and starts it with the given path.
set -euo pipefail
# A path is named from where the user stands, before the build moves elsewhere.
args=()
for a in "$@"; do
  if [[ -e "$a" ]]; then args+=("$(realpath -s -- "$a")"); else args+=("$a"); fi
done
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target program
exec build/bin/Dorn "${args[@]}"
