#!/usr/bin/env bash
# Writes plane_zones.txt, the PROJ reference for the Tokyo-datum plane rectangular zones
# (run once; the output is kept). For zone z and each offset (X, Y) from the zone origin:
#   echo "X Y"     | cs2cs -f %.12f EPSG:$((30160 + z)) EPSG:4301   -> lat lon
#   echo "lat lon" | cs2cs -f %.7f  EPSG:4301 EPSG:$((30160 + z))   -> X Y
# Both systems are on the Tokyo datum, so no datum shift is involved; X is the northing.
set -euo pipefail
cd "$(dirname "$0")"
offsets=(-150000 -75000 0 75000 150000)
{
  echo "# zone lat lon X Y  (degrees; metres, X northing, Y easting)"
  for z in $(seq 1 19); do
    for dx in "${offsets[@]}"; do
      for dy in "${offsets[@]}"; do
        read -r lat lon _ <<<"$(echo "$dx $dy" | cs2cs -f %.12f EPSG:$((30160 + z)) EPSG:4301)"
        read -r x y _ <<<"$(echo "$lat $lon" | cs2cs -f %.7f EPSG:4301 EPSG:$((30160 + z)))"
        echo "$z $lat $lon $x $y"
      done
    done
  done
} > plane_zones.txt
