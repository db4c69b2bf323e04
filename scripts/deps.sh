#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Dorn need.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config mold
  qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n
  libsqlite3-dev libxml2-dev
  mdbtools-dev libshp-dev libgeos-dev
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  python3
)
# Outside references used only by tests; the fuzz targets alone want clang.
case "${1:-}" in
  --test|--fuzz)
    packages+=(gdal-bin proj-bin python3-shapely python3-ezdxf fonts-dejavu-core file sqlite3 poppler-utils imagemagick libxml2-utils) ;;
esac
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
