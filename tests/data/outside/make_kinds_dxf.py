# Writes a drawing of the kinds beyond plain lines and texts: ellipses, splines, a trace, a
# polyface mesh, an array insert, attribute values and a hatch of ellipse and spline edges.
import sys

import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_ellipse((10, 10), major_axis=(4, 1), ratio=0.5, dxfattribs={"layer": "E"})
msp.add_ellipse((30, 10), major_axis=(0, 3), ratio=0.25, start_param=0.5, end_param=2.5, dxfattribs={"layer": "E"})
msp.add_spline([(0, 0), (10, 10), (20, 0), (30, 10)], dxfattribs={"layer": "SP"})
msp.add_open_spline([(0, 0), (10, 10), (20, 0), (30, 10), (40, 0)], degree=3, dxfattribs={"layer": "SC"})
t = msp.new_entity("TRACE", dxfattribs={"layer": "T"})
t.dxf.vtx0, t.dxf.vtx1, t.dxf.vtx2, t.dxf.vtx3 = (0, 0), (4, 0), (0, 2), (4, 2)
pf = msp.add_polyface(dxfattribs={"layer": "PF"})
pf.append_face([(0, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0)])
pf.append_face([(10, 0, 0), (20, 0, 0), (20, 10, 5)])
b = doc.blocks.new("SQ")
b.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
b.add_attdef("TAG", (0, 2), dxfattribs={"height": 0.5})
msp.add_blockref("SQ", (100, 100), dxfattribs={"layer": "M", "column_count": 3, "row_count": 2,
                                               "column_spacing": 5, "row_spacing": 10, "rotation": 30})
ins = msp.add_blockref("SQ", (200, 200), dxfattribs={"layer": "A"})
ins.add_attrib("TAG", "value 1", (201, 203))
ins.add_attrib("NAME", "second", (205, 203), dxfattribs={"rotation": 45})
ins.add_attrib("HIDDEN", "not shown", (207, 203), dxfattribs={"flags": 1})
h = msp.add_hatch(dxfattribs={"layer": "H"})
ep = h.paths.add_edge_path()
ep.add_line((0, 0), (10, 0))
ep.add_ellipse((10, 5), major_axis=(0, 5), ratio=0.5, start_angle=180, end_angle=360)
ep.add_line((10, 10), (0, 10))
ep.add_spline(control_points=[(0, 10), (-3, 7), (-3, 3), (0, 0)], knot_values=[0, 0, 0, 0, 1, 1, 1, 1], degree=3)
doc.saveas(sys.argv[1])
