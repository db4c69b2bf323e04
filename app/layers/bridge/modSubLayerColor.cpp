/*
 * Builds a layer's thematic classes in the map control and sorts the layer's figures into them or
 * out again. PaintColor only defines how the classes look, from the stored class rows and the
 * layer's own entry. SetColor reads the conditions, tests attribute or linked rows against them
 * and sends the winning class number on through setFeatureClass. The two meet only in that number,
 * so the Index of a class row and of its conditions must agree. IsSubLayer in the layer entry
 * records that the figures are classified.
 */
#include "app/layers/bridge/modSubLayerColor.h"

#include <optional>
#include <vector>

#include "app/layers/bridge/modBridge.h"
#include "app/printobjects/imagesize/modImageSize.h"
#include "app/attributes/modLinkKeys.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/dates.h"
#include "common/vb/numbers.h"

namespace dorn::modSubLayerColor {
namespace {

namespace G = modGlobal;
using namespace dorn::mapcontrol;

// A class is a row's, so every figure of the row's id takes it.
void setFeatureClass(IKelvra4& map, const std::string& code, std::int32_t group, std::int32_t id, std::int32_t cls) {
    thread_local std::vector<std::int32_t> places;
    map.KvrGetDatPlaces(code, group, id, places);
    for (const std::int32_t p : places) map.KvrSetDatSubLayerAt(code, group, p, cls);
}

// PaintColor writes this number after the stored classes, so a stored class with Index 9999 would
// be overwritten by the catch-all.
constexpr std::int32_t kOther = 9999;
constexpr const char* kMessage = "ｻﾌﾞﾚｲﾔ設定を行っています。しばらくお待ちください...";

struct Stop {};  // ends PaintColor without a message

// Packs three columns with red in the low byte: 255, 128, 0 gives 255 + 128 * 256 = 33023. Each
// channel is cut to eight bits, so it cannot spill into the next. A null channel throws Stop.
COLORREF rgb(const dao::Recordset& rs, const char* r, const char* g, const char* b) {
    auto channel = [&](const char* name) {
        const auto v = rs.Get(name);
        if (v.IsNull()) throw Stop{};
        return static_cast<COLORREF>(v.toInt() & 255);
    };
    return channel(r) | channel(g) << 8 | channel(b) << 16;
}

std::int32_t required(const dao::Recordset& rs, const char* name) {
    const auto v = rs.Get(name);
    if (v.IsNull()) throw Stop{};
    return static_cast<std::int32_t>(v.toInt());
}

// Line styles are stored as positions in LineTypeCodes, counted from 0. The range check must come
// before the cast to size_t, which would turn a negative position into a huge index.
std::int32_t lineType(std::int32_t position) {
    if (position < 0 || position >= static_cast<std::int32_t>(G::LineTypeCodes.size())) throw Stop{};
    return G::LineTypeCodes[static_cast<std::size_t>(position)];
}

// The stored truth value negated as a 16-bit Not: true (-1) gives 0, false gives -1.
std::int32_t notFlag(const dao::Value& v) { return v.toBool() ? 0 : -1; }

// Fills only the outputs asked for, and leaves them untouched when the layer has no row. A null
// Type reads as 1, which sends SetColor to the linked table.
bool hasClassification(const std::string& code, std::string* title = nullptr, std::int32_t* type = nullptr) {
    auto rs = G::ProjDb->OpenRecordset("SELECT * FROM [T_サブレイヤ] WHERE [Code] = ?", dao::RecordsetType::Snapshot,
                                       {code});
    if (rs->Eof()) return false;
    if (title) *title = rs->Get("Title").toString();
    if (type) {
        const auto t = rs->Get("Type");
        *type = t.IsNull() ? 1 : static_cast<std::int32_t>(t.toInt());
    }
    return true;
}

// w and h are in and out: the caller keeps them from row to row, starting at 0, and they change
// only once GetBmpSize has returned. A null scale limit, or BMPUseScale off, passes 1.0.
void pushBitmap(IKelvra4& map, const std::string& code, std::int32_t n, const dao::Recordset& rs, std::int32_t& w,
                std::int32_t& h) {
    const auto path = rs.Get("BMPPath");
    const auto activePath = rs.Get("BMPAPath");
    const std::string image = path.IsNull() ? std::string() : G::BmpDir + path.toString();
    const std::string active = activePath.IsNull() ? std::string() : G::BmpDir + activePath.toString();
    try {
        // An unreadable bitmap keeps the size last read in this run.
        std::int32_t bw = 0, bh = 0;
        modImageSize::GetBmpSize(image, bw, bh);
        w = bw;
        h = bh;
    } catch (const std::exception&) {
    }
    const bool ownScale = rs.Get("BMPUseScale").toBool();
    auto scale = [&](const char* name) {
        const auto v = rs.Get(name);
        return v.IsNull() ? 1.0 : v.toDouble();
    };
    map.KvrSetSubLayImage(code, n, image, active, w, h, ownScale ? scale("BMPMinScale") : 1.0,
                          ownScale ? scale("BMPMaxScale") : 1.0);
    map.KvrDspSubLayImage(code, n, true);
    const auto pos = rs.Get("BMPPos");
    map.KvrSetSubLayImagePos(code, n, pos.IsNull() ? 4 : static_cast<std::int32_t>(pos.toInt()));
}

struct Condition {
    std::int32_t cls = 0;
    std::int32_t field = 0;
    std::int32_t op = 0;
    std::string data;
};

// The conditions of a layer in class order, then condition order.
std::vector<Condition> readConditions(const std::string& code) {
    std::vector<Condition> out;
    // firstClass needs the rows of one class side by side and the classes in order of precedence;
    // the ORDER BY supplies both.
    auto rs = G::ProjDb->OpenRecordset("SELECT * FROM [T_サブレイヤ条件] WHERE [Code] = ? ORDER BY [Index], [No]",
                                       dao::RecordsetType::ForwardOnly, {code});
    for (; !rs->Eof(); rs->MoveNext())
        out.push_back({static_cast<std::int32_t>(rs->Get("Index").toInt()),
                       static_cast<std::int32_t>(rs->Get("Field").toInt()),
                       static_cast<std::int32_t>(rs->Get("Condition").toInt()), rs->Get("Data").toString()});
    return out;
}

// The first class whose conditions all hold for the values (values[f] is field f), or
// nullopt. Without any condition the figure is in no class: 0.
std::optional<std::int32_t> firstClass(const std::vector<Condition>& conditions, const std::vector<std::string>& values,
                                       Feedback& feedback) {
    if (conditions.empty()) return 0;
    std::size_t j = 0;
    while (j < conditions.size()) {
        const std::int32_t cls = conditions[j].cls;
        bool matched = true;
        for (; j < conditions.size() && conditions[j].cls == cls; ++j) {
            // After a failure the loop runs on to the end of the class without testing, which puts
            // j at the next class. With rows of classes 1, 1, 2 and a failed first row, the second
            // is skipped and class 2 is tested next.
            if (!matched) continue;
            const auto& c = conditions[j];
            const bool inRange = c.field >= 0 && c.field < static_cast<std::int32_t>(values.size());
            matched = inRange && ConditionHolds(c.op, values[static_cast<std::size_t>(c.field)], c.data);
        }
        feedback.pump();
        if (matched) return cls;
    }
    return std::nullopt;
}

std::string cellText(const dao::Value& v, const char* nullText) { return v.IsNull() ? nullText : v.toString(); }

// Classifies by the layer's own attribute rows. False means the table could not be opened or is
// empty. An error later in the loop is caught in SetColor instead, and the figures assigned up to
// then keep their new class.
bool assignFromAttributes(IKelvra4& map, const std::string& code, const std::vector<Condition>& conditions,
                          Feedback& feedback) {
    std::unique_ptr<dao::Recordset> rs;
    try {
        rs = G::ProjDb->OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code) + " ORDER BY [Group], [DatID]",
                                      dao::RecordsetType::ForwardOnly);
        if (rs->Eof()) return false;
    } catch (const dao::Error&) {
        return false;
    }
    const int groupCol = rs->FieldIndex("Group");
    const int idCol = rs->FieldIndex("DatID");
    const int fields = rs->FieldCount();
    std::vector<std::string> values;
    for (; !rs->Eof(); rs->MoveNext()) {
        values.clear();
        // The key columns are left out wherever they stand, so conditions count the remaining
        // ones: Group, DatID, Name, Area makes Name field 0 and Area field 1. A null is tested as
        // "0".
        for (int f = 0; f < fields; ++f)
            if (f != groupCol && f != idCol) values.push_back(cellText(rs->Get(f), "0"));
        const auto g = static_cast<std::int32_t>(rs->Get(groupCol).toInt());
        const auto id = static_cast<std::int32_t>(rs->Get(idCol).toInt());
        setFeatureClass(map, code, g, id, firstClass(conditions, values, feedback).value_or(kOther));
    }
    return true;
}

