"""Polygon pairs where overlays go wrong, and their areas as GEOS (shapely) reads them.

A figure is one flat point list of closed rings, read as the drawing reads it: the whole list
is one ring when it ends on its first point; otherwise a ring closes on the first point after
at least three that repeats its opening point. A list that never returns to its first point
is no polygon. Its area is the rings filled even-odd, each ring by itself even-odd as
make_valid repairs it.

Cases (name, a, b): a concave parcel under a zone that starts at the parcel's reflex vertex,
and parts that touch at one vertex, each with every ring start and both directions; vertices
moved 0, 1e-9, 1e-7, 1e-5 and 1e-3 m off the other's corners; holes with islands; figures
that cross themselves; zones pinched at their first point; point lists that never close.
"""

import math
import random

from shapely.geometry import Polygon
from shapely.ops import unary_union
from shapely.validation import make_valid

OFFSETS = (0.0, 1e-9, 1e-7, 1e-5, 1e-3)


def split_rings(flat):
    if len(flat) >= 4 and flat[0] == flat[-1]:
        return [list(flat)]
    rings, cur = [], []
    for p in flat:
        cur.append(p)
        if len(cur) >= 4 and cur[-1] == cur[0]:
            rings.append(cur)
            cur = []
    return rings


def cover(flat):
    """The even-odd area of a figure."""
    shape = None
    for r in split_rings(flat):
        area = make_valid(Polygon(r))
        area = unary_union([g for g in getattr(area, "geoms", [area]) if g.geom_type in ("Polygon", "MultiPolygon")])
        shape = area if shape is None else shape.symmetric_difference(area)
    return shape if shape is not None else Polygon()


def rotations(ring):
    """A closed ring from each of its vertices, both ways round."""
    pts = ring[:-1]
    out = []
    for d in (pts, pts[::-1]):
        for k in range(len(d)):
            r = d[k:] + d[:k]
            out.append(r + [r[0]])
    return out


def closed(pts):
    return list(pts) + [pts[0]]


def rect(x1, y1, x2, y2):
    return closed([(x1, y1), (x2, y1), (x2, y2), (x1, y2)])


def cases():
    out = []
    parcel = closed([(0, 0), (10, 0), (10, 10), (5, 4), (0, 10)])
    zone = closed([(5, 4), (11, 4), (11, 11), (-1, 11), (-1, 4)])
    for i, p in enumerate(rotations(parcel)):
        for j, z in enumerate(rotations(zone)):
            if (i + j) % 3 == 0:
                out.append(("horns %d/%d" % (i, j), p, z))
    # Two parts touching at one vertex: one ring passing the point twice, and two rings.
    eight = closed([(0, 0), (10, 0), (10, 10), (20, 10), (20, 20), (10, 20), (10, 10), (0, 10)])
    for i, p in enumerate(rotations(eight)):
        out.append(("figure-8 %d" % i, p, rect(5, 5, 15, 15)))
        out.append(("figure-8 as zone %d" % i, rect(-2, -2, 14, 25), p))
    two = rect(0, 0, 10, 10) + closed([(10, 10), (20, 10), (20, 20), (10, 20)])
    out.append(("touching rings", two, rect(5, 5, 15, 15)))
    out.append(("touching rings as zone", rect(5, 5, 15, 15), two))
    # Zones drawn on the parcel's vertices, moved by a rounding error or a little more.
    rng = random.Random(72)
    base = closed([(0, 0), (12, 0), (12, 8), (6, 11), (0, 8)])
    for d in OFFSETS:
        for k in range(12):
            a = rng.uniform(0, 2 * math.pi)
            dx, dy = d * math.cos(a), d * math.sin(a)
            corner = base[k % 5]
            far = [(corner[0] + rng.choice((-1, 1)) * rng.uniform(3, 9), corner[1] + rng.uniform(-6, 6))
                   for _ in range(2)]
            z = closed([(corner[0] + dx, corner[1] + dy), far[0], far[1]])
            if not Polygon(z).is_valid:
                continue
            out.append(("corner off by %g #%d" % (d, k), base, z))
            out.append(("corner off by %g #%d, reversed" % (d, k), z, base))
        # A zone whose edge runs along the parcel's, a vertex off it.
        z = closed([(0 + d, 0), (6, -4), (12, 0 + d), (12 + d, 8), (6, 5)])
        out.append(("edge along the other, off by %g" % d, base, z))
    # Holes with islands: an outer ring, its hole, an island in the hole.
    holed = rect(0, 0, 30, 30) + rect(10, 10, 20, 20)[::-1] + rect(13, 13, 17, 17)
    for z in (rect(5, 5, 25, 25), rect(14, 0, 16, 30), rect(12, 12, 18, 18), rect(-5, -5, 35, 35)):
        out.append(("hole with island", holed, z))
        out.append(("hole with island as zone", z, holed))
    # Figures that cross themselves, read even-odd.
    bow = closed([(0, 0), (10, 10), (10, 0), (0, 10)])
    for i, b in enumerate(rotations(bow)):
        out.append(("bow tie %d" % i, b, rect(2, -1, 12, 4)))
        out.append(("bow tie as zone %d" % i, rect(2, -1, 12, 4), b))
    # Pinched at its first point: both lobes are the zone, however the list starts.
    pinched = [(10, 10), (18, 12), (18, 18), (10, 10), (2, 8), (2, 2), (10, 10)]
    for i, z in enumerate(rotations(pinched)):
        out.append(("pinched zone %d" % i, z, rect(0, 0, 20, 20)))
        out.append(("pinched zone over cells %d" % i, rect(10, 0, 20, 20), z))
    # Rings that only touch themselves: a hole from the outer ring's first vertex, and a
    # vertex a hair (1e-8 m) from the ring's first point, which six decimals put on it.
    holed_at_first = [(0, 0), (30, 0), (30, 30), (0, 30), (0, 0), (10, 5), (10, 10), (0, 0)]
    hair = [(0, 0), (-10, -5), (-10, 5), (0, 1e-8), (10, 5), (10, -5), (0, 0)]
    for name, f in (("hole from the first vertex", holed_at_first), ("a vertex a hair from the first", hair)):
        for z in (rect(-5, -2, 5, 2), rect(5, 5, 25, 25)):
            out.append((name, f, z))
            out.append((name + " as zone", z, f))
    # A list that never returns to its first point is no polygon, as either operand.
    open_square = [(0, 0), (10, 0), (10, 10), (0, 10)]
    out.append(("never closes", open_square, rect(5, 5, 15, 15)))
    out.append(("never closes as zone", rect(5, 5, 15, 15), open_square))
    star = closed([(5, 0), (8, 10), (0, 4), (10, 4), (2, 10)])
    out.append(("pentagram", star, rect(0, 0, 10, 10)))
    out.append(("bow tie crossing on a cell corner", closed([(0, 0), (2, 2), (2, 0), (0, 2)]), rect(1, 1, 2, 2)))
    return out


def agree(got, want):
    return abs(got - want) <= max(1e-6 * abs(want), 1e-4)
