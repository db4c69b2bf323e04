#!/usr/bin/env bash
# Installs what is missing, builds Dorn (Release) and starts it with the given path.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
exec build/bin/Dorn "$@"
