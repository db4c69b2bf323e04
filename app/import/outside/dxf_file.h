#pragma once
// ASCII DXF drawings: group-code pairs, read after the public DXF reference.
//
// Figures are placed in space (their frames, elevations and the inserts around them) and
// seen from above. Served per DXF layer and kind of figure, one reader layer each, in the order first met:
//   POINT                        points
//   LINE, ARC, open LWPOLYLINE and POLYLINE
//                                lines; an arc and a bulged segment become points along
//                                the arc, one at least every 5 degrees
//   ELLIPSE                      lines, a point at least every 5 degrees of its parameter
//   SPLINE                       lines: 8 points of the curve to each control point, on
//                                its knots or else uniform clamped ones; without control
//                                points the line through its fit points
//   closed LWPOLYLINE, POLYLINE  polygons, the ring closed
//   POLYLINE polyface mesh       a polygon of each face
//   HATCH                        polygons of its boundary paths (polylines, lines, arcs,
//                                elliptic arcs and splines), each ring closed in turn so
//                                that holes stay holes; clockwise edges' angles mirrored,
//                                elliptic edges' angles turned into parameters
//   CIRCLE                       circles: centre and radius; a circle whose plan is no
//                                circle (an uneven block scale, a tilted frame) is the
//                                ellipse it becomes, as a closed line
//   3DFACE, SOLID, TRACE         polygons of their corners in plan, closed; a repeated
//                                last corner makes a triangle, corners that coincide to
//                                two or one a line or a point
//   TEXT, MTEXT, ATTRIB          texts with their angle and anchor (basePoint 0-8: left,
//                                centre, right, each top, middle, bottom) where their
//                                alignment puts them; MTEXT codes read (breaks as line
//                                ends, formatting dropped), no other control character
//                                kept; an insert's hidden attribute values are not drawn,
//                                the others in every cell of a grid
//   ATTDEF                       in the drawing itself a text; in a block none
//   INSERT, MINSERT              the block's figures, moved, scaled and turned as the
//                                insert says, once for every cell of its rows and columns,
//                                nested up to 64 deep; figures of a block on layer "0"
//                                take the layer of the insert. A block met again inside
//                                itself is not drawn there, and the inserts of a file make
//                                no more than some 20 million group codes would hold; both
//                                are counted as skipped
// Entities of any other kind (dimensions, leaders, multi-lines, polygon meshes, ...) are
// left out, and the model's skipped list counts them by kind, an entity of a block once.
// Text is read in the code page the header's $DWGCODEPAGE names (CP932 when it names
// none), or as UTF-8 when $ACADVER says so (AC1021 and later), and kept as CP932, a letter
// CP932 lacks as "?"; a value under a single-byte code page that is valid UTF-8 is read as
// UTF-8; \U+XXXX escapes are read. A section without its name or its heading is known by
// what it holds. Reading stops at EOF. A group code that is no number loses the entity it falls in and the model's
// unread says so. A file that stops short (no EOF, a last group code without its value)
// gives what it holds, and the model's shortfall says how many figures and texts that is; a
// binary DXF, or a file damaged or cut short with nothing readable in it, is refused.

#include <string>
#include <string_view>

#include "readers/common/reader_model.h"

namespace dorn::import::outside {

// Why a binary DXF is refused. Every reason given through error is in words for the user
// (UTF-8).
inline constexpr const char* kBinaryDxfRefused = "バイナリ DXF は読み込めません。図面を ASCII DXF で保存し直してください。";

bool readDxf(std::string_view content, readers::ReaderModel& model, std::string* error);

}  // namespace dorn::import::outside
