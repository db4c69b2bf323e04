#!/usr/bin/env python3
"""Decodes a binary map data file set with struct, from the published record tables alone,
and checks every field against the sample store the writer was given."""

import os
import struct
import subprocess
import sys

HEADERS = {
    ".Kvb": b"Dorn Data Binary Version ",
    ".Kvl": b"Dorn Layer Data Binary Version ",
    ".Kvm": b"Dorn Data Manage Version ",
    ".Kvi": b"Dorn Data Index Version ",
}

failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def text(raw):
    return raw.split(b"\0", 1)[0].decode("cp932")


def header(data, ext, version):
    check(f"{ext} header", data[:40], (HEADERS[ext] + version.encode()).ljust(40, b"\0"))
    return data[40:]


# (code, grpNo, datID, rect(l,t,r,b), points, lineTag byte, mesh, label)
def decode_body(data, v110):
    head = struct.Struct("<51s i i 4i i b B B i" if v110 else "<51s i i 4i i b B")
    check("datum header size", head.size, 86 if v110 else 81)
    label_block = struct.Struct("<3d 65s b b B b B B d I I i")
    check("label block size", label_block.size, 115)
    records, pos = [], 0
    while len(data) - pos >= head.size:
        offset = pos + 40
        f = head.unpack_from(data, pos)
        pos += head.size
        if v110:
            code, grp, dat, l, t, r, b, n, tag, mesh_flag, label_flag, reserved = f
            check("reserved", reserved, 0)
        else:
            code, grp, dat, l, t, r, b, n, tag, label_flag = f
            mesh_flag = 0
        pts = [struct.unpack_from("<3d", data, pos + 24 * i) for i in range(n)]
        pos += 24 * n
        mesh = None
        if mesh_flag:
            h, vv, res = struct.unpack_from("<2i B", data, pos)
            pos += 9
            flags = list(data[pos:pos + n])
            pos += n
            colors = list(struct.unpack_from(f"<{n}I", data, pos))
            pos += 4 * n
            mesh = (h, vv, flags, colors)
        label = None
        if label_flag:
            lb = label_block.unpack_from(data, pos)
            pos += 115
            tlen = lb[-1]
            label = lb[:3] + (text(lb[3]),) + lb[4:-1] + (data[pos:pos + tlen].decode("cp932"),)
            pos += tlen
        records.append((offset, text(code), grp, dat, (l, t, r, b), pts, tag, mesh, label))
    check("bytes after the last record", len(data) - pos, 0)
    return records


def main():
    writer, folder = sys.argv[1], sys.argv[2]
    subprocess.run([writer, folder], check=True)
    for version in ("1.00", "1.10"):
        v110 = version == "1.10"
        base = os.path.join(folder, "v" + version)
        read = lambda ext: open(base + ext, "rb").read()

        # Layers.
        layers = header(read(".Kvl"), ".Kvl", version)
        fmt = ("<51s 256s i i I I i i i i B B B B B i 512s 512s i i d d 16s" if v110 else
               "<51s 256s i i I i i i i B B B B B 512s 512s i i d d")
        rec = struct.Struct(fmt)
        check("layer record size", rec.size, 1412 if v110 else 1388)
        check("layer count", len(layers) // rec.size, 4)
        check("layer bytes", len(layers) % rec.size, 0)
        f = rec.unpack_from(layers, 0)
        if v110:
            want = ("ROAD", "道路", 30, 2, 0x112233, 0x445566, 3, 2, 4, 5, 1, 0, 1, 0, 1, 6,
                    "bmp/道.bmp", "bmp/act.bmp", 16, 17, 100.5, 25000.25, b"\0" * 16)
        else:
            want = ("ROAD", "道路", 30, 2, 0x112233, 3, 2, 4, 5, 1, 0, 1, 0, 1,
                    "bmp/道.bmp", "bmp/act.bmp", 16, 17, 100.5, 25000.25)
        got = tuple(text(x) if isinstance(x, bytes) and len(x) in (51, 256, 512) else x for x in f)
        check(f"{version} layer ROAD", got, want)
        check("layer codes", [text(layers[i * rec.size:i * rec.size + 51]) for i in range(4)],
              ["ROAD", "MESH", "NAME", "EMPTY"])

        # Body.
        body = decode_body(header(read(".Kvb"), ".Kvb", version), v110)
        check("record count", len(body), 5)
        off, code, grp, dat, rect, pts, tag, mesh, label = body[0]
        check("road 11", (code, grp, dat, rect, pts, tag, mesh, label),
              ("ROAD", 1, 11, (0, -2, 20, 3), [(0.5, 1.5, 0.0), (10.25, -2.75, 4.5), (20.125, 3.0, -1.25)], 5,
               None, None))
        off, code, grp, dat, rect, pts, tag, mesh, label = body[1]
        check("road 12 line tag clamped", tag, 127)
        check("road 12 label", label,
              (-35.0, 55.25, 0.0, "ＭＳ ゴシック", 12, 3, 1, 6, 1, 0, 22.5, 0xFF, 0xFFEEDD, "国道,一号"))
        off, code, grp, dat, rect, pts, tag, mesh, label = body[2]
        check("mesh datum", (code, grp, dat, len(pts)), ("MESH", 2, 1, 6))
        check("mesh block", mesh,
              (2, 3, [0xFF, 0, 0xFF, 0xFF, 7, 0], [0xFF, 0xFF00, 0xFF0000, 0xFFFFFF, 0, 0x123456]) if v110 else None)
        check("name 7", body[3][1:4] + (body[3][5], body[3][8][-1]), ("NAME", 1, 7, [(100.0, 200.0, 0.0)], "station"))
        check("name 8 has nothing but its header", (body[3][0] + (86 if v110 else 81) + 24 + 115 + 7), body[4][0])
        check("name 8 line tag", body[4][6], -1)

        # Manage: the road group with its path, the mesh group for its origin.
        manage = header(read(".Kvm"), ".Kvm", version)
        mrec = struct.Struct("<51s i 512s d d")
        check("manage record size", mrec.size, 583)
        check("manage records", [(text(c), g, text(p), x, y) for c, g, p, x, y in mrec.iter_unpack(manage)],
              [("ROAD", 1, "a/road.arc", 1000.0, 2000.0), ("MESH", 2, "", -5.0, 7.5)])

        # Index: one entry per group in use, datum entries in body order with their offsets.
        index = header(read(".Kvi"), ".Kvi", version)
        g_count, d_count = struct.unpack_from("<2i", index, 0)
        check("index counts", (g_count, d_count), (4, 5))
        gent = struct.Struct("<51s 4d i i")
        dent = struct.Struct("<4i I")
        check("index entry sizes", (gent.size, dent.size), (91, 20))
        groups = [gent.unpack_from(index, 8 + gent.size * i) for i in range(g_count)]
        data = [dent.unpack_from(index, 8 + gent.size * g_count + dent.size * i) for i in range(d_count)]
        check("index length", len(index), 8 + 91 * g_count + 20 * d_count)
        check("group entries", [(text(g[0]), g[5], g[6]) for g in groups],
              [("ROAD", 2, 0), ("MESH", 1, 2), ("NAME", 2, 3), ("EMPTY", 0, 5)])
        check("datum entries", [(d[:4], d[4]) for d in data], [(r[4], r[0]) for r in body])

    if failures:
        print("\n".join(failures))
        print(f"0 passed, {len(failures)} failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
