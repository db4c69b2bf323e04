/*
 * Holds the one table that describes each kind of print object: its class name, its database
 * table, how to make an empty one and how to read a stored one. Kinds with abilities of their own
 * add functions for them, such as leader lines, outlines or hiding, so callers can work on a
 * PrintObject without knowing its class. The table is built on first use and stays unchanged.
 * KindOf and MakeObject search it by class name, while the layout reader walks it from start to
 * end.
 */
#include "app/printobjects/document/object_kinds.h"

#include <unordered_map>

#include "app/printobjects/objects/stored_row.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"

namespace dorn::printobjects {

namespace {

// The class name a kind answers to names the one class that answers it: the casts below
// are the only ones from the protocol to a concrete class.
template <class T>
T& as(PrintObject& o) {
    // The cast is unchecked. The object must be of the kind whose entry supplied the function; any
    // other object gives undefined behaviour.
    return static_cast<T&>(o);
}
template <class T>
const T& as(const PrintObject& o) {
    return static_cast<const T&>(o);
}

template <class T>
std::unique_ptr<PrintObject> make() {
    return std::make_unique<T>();
}
template <class T>
std::int32_t* leaderX(PrintObject& o) {
    // Points into the object itself, so a write through it moves the leader, and the pointer is
    // valid only as long as the object lives.
    return &as<T>(o).LineX;
}
template <class T>
std::int32_t* leaderY(PrintObject& o) {
    return &as<T>(o).LineY;
}
template <class T>
void hide(PrintObject& o) {
    as<T>(o).Show = false;
}

std::optional<std::vector<OutlineSegment>> reportOutline(const PrintObject& o, int handle) {
    // Lower handles get nullopt, which is distinct from an empty list. Any handle above kHitVSplit
    // is taken as the text split.
    if (handle < kHitVSplit) return std::nullopt;
    const auto& r = as<clsPicReport>(o);
    const double L = r.Left, T = r.Top, W = r.Width, H = r.Height;
    // The splits are fractions of the size. With Left 100, Width 200 and VSplit 0.25, the vertical
    // line stands at x = 150, and the text split runs from there to the right edge at 300.
    const double xs = L + W * r.VSplit;
    if (handle == kHitVSplit) return std::vector<OutlineSegment>{{xs, T, xs, T + H}};
    return std::vector<OutlineSegment>{{xs, T + H * r.TextSplit, L + W, T + H * r.TextSplit}};
}

std::optional<std::vector<OutlineSegment>> rectOutline(const PrintObject& o, int) {
    const auto& r = as<clsRect>(o);
    // The corners start as offsets from the centre: 100 x 40 gives x of -50 and 50 and y of -20
    // and 20. Dividing by 2.0 keeps the half unit of an odd size.
    const double w = r.Width / 2.0, h = r.Height / 2.0;
    double px[4] = {-w, w, w, -w}, py[4] = {-h, -h, h, h};
    for (int k = 0; k < 4; ++k) r.RotatePoint(px[k], py[k], false);
    std::vector<OutlineSegment> out;
    // The remainder closes the shape: at k = 3 the last corner is joined to corner 0.
    for (int k = 0; k < 4; ++k) out.push_back({px[k], py[k], px[(k + 1) % 4], py[(k + 1) % 4]});
    return out;
}

std::optional<std::vector<OutlineSegment>> lineOutline(const PrintObject& o, int) {
    const auto& l = as<clsLine>(o);
    std::vector<OutlineSegment> out;
    // Points are numbered from 1, so four points give three segments and the line stays open; with
    // fewer than two points the list is empty.
    for (int i = 1; i < l.PtCount(); ++i)
        out.push_back({double(l.GetX(i)), double(l.GetY(i)), double(l.GetX(i + 1)), double(l.GetY(i + 1))});
    return out;
}

std::vector<ObjectKind> makeKinds() {
    // The order matters to the layout reader: objects that share a stored index keep the order of
    // their kinds here. Functions not assigned for a kind keep the default of ObjectKind.
    std::vector<ObjectKind> k;
    {
        ObjectKind legend{"Legend", "T_印刷凡例", make<clsLegend>, clsLegend::ReadStored};
        legend.BindMap = [](PrintObject& o, PrintForm* form, mapcontrol::IKelvra4* map, ui::PageDocument* page,
                            const std::vector<std::int32_t>& lineTypes) {
            as<clsLegend>(o).Initialize(form, map, page, lineTypes);
        };
        k.push_back(legend);
    }
    {
        ObjectKind text{"Text", "T_印刷テキスト", make<clsText>, clsText::ReadStored};
        text.LeaderX = leaderX<clsText>;
        text.LeaderY = leaderY<clsText>;
        k.push_back(text);
    }
    {
        ObjectKind table{"Table", "T_印刷表", make<clsTable>, clsTable::ReadStored};
        table.LeaderX = leaderX<clsTable>;
        table.LeaderY = leaderY<clsTable>;
        k.push_back(table);
    }
    k.push_back({"Pic", "T_印刷画像", make<clsPic>, clsPic::ReadStored});
    {
        ObjectKind report{"PicReport", "T_印刷写真票", make<clsPicReport>, clsPicReport::ReadStored};
        report.LeaderX = leaderX<clsPicReport>;
        report.LeaderY = leaderY<clsPicReport>;
        report.Outline = reportOutline;
        k.push_back(report);
    }
    {
        ObjectKind line{"Line", "T_印刷ライン", make<clsLine>, clsLine::ReadStored};
        line.Outline = lineOutline;
        k.push_back(line);
    }
    {
        ObjectKind rect{"Rect", "T_印刷矩形", make<clsRect>, clsRect::ReadStored};
        rect.BeginDrag = [](PrintObject& o, bool rotate) { as<clsRect>(o).RotateMode = rotate; };
        rect.Outline = rectOutline;
        k.push_back(rect);
    }
    {
        ObjectKind north{"North", "T_印刷方位", make<clsNorth>, clsNorth::ReadStored};
        north.Fixed = true;
        north.Hide = hide<clsNorth>;
        k.push_back(north);
    }
    {
        ObjectKind scale{"Scale", "T_印刷縮尺", make<clsScale>, clsScale::ReadStored};
        scale.Fixed = true;
        scale.Hide = hide<clsScale>;
        // The value goes through ZoomOfScale first, so the object's Zoom is not the number passed
        // in as such.
        scale.SetMapScale = [](PrintObject& o, double zoom) { as<clsScale>(o).Zoom = clsScale::ZoomOfScale(zoom); };
        k.push_back(scale);
    }
    return k;
}

}  // namespace

const std::vector<ObjectKind>& ObjectKinds() {
    // A local static is built once, on the first call, and its elements keep their addresses;
    // KindOf depends on that because its map stores pointers to them.
    static const std::vector<ObjectKind> kinds = makeKinds();
    return kinds;
}

const ObjectKind* KindOf(const std::string& className) {
    static const std::unordered_map<std::string, const ObjectKind*> byName = [] {
        std::unordered_map<std::string, const ObjectKind*> m;
        for (const ObjectKind& k : ObjectKinds()) m.emplace(k.ClassName, &k);
        return m;
    }();
    const auto it = byName.find(className);
    return it == byName.end() ? nullptr : it->second;
}

std::unique_ptr<PrintObject> MakeObject(const std::string& className) {
    const ObjectKind* k = KindOf(className);
    // An unknown class name gives null, so callers must test the result before using it.
    return k ? k->Make() : nullptr;
}

}  // namespace dorn::printobjects