// Classifies by the rows of the linked table. The figures first go into 9999, then each linked row
// that meets a class moves the figures its keys lead to. Where several such rows lead to one
// figure, the last one read decides. Without a link definition or a key index the figures stay in
// 9999.
void assignFromLink(IKelvra4& map, const std::string& code, const std::vector<Condition>& conditions,
                    Feedback& feedback) {
    // Every figure starts in the catch-all.
    try {
        auto rs = G::ProjDb->OpenRecordset("SELECT [Group], [DatID] FROM " + dao::bracketName("A_" + code),
                                           dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof(); rs->MoveNext())
            setFeatureClass(map, code, static_cast<std::int32_t>(rs->Get(0).toInt()),
                                  static_cast<std::int32_t>(rs->Get(1).toInt()), kOther);
    } catch (const dao::Error&) {
        return;
    }
    const std::int32_t li = modFunc::FindLinkDefinition(code);
    if (li <= 0) return;
    const LinkDefinition& link = G::LinkDefinitions[static_cast<std::size_t>(li)];
    modLinkKeys::LinkedFeatureIndex index;
    if (!index.Build(*G::ProjDb, link)) return;
    try {
        auto rs = G::ProjDb->OpenRecordset(dao::bracketName(link.Table), dao::RecordsetType::ForwardOnly);
        const int fields = rs->FieldCount();
        std::vector<std::string> testValues, keyValues;
        for (; !rs->Eof(); rs->MoveNext()) {
            testValues.clear();
            // Slot 0 is an empty filler, so column f stands at keyValues[f + 1] but at
            // testValues[f - 1]. For the third column, f = 2, that is 3 and 1.
            keyValues.assign(1, std::string());
            for (int f = 0; f < fields; ++f) {
                const auto v = rs->Get(f);
                // The editor offers the linked table's fields from its second column on (the
                // first is the row number), so condition field p is column p + 1.
                if (f > 0) testValues.push_back(cellText(v, "0"));
                keyValues.push_back(cellText(v, ""));
            }
            // Without a class the figures keep 9999 or what an earlier row gave them. An empty
            // condition list is kept away from firstClass, which would answer 0 and take the
            // figures out of the catch-all.
            const auto cls = conditions.empty() ? std::nullopt : firstClass(conditions, testValues, feedback);
            if (!cls) continue;
            if (const auto* features = index.Find(keyValues))
                for (const auto& f : *features) setFeatureClass(map, code, f.Group, f.DatID, *cls);
        }
    } catch (const dao::Error&) {
    }
}

}  // namespace

