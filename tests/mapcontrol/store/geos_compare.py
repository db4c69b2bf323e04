#!/usr/bin/python3
"""Spatial relations and polygon overlays of the map store against GEOS (shapely).

Generated cases in general position (random coordinates: no vertex on another edge, no
collinear edges), plus shared copies for equality; then overlays of polygons on a small
integer grid, whose outlines run together over stretches and whose vertices lie on the
other's edges. Usage: geos_compare.py <geometry_oracle>

Where the store's relations deliberately differ from GEOS, the expected value is taken from
the GEOS relations that the store's rule stands for:
- polygon crosses polygon: "not equal, and overlaps or contains" (GEOS: never, area/area);
- polygon crosses line: the line crosses the polygon, or the polygon contains the line;
- polygon crosses point: the polygon contains the point;
- line overlaps polygon and polygon overlaps line: the line crosses the polygon (GEOS
  overlaps needs equal dimensions);
- a line contains its end points (no boundary of lines): point within line compares with
  line.intersects(point).
"""

import math
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import overlay_cases  # noqa: E402

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import polygonize, unary_union

OPS = ["equals", "disjoint", "intersects", "touches", "crosses", "within", "contains", "overlaps"]


def star(rng, cx, cy, r, n):
    """A simple polygon: points at increasing angles around a centre, closing point included."""
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    pts = []
    for a in angles:
        rr = r * rng.uniform(0.4, 1.0)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts + [pts[0]]


def polyline(rng, cx, cy, r, n):
    return [(cx + rng.uniform(-r, r), cy + rng.uniform(-r, r)) for _ in range(n)]


def geom(kind, pts):
    if kind == 1:
        return Point(pts[0])
    if kind == 2:
        return LineString(pts)
    return Polygon(pts)


def expected(qk, q, dk, d):
    g = {op: getattr(q, op)(d) for op in OPS}
    if qk == 3 and dk == 3:
        g["crosses"] = (not q.equals(d)) and (q.overlaps(d) or q.contains(d))
    if qk == 3 and dk == 2:
        g["crosses"] = d.crosses(q) or q.contains(d)
        g["overlaps"] = d.crosses(q)
    if qk == 3 and dk == 1:
        g["crosses"] = q.contains(d)
    if qk == 2 and dk == 3:
        g["overlaps"] = q.crosses(d)
    if qk == 1 and dk == 2:
        g["within"] = d.intersects(q)
    if qk == 2 and dk == 1:
        g["contains"] = q.intersects(d)
    return [1 if g[op] else 0 for op in OPS]


def make(rng, kind, cx, cy):
    if kind == 1:
        return [(cx + rng.uniform(-3, 3), cy + rng.uniform(-3, 3))]
    if kind == 2:
        return polyline(rng, cx, cy, rng.uniform(1, 8), rng.randint(2, 6))
    return star(rng, cx, cy, rng.uniform(1, 8), rng.randint(3, 12))


def enc(pts):
    return "%d %s" % (len(pts), " ".join("%.17g %.17g" % p for p in pts))


# The closed rings of a point list, each ending on its first point.
split_rings = overlay_cases.split_rings


def area_of_rings(flat):
    """Area of an even-odd point list of closed rings, as shapely sees it."""
    rings = split_rings(flat)
    if not rings:
        return 0.0, 0
    shape = Polygon(rings[0]).buffer(0)
    for r in rings[1:]:
        shape = shape.symmetric_difference(Polygon(r).buffer(0))
    return shape.area, len(rings)


def grid_polygon(rng):
    """A rectangle, an L or a star with vertices on whole numbers, closing point included."""
    kind = rng.choice(("rect", "L", "star"))
    x0, y0 = rng.randint(0, 6), rng.randint(0, 6)
    if kind == "rect":
        w, h = rng.randint(1, 6), rng.randint(1, 6)
        pts = [(x0, y0), (x0 + w, y0), (x0 + w, y0 + h), (x0, y0 + h)]
    elif kind == "L":
        a, b = rng.randint(2, 6), rng.randint(2, 6)
        c, d = rng.randint(1, a - 1), rng.randint(1, b - 1)
        pts = [(x0, y0), (x0 + a, y0), (x0 + a, y0 + d), (x0 + c, y0 + d), (x0 + c, y0 + b), (x0, y0 + b)]
    else:
        cx, cy = x0 + 3, y0 + 3
        pts = []
        for t in sorted(rng.uniform(0, 2 * math.pi) for _ in range(rng.randint(3, 7))):
            r = rng.randint(1, 4)
            q = (cx + round(r * math.cos(t)), cy + round(r * math.sin(t)))
            if not pts or pts[-1] != q:
                pts.append(q)
    return pts + [pts[0]]


