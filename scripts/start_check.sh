#!/usr/bin/env bash
# Starts the program of a build, offscreen, on a data file, as ./run.sh FILE does, and checks
# that it came up and read the file. It runs in a copy of the program folder, since the
# program writes its new project and its import log beside itself.
#   scripts/start_check.sh BUILD_BIN_FOLDER
set -euo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -a "$bin" "$work/bin"
# One of its features has a malformed position, which the import reports in its log: the
# line shows that the reader walked the file's features.
data=$here/tests/data/jpgis/gen2_sample.xml
QT_QPA_PLATFORM=offscreen "$work/bin/Dorn" "$data" >"$work/out.log" 2>&1 &
pid=$!
log=$work/bin/ImportErr.log
for _ in $(seq 1 300); do
  [[ -f "$log" ]] && grep -q 'gen2_sample.xml' "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
  echo "start check: Dorn ended on start-up" >&2; cat "$work/out.log" >&2; exit 1
fi
if ! grep -q 'gen2_sample.xml' "$log" 2>/dev/null; then
  echo "start check: Dorn started but did not import $data within 30 s" >&2; cat "$work/out.log" >&2; exit 1
fi
echo "start check: Dorn started from $bin and imported $(basename "$data")"
