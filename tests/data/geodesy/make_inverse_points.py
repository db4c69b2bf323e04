#!/usr/bin/env python3
"""Writes tky2jgd_inverse.txt: Tokyo-datum points in squares the shift grid serves, a third of
them in squares next to squares without data (coasts, islands), with PROJ's forward shift
and PROJ's inverse of that shift (cct, +proj=hgridshift with TKY2JGD.tif). Run once; the
output is kept. Needs ../shared/data/TKY2JGD.par and TKY2JGD.tif."""
import os, random, subprocess

shared = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../shared/data")
nodes = set()
with open(os.path.join(shared, "TKY2JGD.par"), encoding="ascii") as f:
    for line in list(f)[2:]:
        code = int(line.split()[0])
        aa, bb = code // 1000000, code // 10000 % 100
        c, d, e, g = code // 1000 % 10, code // 100 % 10, code // 10 % 10, code % 10
        nodes.add((aa * 80 + c * 10 + e, bb * 80 + d * 10 + g))  # rows of 30", columns of 45"

def served(r, c):
    return all(n in nodes for n in ((r, c), (r + 1, c), (r, c + 1), (r + 1, c + 1)))

squares = sorted(n for n in nodes if served(*n))
edge = [s for s in squares
        if any(not served(s[0] + dr, s[1] + dc) for dr in (-1, 0, 1) for dc in (-1, 0, 1))]
rng = random.Random(20261217)
picked = rng.sample(squares, 2000) + rng.sample(edge, 1000)
points = [((r + rng.random()) / 120, 100 + (c + rng.random()) / 80) for r, c in picked]

def cct(lines, inverse):
    args = ["cct", "-d", "10"] + (["-I"] if inverse else []) + ["+proj=hgridshift", "+grids=TKY2JGD.tif"]
    out = subprocess.run(args, input="".join(lines), capture_output=True, text=True, check=True,
                         env=dict(os.environ, PROJ_DATA=shared)).stdout
    return [tuple(map(float, l.split()[:2])) for l in out.splitlines() if l.strip()]

forward = cct([f"{lon:.10f} {lat:.10f} 0 0\n" for lat, lon in points], False)
back = cct([f"{lon:.10f} {lat:.10f} 0 0\n" for lon, lat in forward], True)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "tky2jgd_inverse.txt"), "w") as out:
    out.write("# Tokyo lat lon, PROJ JGD2000 lat lon, PROJ inverse lat lon; the last 1000 beside squares without data\n")
    for (lat, lon), (jlon, jlat), (blon, blat) in zip(points, forward, back):
        out.write(f"{lat:.10f} {lon:.10f} {jlat:.10f} {jlon:.10f} {blat:.10f} {blon:.10f}\n")