def even_odd_area(flat):
    """Area that an even-odd fill of the closed rings covers; rings may touch themselves."""
    rings = split_rings(flat)
    segs = [(r[i], r[i + 1]) for r in rings for i in range(len(r) - 1) if r[i] != r[i + 1]]
    if not segs:
        return 0.0
    total = 0.0
    for face in polygonize(unary_union([LineString(s) for s in segs])):
        q = face.representative_point()
        crossings = 0
        for (x1, y1), (x2, y2) in segs:
            if (y1 > q.y) != (y2 > q.y) and x1 + (q.y - y1) * (x2 - x1) / (y2 - y1) > q.x:
                crossings += 1
        if crossings % 2:
            total += face.area
    return total


def main():
    tool = sys.argv[1]
    rng = random.Random(20261217)
    proc = subprocess.Popen([tool], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()
        return proc.stdout.readline().split()

    passed = failed = 0
    for i in range(3000):
        qk, dk = rng.randint(1, 3), rng.randint(1, 3)
        q = make(rng, qk, 0, 0)
        if i % 50 == 0 and qk == dk:
            d = list(q)  # equal geometries
        else:
            d = make(rng, dk, rng.uniform(-10, 10), rng.uniform(-10, 10))
        gq, gd = geom(qk, q), geom(dk, d)
        if not gq.is_valid or not gd.is_valid or (qk == 2 and not gq.is_simple) or (dk == 2 and not gd.is_simple):
            continue
        got = [int(v) for v in ask("R %d %s %d %s" % (qk, enc(q), dk, enc(d)))]
        want = expected(qk, gq, dk, gd)
        if got == want:
            passed += 1
        else:
            failed += 1
            if failed <= 10:
                print("relation mismatch", qk, q, dk, d, "got", got, "want", want)

    for i in range(600):
        a = star(rng, 0, 0, rng.uniform(2, 8), rng.randint(3, 14))
        if i % 10 == 0:
            b = star(rng, rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(0.2, 0.8), rng.randint(3, 8))  # inside
        else:
            b = star(rng, rng.uniform(-12, 12), rng.uniform(-12, 12), rng.uniform(2, 8), rng.randint(3, 14))
        pa, pb = Polygon(a), Polygon(b)
        if not pa.is_valid or not pb.is_valid:
            continue
        for op, ref in (("I", pa.intersection(pb)), ("U", unary_union([pa, pb]))):
            out = ask("%s %s %s" % (op, enc(a), enc(b)))
            n = int(out[0])
            flat = [(float(out[1 + 2 * k]), float(out[2 + 2 * k])) for k in range(n)]
            area, _ = area_of_rings(flat)
            # The store rounds the operands to six decimals first: allow for that along the outlines.
            if abs(area - ref.area) <= 1e-6 * (pa.length + pb.length) + 1e-9:
                passed += 1
            else:
                failed += 1
                if failed <= 10:
                    print("overlay mismatch", op, a, b, "area", area, "want", ref.area)

    for i in range(1500):
        a, b = grid_polygon(rng), grid_polygon(rng)
        pa, pb = Polygon(a), Polygon(b)
        if len(a) < 4 or len(b) < 4 or not pa.is_valid or not pb.is_valid:
            continue
        for op, ref in (("I", pa.intersection(pb)), ("U", unary_union([pa, pb]))):
            out = ask("%s %s %s" % (op, enc(a), enc(b)))
            n = int(out[0])
            area = even_odd_area([(float(out[1 + 2 * k]), float(out[2 + 2 * k])) for k in range(n)])
            if abs(area - ref.area) <= 1e-9 * (1 + ref.area):
                passed += 1
            else:
                failed += 1
                if failed <= 10:
                    print("grid overlay mismatch", op, a, b, "area", area, "want", ref.area)

    # Pinched rings, touching parts, near-coincident vertices, holes with islands and rings
    # that cross themselves: the result's area, as the tally measures it (the signed ring
    # areas added) and as its even-odd fill, against GEOS on the even-odd covers.
    for name, a, b in overlay_cases.cases():
        ca, cb = overlay_cases.cover(a), overlay_cases.cover(b)
        for op, ref in (("I", ca.intersection(cb)), ("U", ca.union(cb))):
            out = ask("%s %s %s" % (op, enc(a), enc(b)))
            n = int(out[0])
            flat = [(float(out[1 + 2 * k]), float(out[2 + 2 * k])) for k in range(n)]
            rings = split_rings(flat)
            signed = sum(sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(r, r[1:])) / 2 for r in rings)
            simple = all(LineString(r).is_simple for r in rings)
            fill = overlay_cases.cover(flat).area if rings else 0.0
            if overlay_cases.agree(signed, ref.area) and overlay_cases.agree(fill, ref.area) and simple:
                passed += 1
            else:
                failed += 1
                if failed <= 10:
                    print("case mismatch", op, name, "signed", signed, "fill", fill, "simple", simple,
                          "want", ref.area)

    proc.stdin.close()
    proc.wait()
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
