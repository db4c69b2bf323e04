/*
 * Carries the settings of the global layer list to the map control and produces what depends on
 * them: label layers, sub-layer styles and mesh colours. A full update goes layer by layer,
 * sending first what depends on the layer's type and then what all types share, and ends with one
 * sort. Labels live in a second control layer, named by the layer code plus a suffix, so
 * visibility and order are set for both. The full update and the quick visibility refresh use the
 * same visibility rules. Building a label layer ends with a full update, which gives the new layer
 * its font, order and visibility.
 */
#include "app/layers/bridge/modBridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/printobjects/imagesize/modImageSize.h"
#include "app/startup/drawing_off.h"
#include "mapcontrol/view/control/feature_cursor.h"
#include "mapcontrol/view/control/figure_places.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/numbers.h"

namespace dorn::modBridge {
namespace {

namespace G = modGlobal;
using namespace dorn::mapcontrol;

const std::string kLabelSuffix = "_LABEL";
constexpr COLORREF kWhite = 0x00FFFFFF;

bool inRange(const LayerEntry& e, std::int32_t zoom) {
    // Both limits are included. The zoom is widened to 64 bits before it is turned into Currency
    // ticks, because the product could pass the 32-bit range.
    return zoom >= e.MinScale && e.MaxScale >= vb::Currency::fromTicks(std::int64_t(zoom) * vb::Currency::scale);
}

// The line-type code at a position of the table the control read; nullopt off the table.
std::optional<std::int32_t> lineTypeAt(std::int32_t position) {
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (position < 0 || position >= static_cast<std::int32_t>(G::LineTypeCodes.size())) return std::nullopt;
    return G::LineTypeCodes[static_cast<std::size_t>(position)];
}

std::string bmpFile(const std::string& name, const char* fallback) {
    // The name is appended directly to BmpDir, so that text must already end with its separator.
    return G::BmpDir + (name.empty() ? std::string(fallback) : name);
}

void applyKind(IKelvra4& map, const LayerEntry& e) {
    const std::string& code = e.Code;
    switch (e.Type) {
    case LTypePoint:
        // A point style of 99 or more is drawn from a bitmap file. A lower one is sent to the
        // control as a line type.
        if (e.Style >= 99) {
            const auto image = bmpFile(e.BMPPath, "pt.bmp");
            const auto active = bmpFile(e.BMPAPath, "ptu.bmp");
            std::int32_t w = 0, h = 0;
            try {
                modImageSize::GetBmpSize(image, w, h);
            } catch (const std::exception&) {
                // An image whose size cannot be read must not stop the update of the other layers.
                // Both sizes go back to 0, as one may have been set before the error, and the
                // image is still passed on.
                w = h = 0;
            }
            map.KvrSetLayImage(code, image, active, w, h, e.BMPUseScale ? e.BMPMinScale : 1.0,
                               e.BMPUseScale ? e.BMPMaxScale : 1.0);
            // Setting the image switches bitmap drawing off, so this comes after it.
            map.KvrDspLayImage(code, true);
            map.KvrSetLayImagePos(code, e.BMPPos);
        } else {
            // Needed for a layer that was drawn from a bitmap before its style changed.
            map.KvrDspLayImage(code, false);
            map.KvrSetLayLineType(code, e.Style);
            map.KvrSetLayLineSize(code, e.Width);
        }
        break;
    case LTypeLine:
        // For a line, Style is a position in LineTypeCodes and not the code itself. When it is off
        // the table, no type is sent and the control keeps the one it has.
        if (auto lt = lineTypeAt(e.Style)) map.KvrSetLayLineType(code, *lt);
        map.KvrSetLayLineSize(code, e.Width);
        break;
    case LTypePolygon:
    case LTypeCircle:
    case LTypeMesh:
        map.KvrSetLayLineType(code, e.Style);
        map.KvrSetLayPgnMode(code, e.PgnMode ? 1 : 0);
        map.KvrSetLayPgnLine(code, e.FillMode ? 1 : 0, e.PgnStyle);
        map.KvrSetLayColor2(code, static_cast<COLORREF>(e.PgnColor));
        map.KvrSetLayLineSize(code, e.Width);
        // Mesh colours are computed from the z values and stored point by point, so new colours or
        // limits take effect only when they are worked out again.
        if (e.Type == LTypeMesh) ColourMeshLayers(map, code);
        break;
    case LTypeText: {
        // The special anchor means that each text keeps its own position and angle. With any
        // other, all texts get that anchor and angle 0.
        const bool own = e.FontPos == kOwnTextAnchor;
        const std::int32_t pos = own ? mapcontrol::kKeepLabelPos : e.FontPos;
        const double angle = own ? mapcontrol::kKeepLabelAngle : 0.0;
        // Every label of each group: a style set by id would reach only one figure of an id
        // that names several.
        for (std::int32_t g = 1; g <= G::ProjMaxGroupNo; ++g)
            if (map.KvrGetLayDatCnt(code, g) > 0)
                map.KvrSetFontStyleAll(code, g, e.FontName, e.FontSize, e.FontStyle, pos, angle, false,
                                       e.FontUline != 0, e.FontStrike != 0, static_cast<COLORREF>(e.Color), kWhite);
        break;
    }
    default:
        break;
    }
}

void applyCommon(IKelvra4& map, const LayerEntry& e) {
    map.KvrSetLayColor(e.Code, static_cast<COLORREF>(e.Color));
    const std::int32_t zoom = map.get_Zoom();
    map.KvrSetLayDspMode(e.Code, LayerShown(e, zoom));
    if (e.AtrLabNo != 0) {
        const std::string label = e.Code + kLabelSuffix;
        map.KvrSetLayDspMode(label, LabelLayerShown(e, zoom));
        // The special anchor is a marker and not a position, so the label layer gets a fixed one
        // in its place. The 0 in the next call is the group into which BuildLabelLayer writes its
        // labels.
        const std::int32_t pos = e.FontPos == kOwnTextAnchor ? kLabelAnchorForOwn : e.FontPos;
        map.KvrSetFontStyleAll(label, 0, e.FontName, e.FontSize, e.FontStyle, pos, 0.0, false, e.FontUline != 0,
                               e.FontStrike != 0, static_cast<COLORREF>(e.FontColor), kWhite);
    }
    map.KvrSetLayActMode(e.Code, e.IsActive);
    map.KvrSetLayEditFlg(e.Code, e.IsEdit);
}

// Lets pending window events run at most every 50 ms, so long loops stay responsive
// without paying for a pump per item. User input waits: no other command may start in the
// middle of the colouring.
class Pump {
public:
    // The clock starts here, so a loop that ends within 50 ms never pumps events.
    Pump() { clock_.start(); }
    void operator()() {
        if (clock_.elapsed() < 50) return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock_.restart();
    }

private:
    QElapsedTimer clock_;
};

}  // namespace

bool LayerShown(const LayerEntry& e, bool draw, std::int32_t zoom) {
    // IsLabelOnly hides the figures only when the layer has labels (AtrLabNo is not 0). Otherwise
    // nothing of the layer would be seen. The label layer's rule below leaves this test out, so
    // the labels stay when the figures go.
    return draw && inRange(e, zoom) && (e.AtrLabNo == 0 || !e.IsLabelOnly);
}

bool LabelLayerShown(const LayerEntry& e, bool draw, std::int32_t zoom) { return draw && inRange(e, zoom); }

// Takes the stored Draw flag. The longer form lets a caller ask about another draw state without
// changing the entry.
bool LayerShown(const LayerEntry& e, std::int32_t zoom) { return LayerShown(e, e.Draw, zoom); }

bool LabelLayerShown(const LayerEntry& e, std::int32_t zoom) { return LabelLayerShown(e, e.Draw, zoom); }

void ApplyLayerSettings(IKelvra4& map, std::int32_t layerIndex, bool redraw) {
    // Declared outside the if so that it lives until the function returns, after the sort. Without
    // redraw it is never created.
    std::optional<DrawingOff> off;
    if (redraw) off.emplace(map, true);
    auto& layers = G::Layers;
    // Zero or less means the whole list. An index past the end gives an empty loop: with 5 layers
    // and index 9, it would run from 9 to 5.
    const std::int32_t first = layerIndex > 0 ? layerIndex : 1;
    const std::int32_t last = layerIndex > 0 ? std::min(layerIndex, layers.UBound()) : layers.UBound();
    for (std::int32_t i = first; i <= last; ++i) {
        const LayerEntry& e = layers[static_cast<std::size_t>(i)];
        if (e.Code.empty()) continue;
        applyKind(map, e);
        applyCommon(map, e);
        // Updating one layer leaves its place in the order alone. Only a run over the whole list
        // sends the indexes.
        if (layerIndex > 0) continue;
        map.KvrSetLayIndex(e.Code, e.Index);
        // The labels take the number just below their layer's: a layer at 20 has its labels at 19.
        if (e.AtrLabNo != 0) map.KvrSetLayIndex(e.Code + kLabelSuffix, e.Index - 1);
    }
    map.KvrSortLayer();
}

void RefreshLayerVisibility(IKelvra4& map, bool redraw) {
    // Created whatever redraw says, unlike in ApplyLayerSettings. The flag is passed on to it.
    DrawingOff off(map, redraw);
    for (const LayerEntry& e : G::Layers) {
        if (e.Code.empty()) continue;
        const std::int32_t zoom = map.get_Zoom();
        // Only display modes are sent, which is enough when the zoom or a Draw flag has changed.
        // Styles and order stay as they are.
        map.KvrSetLayDspMode(e.Code, LayerShown(e, zoom));
        if (e.AtrLabNo != 0) map.KvrSetLayDspMode(e.Code + kLabelSuffix, LabelLayerShown(e, zoom));
    }
}

void ReadSubLayerStyle(IKelvra4& map, const std::string& code, std::int32_t classNo, bool display) {
    const std::int32_t i = modFunc::FindLayerIndexByCode(code);
    if (i < 0) return;
    const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
    // Layers of other types are left alone, so the default case of the switch below means a
    // polygon.
    if (e.Type != LTypePoint && e.Type != LTypeLine && e.Type != LTypePolygon) return;

    struct Style {
        std::string name;
        COLORREF color = 0;
        std::int32_t style = 0, weight = 1;
        bool outline = false, pgnMode = false;
        COLORREF color2 = 0;
    } s;
    // The catch-all class has no row in the table, so its style is taken from the layer itself.
    if (classNo == 9999) {
        s = {"その他", static_cast<COLORREF>(e.Color), e.Style, e.Width, e.FillMode, e.PgnMode,
             static_cast<COLORREF>(e.PgnColor)};
    } else {
        auto rs = G::ProjDb->OpenRecordset(
            "SELECT * FROM [T_サブレイヤ] INNER JOIN [T_サブレイヤ設定] ON [T_サブレイヤ].[Code] = [T_サブレイヤ設定].[Code]"
            " WHERE [T_サブレイヤ].[Code] = ? AND [T_サブレイヤ設定].[Index] = ?",
            dao::RecordsetType::Snapshot, {code, classNo});
        // The inner join needs a row in both tables, so a class without a heading for its layer
        // also ends here, with the control unchanged.
        if (rs->Eof()) return;
        auto rgb = [&](const char* r, const char* g, const char* b) {
            return static_cast<COLORREF>((rs->Get(r).toInt() & 255) | (rs->Get(g).toInt() & 255) << 8 |
                                         (rs->Get(b).toInt() & 255) << 16);
        };
        s.name = rs->Get("T_サブレイヤ.Title").toString();
        s.color = rgb("ColorR", "ColorG", "ColorB");
        s.style = static_cast<std::int32_t>(rs->Get("T_サブレイヤ設定.Style").toInt());
        // Tables without the column give a line width of 1.
        s.weight = rs->HasField("Weight") ? static_cast<std::int32_t>(rs->Get("Weight").toInt()) : 1;
        s.outline = !rs->Get("T_サブレイヤ設定.FillMode").toBool();
        s.pgnMode = !rs->Get("T_サブレイヤ設定.PgnMode").toBool();
        s.color2 = rgb("PgnColorR", "PgnColorG", "PgnColorB");
    }
    // The three types share one call but fill different arguments of it, so a style must go into
    // the argument of its own type, with 0 or 1 in the places that do not apply.
    switch (e.Type) {
    case LTypePoint:
        map.KvrSetSubLayerEx(code, s.name, classNo, display, 0, 1, 0, s.style, s.color, 0, 0);
        break;
    case LTypeLine:
        // The call needs some line type, so a position off the table becomes 0 here, whereas
        // applyKind sends nothing in that case.
        map.KvrSetSubLayerEx(code, s.name, classNo, display, lineTypeAt(s.style).value_or(0), s.weight, 0, 0,
                             s.color, 0, 0);
        break;
    default:
        map.KvrSetSubLayerEx(code, s.name, classNo, display, 0, 1, s.style, 0, s.color, s.outline ? 1 : 0,
                             s.pgnMode ? 1 : 0);
        // The sub-layer call resets the second colour, so it follows.
        map.KvrSetSubLayColor2(code, classNo, s.color2);
        break;
    }
}

void BuildLabelLayer(IKelvra4& map, const std::string& code, std::int32_t column) {
    std::unique_ptr<dao::Recordset> rs;
    try {
        rs = G::ProjDb->OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code) + " ORDER BY [Group], [DatID]",
                                      dao::RecordsetType::ForwardOnly);
        // A table without rows also leaves the existing labels in place, because they are deleted
        // only further down.
        if (rs->Eof()) return;
    } catch (const dao::Error&) {
        return;  // no attribute table: the labels stay as they were
    }
    const std::string label = code + kLabelSuffix;
    const std::int32_t li = modFunc::FindLayerIndexByCode(code);
    const std::int32_t kind = li > 0 ? G::Layers[static_cast<std::size_t>(li)].Type : 0;
    const std::int32_t index = li > 0 ? G::Layers[static_cast<std::size_t>(li)].Index : 0;
    try {
        // Counting starts after the table's first column, so column 0 reads the second one.
        const int valueCol = column + 1;
        const int groupCol = rs->FieldIndex("Group");
        const int idCol = rs->FieldIndex("DatID");
        // Deleting first removes the labels of rows that have since gone or lost their value.
        map.KvrDelLayDat(label);
        map.KvrAddLayer(label, 0, LTypeText, index);
        std::vector<double> px, py;
        std::vector<std::size_t> starts;
        const double z0[1] = {0.0};
        for (; !rs->Eof(); rs->MoveNext()) {
            // A column number off the table ends the loop at the first row, and the label layer
            // stays without labels.
            if (valueCol < 0 || valueCol >= rs->FieldCount()) break;
            const std::string value = rs->Get(valueCol).toString();
            if (value.empty()) continue;
            const auto g = static_cast<std::int32_t>(rs->Get(groupCol).toInt());
            const auto id = static_cast<std::int32_t>(rs->Get(idCol).toInt());
            // A row whose feature is not in the control gets no label. The row is the whole
            // feature: its label stands on every figure of the id (the parts of one feature).
            if (!mapcontrol::ReadFeature(map, code, g, id, px, py, starts) || px.empty()) continue;
            const std::size_t n = px.size();
            // The first vertex serves for points and for the cases not handled below.
            double x = px[0], y = py[0];
            if (kind == LTypeLine) {
                // This is the middle by number of vertices, not by length: index 2 of 5 and index
                // 1 of 4. The count runs over all figures of the id.
                x = px[(n - 1) / 2];
                y = py[(n - 1) / 2];
            } else if (kind == LTypePolygon && n > 1) {
                // Every vertex but the last of each figure, which closes its ring.
                double sx = 0, sy = 0;
                std::size_t used = 0;
                for (std::size_t f = 0; f < starts.size(); ++f) {
                    const std::size_t end = f + 1 < starts.size() ? starts[f + 1] : n;
                    // A figure ends where the next one starts, or at n. The square (0,0), (4,0),
                    // (4,4), (0,4), (0,0) sums to 8 and 8 over 4 vertices, which gives (2,2). With
                    // the closing vertex counted it would be (1.6,1.6).
                    for (std::size_t k = starts[f]; k + 1 < end; ++k, ++used) {
                        sx += px[k];
                        sy += py[k];
                    }
                }
                // Figures of a single vertex add nothing to the sums. The first vertex then stays,
                // and a division of 0 by 0 is avoided.
                if (used > 0) {
                    x = sx / static_cast<double>(used);
                    y = sy / static_cast<double>(used);
                }
            }
            const double lx[1] = {x}, ly[1] = {y};
            // Labels from all groups go into group 0 under the id of their row. The point is added
            // first, and the text is then attached to it by the same group and id.
            map.KvrAddDatEx(label, 0, id, 0, lx, ly, z0);
            map.KvrSetDatString(label, 0, id, x, y, " " + value);
        }
    } catch (const std::exception& err) {
        // The error is shown and goes no further. Labels added so far stay in the control, without
        // the settings sent at the end.
        modFunc::ShowErrorMessage(err);
        return;
    }
    // Closes the attribute table before the full update, which may read many meshes and let window
    // events run.
    rs.reset();
    // The whole list is run because an update of one layer would not send the label layer's index.
    ApplyLayerSettings(map, 0, true);
}