bool ConditionHolds(std::int32_t op, const std::string& value, const std::string& data) {
    if (op == 0) return modLinkKeys::MatchWildcard(data, value);
    if (op < 1 || op > 4) return true;
    int order = 0;
    // The value alone picks the kind of comparison: if it reads as a date, data must be a date
    // too, and numbers are not tried. The result is -1, 0 or 1; the numbers 150 and 200 give -1,
    // so operators 1 and 3 hold and 2 and 4 do not.
    if (const auto d = vb::parseDate(value)) {
        const auto other = vb::parseDate(data);
        if (!other) return false;
        order = d->serial < other->serial ? -1 : d->serial > other->serial ? 1 : 0;
    } else if (const auto n = vb::parseNumber(value)) {
        const auto other = vb::parseNumber(data);
        if (!other) return false;
        order = *n < *other ? -1 : *n > *other ? 1 : 0;
    } else {
        return false;
    }
    switch (op) {
    case 1: return order < 0;
    case 2: return order > 0;
    case 3: return order <= 0;
    default: return order >= 0;
    }
}

// Sub-layers are sent one by one, so a null in a required column or a database error leaves those
// already sent in place and skips the rest, the catch-all and the visibility refresh included. A
// layer without a classification still gets the refresh, provided some other layer has one.
void PaintColor(IKelvra4& map, std::int32_t i) {
    if (i < 1 || i > G::Layers.UBound()) return;
    const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
    if (e.Code.empty()) return;
    const std::string& code = e.Code;
    try {
        auto all = G::ProjDb->OpenRecordset("SELECT [Code] FROM [T_サブレイヤ]", dao::RecordsetType::ForwardOnly);
        if (all->Eof()) return;
        if (hasClassification(code)) {
            auto rs = G::ProjDb->OpenRecordset(
                "SELECT * FROM [T_サブレイヤ] INNER JOIN [T_サブレイヤ設定] ON [T_サブレイヤ].[Code] = "
                "[T_サブレイヤ設定].[Code] WHERE [T_サブレイヤ].[Code] = ? ORDER BY [T_サブレイヤ設定].[Index]",
                dao::RecordsetType::ForwardOnly, {code});
            std::int32_t bw = 0, bh = 0;
            for (; !rs->Eof(); rs->MoveNext()) {
                const std::int32_t n = required(*rs, "T_サブレイヤ設定.Index");
                const COLORREF colour = rgb(*rs, "ColorR", "ColorG", "ColorB");
                const std::string title = rs->Get("T_サブレイヤ.Title").toString();
                const std::int32_t style = required(*rs, "T_サブレイヤ設定.Style");
                switch (e.Type) {
                case LTypePoint:
                    map.KvrSetSubLayerEx(code, title, n, true, 0, 1, 0, style, colour, 0, 0);
                    if (style == 99) pushBitmap(map, code, n, *rs, bw, bh);
                    break;
                case LTypeLine:
                    map.KvrSetSubLayerEx(code, title, n, true, lineType(style),
                                         rs->HasField("Weight") ? required(*rs, "Weight") : 1, 0, 0, colour, 0, 0);
                    break;
                case LTypePolygon:
                    map.KvrSetSubLayerEx(code, title, n, true, required(*rs, "PgnStyle"), 1, style, 0, colour,
                                         notFlag(rs->Get("T_サブレイヤ設定.FillMode")),
                                         notFlag(rs->Get("T_サブレイヤ設定.PgnMode")));
                    map.KvrSetSubLayColor2(code, n, rgb(*rs, "PgnColorR", "PgnColorG", "PgnColorB"));
                    break;
                default:
                    break;
                }
            }
            const auto color = static_cast<COLORREF>(e.Color);
            switch (e.Type) {
            case LTypePoint:
                map.KvrSetSubLayerEx(code, "その他", kOther, true, 0, 1, 0, e.Style, color, 0, 0);
                break;
            case LTypeLine:
                map.KvrSetSubLayerEx(code, "その他", kOther, true, lineType(e.Style), e.Width, 0, 0, color, 0, 0);
                break;
            // The entry's flags go in as they are, -1 for true, while those of the class rows
            // above pass through notFlag.
            case LTypePolygon:
                map.KvrSetSubLayerEx(code, "その他", kOther, true, e.PgnStyle, 1, e.Style, 0, color,
                                     e.FillMode ? -1 : 0, e.PgnMode ? -1 : 0);
                map.KvrSetSubLayColor2(code, kOther, static_cast<COLORREF>(e.PgnColor));
                break;
            default:
                break;
            }
        }
    } catch (const Stop&) {
        return;
    } catch (const dao::Error&) {
        return;
    }
    modBridge::RefreshLayerVisibility(map, false);
}

