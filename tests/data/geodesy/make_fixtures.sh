#!/usr/bin/env bash
# Writes the PROJ reference tables used by the geodesy tests (run once; the output is kept).
#   plane_rect.txt: cct +proj=tmerc +lat_0=<origin> +lon_0=<origin> +k=0.9999 +x_0=0 +y_0=0 <ellps>
#   utm.txt:        cct +proj=utm +zone=<z> <ellps>
#   tky2jgd.txt:    PROJ_DATA=../shared/data cct -d 10 +proj=hgridshift +grids=TKY2JGD.tif
# with <ellps> "+a=6377397.155 +rf=299.152813" (Bessel, code 0) or "+ellps=GRS80" (code 1).
set -euo pipefail
cd "$(dirname "$0")"
ellps=("+a=6377397.155 +rf=299.152813" "+ellps=GRS80")
origins=(
  "33 129.5" "33 131" "36 132.1666666666667" "33 133.5" "36 134.3333333333333" "36 136"
  "36 137.1666666666667" "36 138.5" "36 139.8333333333333" "40 140.8333333333333" "44 140.25"
  "44 142.25" "44 144.25" "26 142" "26 127.5" "26 124" "26 131" "20 136" "26 154")
# Offsets from the origin (degrees of latitude, longitude) that stay inside a zone's use.
offsets=("0 0" "0.75 0.9" "-0.6 -1.1" "0.4 -0.5" "-0.9 1.2" "1.1 0.05")
{
  echo "# zone ellipsoid lat lon northing easting"
  for z in $(seq 1 19); do
    read -r lat0 lon0 <<<"${origins[$((z - 1))]}"
    for e in 0 1; do
      for o in "${offsets[@]}"; do
        read -r dlat dlon <<<"$o"
        lat=$(echo "$lat0 + $dlat" | bc -l); lon=$(echo "$lon0 + $dlon" | bc -l)
        out=$(echo "$lon $lat 0 0" | cct -d 7 +proj=tmerc +lat_0=$lat0 +lon_0=$lon0 +k=0.9999 \
              +x_0=0 +y_0=0 ${ellps[$e]})
        read -r east north _ <<<"$out"
        printf '%d %d %.10f %.10f %s %s\n' "$z" "$e" "$lat" "$lon" "$north" "$east"
      done
    done
  done
} > plane_rect.txt
{
  echo "# zone ellipsoid lat lon easting northing"
  for z in 51 52 53 54 55 56; do
    cm=$((6 * z - 183))
    for e in 0 1; do
      for o in "24 -2.5" "30 0" "33.5 1.7" "36 -1.2" "40 2.9" "45 0.3"; do
        read -r lat dlon <<<"$o"
        lon=$(echo "$cm + $dlon" | bc -l)
        out=$(echo "$lon $lat 0 0" | cct -d 7 +proj=utm +zone=$z ${ellps[$e]})
        read -r east north _ <<<"$out"
        printf '%d %d %.10f %.10f %s %s\n' "$z" "$e" "$lat" "$lon" "$east" "$north"
      done
    done
  done
} > utm.txt
# Points spread over Japan on the Tokyo datum, from Yaeyama to Hokkaido.
points=("24.3412 124.1587" "26.2124 127.6792" "31.5966 130.5571" "33.5902 130.4017"
        "34.3853 132.4553" "34.6937 135.5023" "35.1815 136.9066" "35.6895 139.6917"
        "36.5613 136.6562" "37.9161 139.0364" "38.2682 140.8694" "39.7036 141.1527"
        "40.8244 140.7400" "43.0621 141.3544" "42.9236 143.1960" "43.7706 142.3650"
        "38.546789 140.026224" "36.103774791666666 140.08785504166664")
{
  echo "# Tokyo lat lon -> JGD2000 lat lon"
  for p in "${points[@]}"; do
    read -r lat lon <<<"$p"
    out=$(echo "$lon $lat 0 0" | PROJ_DATA=../../../../shared/data cct -d 10 +proj=hgridshift +grids=TKY2JGD.tif)
    read -r jlon jlat _ <<<"$out"
    echo "$lat $lon $jlat $jlon"
  done
} > tky2jgd.txt