// Blends the two colours channel by channel according to where z lies between the limits. From
// 0x0000FF to 0xFF0000 over 0 to 10, z = 2.5 gives red 191.25 and blue 63.75, rounded to 191 and
// 64, so the result is 0x4000BF.
std::int32_t MeshRampColour(std::int32_t color, std::int32_t color2, double zMin, double zMax, double z) {
    const double range = zMax - zMin;
    // Equal limits would divide by zero, and a z that is infinite or not a number has no place on
    // the ramp. Both get the second colour.
    if (range == 0 || !std::isfinite(z)) return color2;
    std::int32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double c0 = (color >> shift) & 255;
        const double c1 = (color2 >> shift) & 255;
        const double c = vb::roundHalfEven((z - zMin) * (c1 - c0) / range + c0);
        // Written as a negation so that a NaN, for which both comparisons are false, also ends
        // here. A result outside the 16-bit range gives the second colour whole, while a smaller
        // overshoot is clamped channel by channel below.
        if (!(c >= -32768 && c <= 32767)) return color2;
        const auto channel = static_cast<std::int32_t>(std::clamp(c, 0.0, 255.0));
        out |= channel << shift;
    }
    return out;
}

void ColourMeshLayers(IKelvra4& map, const std::string& code) {
    const std::int32_t i = modFunc::FindLayerIndexByCode(code);
    if (i < 0) return;
    const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
    Pump pump;
    // Declared outside the loop so that their memory is used again from one mesh to the next.
    std::vector<double> x, y, z;
    std::vector<COLORREF> colours;
    for (mapcontrol::FeatureCursor f(map, code, 1, G::ProjMaxGroupNo); f.next();) {
        // Each mesh by its place: a folder of mesh files gives its group one id for them all.
        if (!f.readFigure() || f.count() < 1) continue;
        // A figure without z values has nothing to derive a colour from and keeps the colours it
        // has.
        if (!f.readPoints(x, y, &z) || z.empty()) continue;
        // The control gets one colour for each z value, in the same order, so the two sizes must
        // match.
        colours.resize(z.size());
        for (std::size_t p = 0; p < z.size(); ++p)
            colours[p] = static_cast<COLORREF>(MeshRampColour(e.Color, e.Color2, e.ZMin, e.ZMax, z[p]));
        map.KvrSetMeshColorAt(code, f.group(), f.index(), colours);
        // Called between meshes, when the colours of the current one have been handed over in
        // full, so a repaint does not meet a half-coloured mesh.
        pump();
    }
}

}  // namespace dorn::modBridge
