# Writes the DXF drawing the outside reader test reads: every kind of figure the reader
# serves, Japanese layer names and texts in CP932, and nested block inserts.
import sys

import ezdxf

doc = ezdxf.new("R2000")
doc.encoding = "cp932"
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0, 0), (10, 0, 1), (10, 10, 0)], format="xyb", dxfattribs={"layer": "道路"})
msp.add_lwpolyline([(0, 0), (20, 0), (20, 20), (0, 20)], close=True, dxfattribs={"layer": "建物"})
msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "旧線"})
msp.add_polyline2d([(30, 30), (40, 30), (40, 40)], close=True, dxfattribs={"layer": "旧面"})
msp.add_circle((100, 100), 5, dxfattribs={"layer": "円"})
msp.add_arc((50, 50), 10, 0, 90, dxfattribs={"layer": "弧"})
msp.add_text("東京都", dxfattribs={"layer": "文字", "insert": (1, 2), "rotation": 30})
msp.add_mtext("一行目\\P二行目", dxfattribs={"layer": "文字", "insert": (3, 4)})
inner = doc.blocks.new("INNER", base_point=(1, 1))
inner.add_line((1, 1), (2, 1))
inner.add_point((2, 2), dxfattribs={"layer": "固定"})
outer = doc.blocks.new("OUTER")
outer.add_blockref("INNER", (10, 0), dxfattribs={"rotation": 90})
msp.add_blockref("OUTER", (1000, 2000), dxfattribs={"layer": "記号", "xscale": 2, "yscale": 2})
doc.saveas(sys.argv[1])
