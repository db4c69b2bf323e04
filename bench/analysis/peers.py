#!/usr/bin/python3
"""Peers of the analysis benchmarks, on the same shapes and rows (tally_bench.cpp runs the
same peers through GEOS's C API in its own program):
- shapely (GEOS): STRtree over the 100,000 target squares, then intersection().area per
  candidate pair, summed per value, for the sources of tally_bench.cpp; for one source also
  the prepared way: the targets it covers at their own area, only the others intersected;
- the sqlite3 command-line program: UPDATE A_L SET N = A * 2 + 1 over 100,000 rows in one
  transaction, as fieldcalc_bench.cpp writes them.
Usage: /usr/bin/python3 peers.py
"""

import math
import os
import subprocess
import tempfile
import time

from shapely.geometry import Polygon, box
from shapely.prepared import prep
import warnings

from shapely.strtree import STRtree

warnings.filterwarnings("ignore")

COLUMNS, TARGETS, CELL, SIDE = 400, 100000, 12.0, 10.0
VALUES = ["住宅", "商業", "工業", "農地", "山林"]


def octagon(x1, y1, x2, y2):
    cx, cy, rx, ry = (x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2, (y2 - y1) / 2
    return Polygon([(cx + rx * math.cos(k * math.pi / 4 + 0.3) / 0.93, cy + ry * math.sin(k * math.pi / 4 + 0.3) / 0.93)
                    for k in range(8)])


def tally(tree, targets, values, sources):
    sums = {}
    for s in sources:
        for i in tree.query_items(s):
            a = s.intersection(targets[i]).area
            if a > 0:
                sums[values[i]] = sums.get(values[i], 0.0) + a
    return sums


def tally_prepared(tree, targets, values, source):
    """One source prepared: a target it covers counts at its own area, any other is intersected."""
    sums = {}
    p = prep(source)
    for i in tree.query_items(source):
        t = targets[i]
        a = t.area if p.covers(t) else (source.intersection(t).area if p.intersects(t) else 0.0)
        if a > 0:
            sums[values[i]] = sums.get(values[i], 0.0) + a
    return sums


def main():
    targets = [box((i % COLUMNS) * CELL, (i // COLUMNS) * CELL, (i % COLUMNS) * CELL + SIDE, (i // COLUMNS) * CELL + SIDE)
               for i in range(TARGETS)]
    values = [VALUES[i % 5] for i in range(TARGETS)]
    t0 = time.perf_counter()
    tree = STRtree(targets)
    print("shapely STRtree build over 100,000 squares: %.0f ms" % ((time.perf_counter() - t0) * 1000))
    for name, f in (("one source over all", 1.0), ("one source over a hundredth", 0.01)):
        w, h = COLUMNS * CELL * math.sqrt(f), (TARGETS // COLUMNS) * CELL * math.sqrt(f)
        t0 = time.perf_counter()
        tally(tree, targets, values, [octagon(0, 0, w, h)])
        print("shapely %s: %.0f ms" % (name, (time.perf_counter() - t0) * 1000))
        t0 = time.perf_counter()
        tally_prepared(tree, targets, values, octagon(0, 0, w, h))
        print("shapely %s, prepared: %.0f ms" % (name, (time.perf_counter() - t0) * 1000))
    sources = []
    for i in range(1000):
        x, y = (i % 40) * 10 * CELL + 5, (i // 40) * 10 * CELL + 5
        sources.append(octagon(x, y, x + 3 * CELL, y + 3 * CELL))
    t0 = time.perf_counter()
    tally(tree, targets, values, sources)
    print("shapely 1,000 sources: %.0f ms" % ((time.perf_counter() - t0) * 1000))

    with tempfile.TemporaryDirectory() as d:
        db = os.path.join(d, "peer.db")
        rows = "\n".join("INSERT INTO A_L VALUES (1, %d, %r, 0);" % (i + 1, i * 0.5) for i in range(TARGETS))
        subprocess.run(["sqlite3", db], input='CREATE TABLE A_L ("Group" INTEGER, DatID INTEGER, A DOUBLE, N DOUBLE);\n'
                       'BEGIN;\n' + rows + '\nCOMMIT;\n', text=True, check=True)
        t0 = time.perf_counter()
        subprocess.run(["sqlite3", db], input="BEGIN; UPDATE A_L SET N = A * 2 + 1; COMMIT;\n", text=True, check=True)
        print("sqlite3 CLI UPDATE of 100,000 rows: %.0f ms" % ((time.perf_counter() - t0) * 1000))


if __name__ == "__main__":
    main()
