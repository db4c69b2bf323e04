#!/usr/bin/python3
"""The overlay area tally against GEOS (shapely): per attribute value, the sum over the
target polygons of source.intersection(target).area (pairs, not a dissolved cover).

Cases: a square source over a 2 x 2 grid valued A, A, B, C, then random star-shaped
polygon sets in groups 0 to 3. Coordinates carry six decimals, as the store keeps them.
Usage: tally_compare.py <tally_oracle> <template database>
"""

import math
import os
import random
import subprocess
import sys

from shapely.geometry import Polygon

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import overlay_cases  # noqa: E402


def star(rng, cx, cy, r, n):
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    pts = []
    for a in angles:
        rr = r * rng.uniform(0.4, 1.0)
        pts.append((round(cx + rr * math.cos(a), 6), round(cy + rr * math.sin(a), 6)))
    return pts + [pts[0]]


def enc(pts):
    return "%d %s" % (len(pts), " ".join("%.17g %.17g" % p for p in pts))


def main():
    tool, template = sys.argv[1], sys.argv[2]
    proc = subprocess.Popen([tool, template], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def run(source, targets):
        for g, v, pts in targets:
            proc.stdin.write("T %d %s %s\n" % (g, v, enc(pts)))
        proc.stdin.write("S %s\nRUN\n" % enc(source))
        proc.stdin.flush()
        got = {}
        while True:
            line = proc.stdout.readline()
            if not line or line.strip() == "END":
                break
            if line.strip() == "FAILED":
                got["<failed>"] = 0.0
                continue
            v, a = line.split()
            got[v] = float(a)
        return got

    def expected(source, targets):
        s = Polygon(source)
        want = {}
        for _, v, pts in targets:
            a = s.intersection(Polygon(pts)).area
            if a > 0:
                want[v] = want.get(v, 0.0) + a
        return want

    cases = []
    sq = lambda x1, y1, x2, y2: [(x1, y1), (x2, y1), (x2, y2), (x1, y2), (x1, y1)]
    cases.append((sq(0.5, 0.5, 1.5, 1.5),
                  [(1, "A", sq(0, 0, 1, 1)), (1, "A", sq(1, 0, 2, 1)), (1, "B", sq(0, 1, 1, 2)), (1, "C", sq(1, 1, 2, 2))]))
    rng = random.Random(20261217)
    while len(cases) < 40:
        src = star(rng, 0, 0, rng.uniform(3, 8), rng.randint(3, 12))
        if not Polygon(src).is_valid:
            continue
        targets = []
        for _ in range(rng.randint(5, 40)):
            t = star(rng, rng.uniform(-10, 10), rng.uniform(-10, 10), rng.uniform(1, 5), rng.randint(3, 10))
            if Polygon(t).is_valid:
                targets.append((rng.randint(0, 3), rng.choice("pqr"), t))
        cases.append((src, targets))

    passed = failed = 0
    for src, targets in cases:
        got, want = run(src, targets), expected(src, targets)
        ok = set(got) == set(want) and all(abs(got[v] - want[v]) <= 1e-6 * want[v] + 1e-9 for v in want)
        if ok:
            passed += 1
        else:
            failed += 1
            if failed <= 5:
                print("mismatch", src, targets, "got", got, "want", want)
    # Pinched rings, touching parts, near-coincident vertices, holes with islands and figures
    # that cross themselves: the source is the first figure of a case, the one target the second.
    for name, a, b in overlay_cases.cases():
        want = overlay_cases.cover(a).intersection(overlay_cases.cover(b)).area
        got = run(a, [(1, "v", b)])
        area = got.get("v", 0.0)
        if set(got) <= {"v"} and overlay_cases.agree(area, want):
            passed += 1
        else:
            failed += 1
            if failed <= 10:
                print("case mismatch", name, "got", got, "want", want)
    # A zone pinched at its first point over four cells, from each of its vertices.
    pinched = [(10, 10), (18, 12), (18, 18), (10, 10), (2, 8), (2, 2), (10, 10)]
    cells = [(1, v, sq(x, y, x + 10, y + 10)) for v, (x, y) in zip("abcd", [(0, 0), (10, 0), (0, 10), (10, 10)])]
    for i, z in enumerate(overlay_cases.rotations(pinched)):
        want = {v: overlay_cases.cover(z).intersection(Polygon(t)).area for _, v, t in cells}
        want = {v: a for v, a in want.items() if a > 0}
        got = run(z, cells)
        if set(got) == set(want) and all(overlay_cases.agree(got[v], want[v]) for v in want):
            passed += 1
        else:
            failed += 1
            print("pinched zone mismatch", i, "got", got, "want", want)
    proc.stdin.close()
    proc.wait()
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
