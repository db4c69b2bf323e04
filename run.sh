#!/usr/bin/env bash
# Installs what is missing, builds Dorn (Release) and starts it with the given path.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [[ ! -x build/bin/Dorn ]]; then
  echo "Built the libraries and tools in build/bin; the main program Dorn is not built yet."
  exit 0
fi
exec build/bin/Dorn "$@"
