// Reading a stored layout: every column typed, Null defaults where a layout may lack them,
// positions, sizes and font sizes brought into the page's range.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/printobjects/objects/stored_row.h"
#include "app/printobjects/document/object_kinds.h"
#include "app/printobjects/document/print_layout.h"
#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::printobjects {
namespace G = modGlobal;
using dao::Recordset;
using dao::Value;

namespace {

using namespace stored;

// false: no page row.
bool ReadPage(dao::Database& db, std::int32_t no, LayoutRead& out, std::string& storedName) {
    auto page = Open(db, "T_印刷", no);
    if (page.rs->Eof()) return false;
    const Row rs = page.row();
    PrintLayout& s = out.Layout;
    // Both are fetched untyped because they decide first whether the row is a template; savePage
    // marks one by storing -1 in each.
    const Value x = rs.get("X"), y = rs.get("Y");
    out.IsTemplate = IsTemplateRow(x, y);
    // Handed out for templates too, since the object readers receive it, while Layout.Name is
    // filled only for a layout that is no template.
    storedName = Text(rs, "Name");
    if (!out.IsTemplate) {
        s.X = Double(rs, "X");
        s.Y = Double(rs, "Y");
        s.Zoom = vb::Currency::fromDouble(Double(rs, "Zoom"));
        s.Name = storedName;
    }
    // Margins as the margin box takes them.
    const auto margin = [&](const char* column) { return LongWithin(rs, column, 0, kMaxMarginMm); };
    s.MLeft = margin("MLeft");
    s.MRight = margin("MRight");
    s.MTop = margin("MTop");
    s.MBottom = margin("MBottom");
    s.MarginType = Boolean(rs, "MarginType");
    s.MarginShow = Boolean(rs, "MarginShow");
    // The assignment inside the condition records whether the column held a value. On Null the
    // flag is false, and TakeLayout then leaves the open layout's device as it is; paper size and
    // orientation work the same way.
    if ((out.HasDevice = !rs.get("Device").IsNull())) s.Device = rs.get("Device").toString();
    if ((out.HasPaperSize = !rs.get("PaperSize").IsNull())) s.PaperSize = Integer(rs, "PaperSize");
    if ((out.HasOrientation = !rs.get("Orientation").IsNull())) s.Orientation = Integer(rs, "Orientation");
    return true;
}

void ReadObjects(dao::Database& db, std::int32_t no, const std::string& storedName, LayoutRead& out) {
    struct Read {
        std::int32_t index;
        std::unique_ptr<PrintObject> object;
    };
    // Objects of one layout are spread over one table per kind, so they are gathered here with
    // their stored index before their common order can be restored.
    std::vector<Read> read;
    for (const ObjectKind& k : ObjectKinds()) {
        auto rows = Open(db, k.Table, no);
        for (; !rows.rs->Eof(); rows.rs->MoveNext()) {
            const Row row = rows.row();
            const std::int32_t index = Long(row, "Index");
            // A reader that returns null contributes no object; it can leave word of the refusal
            // in out.Refused through the place it is given.
            if (auto o = k.Read(row, {&db, no, index, &storedName, &out.Refused})) read.push_back({index, std::move(o)});
        }
    }
    // Gaps, 0 and shared indexes: every object kept, in stored order, at 1..n.
    std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.index < b.index; });
    // Stored indexes 0, 3, 3 and 7 end up at 1, 2, 3 and 4. The stable sort leaves the two at 3 in
    // the order they were read, which is the order of ObjectKinds and then of the rows.
    for (Read& r : read) out.Layout.Objects.append(std::move(r.object));
}

}  // namespace

// Returns nullopt only when the page row is missing. The page comes first because the objects need
// its stored name. The result is built apart from any open layout, so a read that throws leaves
// the open one untouched until TakeLayout is called.
std::optional<LayoutRead> LoadLayout(dao::Database& db, std::int32_t no) {
    LayoutRead out;
    std::string storedName;
    if (!ReadPage(db, no, out, storedName)) return std::nullopt;
    out.Layout.Visibility = ReadVisibility(db, no);
    ReadObjects(db, no, storedName, out);
    return out;
}

void TakeLayout(PrintLayout& open, LayoutRead&& read) {
    PrintLayout& s = read.Layout;
    // A template brings no position, zoom or name of its own, so the open layout keeps its values
    // for these four.
    if (!read.IsTemplate) {
        open.X = s.X;
        open.Y = s.Y;
        open.Zoom = s.Zoom;
        open.Name = std::move(s.Name);
    }
    open.MLeft = s.MLeft;
    open.MRight = s.MRight;
    open.MTop = s.MTop;
    open.MBottom = s.MBottom;
    open.MarginType = s.MarginType;
    open.MarginShow = s.MarginShow;
    if (read.HasDevice) open.Device = std::move(s.Device);
    if (read.HasPaperSize) open.PaperSize = s.PaperSize;
    if (read.HasOrientation) open.Orientation = s.Orientation;
    // The objects are replaced as a whole, not merged, and moved out, so the read result is spent
    // after this call.
    open.Objects = std::move(s.Objects);
    open.Visibility = std::move(s.Visibility);
}

}  // namespace dorn::printobjects