// The flag falls last: if reading fails part way, it stays set although the rows already passed
// are in sub-layer 0. A layer without a classification only loses the flag.
void ClearColor(IKelvra4& map, std::int32_t i) {
    if (i < 1 || i > G::Layers.UBound()) return;
    LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
    if (e.Code.empty()) return;
    if (hasClassification(e.Code)) {
        auto rs = G::ProjDb->OpenRecordset("SELECT [Group], [DatID] FROM " + dao::bracketName("A_" + e.Code),
                                           dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof(); rs->MoveNext())
            setFeatureClass(map, e.Code, static_cast<std::int32_t>(rs->Get(0).toInt()),
                                  static_cast<std::int32_t>(rs->Get(1).toInt()), 0);
    }
    e.IsSubLayer = false;
}

void SetColor(IKelvra4& map, std::int32_t i, Feedback& feedback) {
    if (i < 1 || i > G::Layers.UBound()) return;
    // The code is copied and the entry is indexed afresh at the end, so no reference into Layers
    // is held while the feedback is pumped.
    const std::string code = G::Layers[static_cast<std::size_t>(i)].Code;
    if (code.empty()) return;
    std::string title;
    std::int32_t type = 0;
    std::vector<Condition> conditions;
    try {
        if (!hasClassification(code, &title, &type)) return;
        conditions = readConditions(code);
    } catch (const dao::Error&) {
        return;
    }
    // The wait window's message text, then its label set to the title, as it shows them.
    feedback.setMessage(kMessage);
    feedback.setMessage(title);
    feedback.pump(true);
    bool done = true;
    if (type == 0) {
        try {
            done = assignFromAttributes(map, code, conditions, feedback);
        } catch (const dao::Error&) {
            done = false;
        }
    } else {
        // The link branch reports nothing back, so done stays true: even when no link definition
        // is found, the layer is marked as classified and redrawn, with its figures in 9999.
        assignFromLink(map, code, conditions, feedback);
    }
    if (!done) return;
    G::Layers[static_cast<std::size_t>(i)].IsSubLayer = true;
    map.KvrReDraw();
}

void SetColor(IKelvra4& map, std::int32_t i) {
    Feedback none;
    SetColor(map, i, none);
}

}  // namespace dorn::modSubLayerColor
