#include "app/analysis/tally/modTally.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/mainwindow/measures/modMeasure.h"
#include "app/startup/feedback.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/rings/polygon_loops.h"
#include "mapcontrol/store/geometry/buffering.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/figure_places.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modTally {

namespace {
namespace G = modGlobal;

bool selectedLayer(const std::string& code) {
    for (const SelectedFeature& f : G::SelectionLayerList)
        if (f.Code == code) return true;
    return false;
}

std::string tableOf(const std::string& code) { return dao::bracketName("A_" + code); }

// Keys join their parts with a separator that UTF-8 text never holds.
void appendKey(std::string& key, const std::string& part) {
    key += part;
    key += '\xff';
}

void clearWorkLayers(mapcontrol::IKelvra4& map) {
    map.KvrDelLayDat(kSourceLayer);
    map.KvrDelLayDat(kOverlapLayer);
}

// The layer as the user knows it: its name, or its code when it has no entry.
std::string layerName(const std::string& code) {
    const std::int32_t li = modFunc::FindLayerIndexByCode(code);
    return li > 0 && !G::Layers[static_cast<std::size_t>(li)].Name.empty() ? G::Layers[static_cast<std::size_t>(li)].Name
                                                                           : code;
}

// Reads the grouping text of the target polygons met: when a quarter of a group's polygons
// are met, through one read of the group's rows; else through one prepared statement that
// reads the rows of each run of consecutive ids met. Rows these reads cannot tell apart go
// through a statement each. Each distinct text is kept once and named by its number, so that
// the sums are kept by number. What the project lacks is told as a TallyError.
class TargetRows {
public:
    TargetRows(dao::Database& db, const Target& target) : db_(db), layer_(layerName(target.code)) {
        dao::TableDef def;
        try {
            def = db.GetTableDef("A_" + target.code);
        } catch (const dao::Error&) {
            throw TallyError("集計対象のレイヤ「" + layer_ + "」に属性テーブル（A_" + target.code + "）がありません。");
        }
        if (target.fieldPos < 0 || target.fieldPos >= static_cast<std::int32_t>(def.Fields.size()))
            throw TallyError("集計対象のレイヤ「" + layer_ + "」の属性テーブルに、集計する属性項目（一覧の " +
                             std::to_string(target.fieldPos - 1) + " 番目）がありません。");
        fieldName_ = def.Fields[static_cast<std::size_t>(target.fieldPos)].Name;
        rawGroupSql_ = "SELECT \"DatID\", " + dao::quoteIdentifier(fieldName_) + " FROM " +
                       dao::quoteIdentifier("A_" + target.code) + " WHERE \"Group\" = ?";
        rawRunSql_ = rawGroupSql_ + " AND \"DatID\" BETWEEN ? AND ?";
        scanGroupSql_ = "SELECT \"DatID\", " + dao::quoteIdentifier(fieldName_) + " FROM " +
                        dao::quoteIdentifier("A_" + target.code) + " NOT INDEXED WHERE \"Group\" = ?";
        rowidSpanSql_ = "SELECT (SELECT min(rowid) FROM " + dao::quoteIdentifier("A_" + target.code) +
                        "), (SELECT max(rowid) FROM " + dao::quoteIdentifier("A_" + target.code) + ")";
        numericIds_ = numericAffinity("A_" + target.code, "DatID");
        const std::string field = dao::bracketName(fieldName_);
        sql_ = "SELECT " + field + " FROM " + tableOf(target.code) + " WHERE [Group]=? AND [DatID]=?";
        groupSql_ = "SELECT [DatID], " + field + " FROM " + tableOf(target.code) + " WHERE [Group]=?";
    }
    // The next lookups are of the polygons met, of the group's `count`.
    void expect(std::int32_t group, std::span<const std::int32_t> met, std::int32_t count) {
        try {
            readGroup(group, met, count);
        } catch (const dao::Error& e) {
            throw unreadable(group, std::nullopt, e);
        }
    }
    // The number of the polygon's text; nullopt when the polygon has no row.
    std::optional<std::uint32_t> text(std::int32_t group, std::int32_t datId) {
        try {
            return lookUp(group, datId);
        } catch (const dao::Error& e) {
            throw unreadable(group, datId, e);
        }
    }

    const std::string& textOf(std::uint32_t number) const { return texts_[number]; }

private:
    std::uint32_t number(std::string_view text) {
        const auto it = numbers_.find(text);
        if (it != numbers_.end()) return it->second;
        const auto n = static_cast<std::uint32_t>(texts_.size());
        texts_.emplace_back(text);
        numbers_.emplace(texts_.back(), n);
        return n;
    }
    TallyError unreadable(std::int32_t group, std::optional<std::int32_t> datId, const dao::Error& e) const {
        std::string where = "グループ " + std::to_string(group);
        if (datId) where += " ID " + std::to_string(*datId);
        return TallyError("集計対象のレイヤ「" + layer_ + "」の属性項目「" + fieldName_ + "」を読めません（" + where +
                          "）: " + e.Description());
    }
    void readGroup(std::int32_t group, std::span<const std::int32_t> met, std::int32_t count) {
        if ((read_ && readGroup_ == group && whole_) || refused_.count(group)) return;
        read_ = false;
        rows_.clear();
        asked_.clear();
        whole_ = met.size() * 4 >= static_cast<std::size_t>(std::max(count, 0));
        rows_.reserve(whole_ ? static_cast<std::size_t>(std::max(count, 0)) : met.size());
        // Equal to what the statement finds only while every data id is stored as a whole
        // number (a bound whole number then matches exactly those); an id of several rows
        // is left to the statement, which picks among them.
        auto take = [&](IdKind kind, std::int64_t v, auto&& text) {
            if (kind == IdKind::None) return true;
            if (kind == IdKind::Other) {
                rows_.clear();
                refused_.insert(group);
                return false;
            }
            if (v < INT32_MIN || v > INT32_MAX) return true;
            rows_.push_back({static_cast<std::int32_t>(v), number(text()), false});
            return true;
        };
        if (whole_) {
            // A group that is most of the table is read along the table: a walk of the index
            // looks up each row's record by its rowid, a seek whose misses grow with the table.
            Statement st = scans(count) ? prepare(scanGroupSql_) : Statement(nullptr, sqlite3_finalize);
            if (!st) st = prepare(rawGroupSql_);
            if (st) {
                sqlite3_bind_int(st.get(), 1, group);
                if (!takeRows(st.get(), take)) return;
            } else {
                auto rs = db_.OpenRecordset(groupSql_, dao::RecordsetType::ForwardOnly, {group});
                for (; !rs->Eof(); rs->MoveNext()) {
                    const dao::Value& id = rs->Peek(0);
                    const IdKind kind = id.IsNull() ? IdKind::None : id.isInteger() ? IdKind::Whole : IdKind::Other;
                    if (!take(kind, kind == IdKind::Whole ? id.toInt() : 0, [&] { return rs->Peek(1).toString(); }))
                        return;
                }
            }
        } else {
            // A step along the index costs a fraction of a seek. A range holds the rows that
            // equal its ids only when the ids are stored as numbers; else each id is its own.
            const Statement st = prepare(rawRunSql_);
            if (!st) return;
            asked_.assign(met.begin(), met.end());
            std::sort(asked_.begin(), asked_.end());
            asked_.erase(std::unique(asked_.begin(), asked_.end()), asked_.end());
            for (std::size_t b = 0, e = 0; b < asked_.size(); b = e) {
                for (e = b + 1; numericIds_ && e < asked_.size() && asked_[e] == asked_[e - 1] + 1;) ++e;
                sqlite3_bind_int(st.get(), 1, group);
                sqlite3_bind_int(st.get(), 2, asked_[b]);
                sqlite3_bind_int(st.get(), 3, asked_[e - 1]);
                if (!takeRows(st.get(), take)) return;
            }
        }
        // By id, in the order read within an id (the index and the table give them so); an id
        // of several rows keeps none of them.
        const auto byId = [](const Row& a, const Row& b) { return a.id < b.id; };
        if (!std::is_sorted(rows_.begin(), rows_.end(), byId)) std::stable_sort(rows_.begin(), rows_.end(), byId);
        std::size_t kept = 0;
        for (const Row& r : rows_) {
            if (kept > 0 && rows_[kept - 1].id == r.id) rows_[kept - 1].several = true;
            else rows_[kept++] = r;
        }
        rows_.resize(kept);
        read_ = true;
        readGroup_ = group;
    }
    // Whether a read of the whole group of count polygons goes along the table rather than its
    // index: when the table's rowids span few more rows than that. The rowids are read once.
    bool scans(std::int32_t count) {
        if (!rowidSpan_) {
            rowidSpan_ = INT64_MAX;
            if (const Statement st = prepare(rowidSpanSql_); st && sqlite3_step(st.get()) == SQLITE_ROW &&
                                                           sqlite3_column_type(st.get(), 0) == SQLITE_INTEGER &&
                                                           sqlite3_column_type(st.get(), 1) == SQLITE_INTEGER) {
                const std::int64_t lo = sqlite3_column_int64(st.get(), 0), hi = sqlite3_column_int64(st.get(), 1);
                if (lo <= hi && hi - lo < INT64_MAX / 2) rowidSpan_ = hi - lo + 1;
            }
        }
        return *rowidSpan_ <= std::int64_t{std::max(count, 0)} * 4 / 3;
    }
    // Whether the column compares as a number (its declared type gives it integer, real or
    // numeric affinity); false when SQLite cannot tell.
    bool numericAffinity(const std::string& table, const char* column) {
        const char* decl = nullptr;
        if (sqlite3_table_column_metadata(db_.handle(), nullptr, table.c_str(), column, &decl, nullptr, nullptr,
                                          nullptr, nullptr) != SQLITE_OK)
            return false;
        std::string t = decl ? decl : "";
        for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto has = [&](const char* w) { return t.find(w) != std::string::npos; };
        if (has("INT")) return true;
        return !(has("CHAR") || has("CLOB") || has("TEXT") || has("BLOB") || t.empty());
    }
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    // Rows straight through SQLite: a recordset's walk costs several times as much a row.
    // Null when SQLite cannot prepare the statement (a table it reaches only through the
    // recordset's own rules).
    Statement prepare(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
        }
        return Statement(st, sqlite3_finalize);
    }
    // Each row's id and the text of its value, as the recordset reads them, straight from
    // the statement; whether every row was taken. The statement is left ready to run again.
    template <class Take>
    bool takeRows(sqlite3_stmt* st, Take&& take) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int type = sqlite3_column_type(st, 0);
            const IdKind kind = type == SQLITE_NULL ? IdKind::None : type == SQLITE_INTEGER ? IdKind::Whole : IdKind::Other;
            const auto text = [this, st]() -> std::string_view {
                if (sqlite3_column_type(st, 1) != SQLITE_TEXT)
                    return other_ = dao::ValueOf(sqlite3_column_value(st, 1)).toString();
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                return std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
            };
            if (!take(kind, kind == IdKind::Whole ? sqlite3_column_int64(st, 0) : 0, text)) {
                sqlite3_reset(st);
                return false;
            }
        }
        if (rc != SQLITE_DONE) throw dao::Error(dao::err::Generic, sqlite3_errmsg(db_.handle()));
        sqlite3_reset(st);
        return true;
    }
    std::optional<std::uint32_t> lookUp(std::int32_t group, std::int32_t datId) {
        if (read_ && readGroup_ == group) {
            // The overlay meets the targets in the order of the group, mostly: the row after
            // the last one found is tried before a search.
            auto it = rows_.begin() + static_cast<std::ptrdiff_t>(std::min(next_, rows_.size()));
            if (it == rows_.end() || it->id != datId)
                it = std::lower_bound(rows_.begin(), rows_.end(), datId,
                                      [](const Row& r, std::int32_t id) { return r.id < id; });
            next_ = static_cast<std::size_t>(it - rows_.begin()) + 1;
            if (it == rows_.end() || it->id != datId) {
                if (whole_ || std::binary_search(asked_.begin(), asked_.end(), datId)) return std::nullopt;
            } else if (!it->several) {
                return static_cast<std::uint32_t>(it->text);
            }
        }
        auto rs = db_.OpenRecordset(sql_, dao::RecordsetType::Snapshot, {group, datId});
        if (rs->Eof()) return std::nullopt;
        return number(rs->Get(0).toString());
    }

    dao::Database& db_;
    std::string layer_, fieldName_;
    std::string sql_, groupSql_, rawGroupSql_, rawRunSql_, scanGroupSql_, rowidSpanSql_;
    std::optional<std::int64_t> rowidSpan_;  // max - min + 1 of the table's rowids, INT64_MAX unknown
    bool numericIds_ = false;
    bool read_ = false;
    std::int32_t readGroup_ = 0;
    std::unordered_set<std::int32_t> refused_;  // groups whose ids are not all whole numbers
    // The rows read of the group, by id: the whole group's, or those of the ids asked.
    struct Row {
        std::int32_t id;
        std::uint32_t text : 31;
        std::uint32_t several : 1;  // the id has several rows: its statement picks
    };
    enum class IdKind { None, Whole, Other };  // Null, a whole number, anything else
    bool whole_ = false;
    std::vector<Row> rows_;
    std::size_t next_ = 0;  // the row after the last one looked up
    std::vector<std::int32_t> asked_;  // sorted
    std::deque<std::string> texts_;  // by number; a deque keeps the map's keys in place
    std::unordered_map<std::string_view, std::uint32_t> numbers_;
    std::string other_;  // the text of a value that is not stored as text
};

// Notes each figure of the run that crossed itself, once, as the overlay reports them.
class CrossingCheck {
public:
    explicit CrossingCheck(geos::SelfCrossings& out) : out_(out) {}
    void add(const std::string& code, std::int32_t group, std::int32_t id) {
        if (seen_.insert(code + '\xff' + std::to_string(group) + '\xff' + std::to_string(id)).second)
            out_.add(code, group, id);
    }

private:
    geos::SelfCrossings& out_;
    std::unordered_set<std::string> seen_;
};

// Copies every polygon figure of the source's id (the parts of one feature: the source is
// its row) into the source layer, each under an id of its own; gives those ids.
std::vector<std::int32_t> copySource(mapcontrol::IKelvra4& map, const Source& s, std::vector<std::int32_t>& places,
                                     std::vector<double>& x, std::vector<double>& y, std::vector<double>& z) {
    std::vector<std::int32_t> made;
    map.KvrGetDatPlaces(s.code, s.group, s.datId, places);
    for (const std::int32_t p : places) {
        std::int32_t type = 0, tag = 0, count = 0, active = 0;
        if (!map.KvrGetDatInfoAt(s.code, s.group, p, type, tag, count, active) || type != mapcontrol::LTypePolygon)
            continue;
        if (!mapcontrol::ReadFigure(map, s.code, s.group, p, x, y, &z) || x.empty()) continue;
        const std::int32_t id = map.KvrGetFreeDatID(kSourceLayer, 0, 0);
        if (id > 0 && map.KvrAddDatEx(kSourceLayer, 0, id, tag, x, y, z)) made.push_back(id);
    }
    return made;
}

// The areas of the overlaps one group pass made, as GetFeatureArea measures each: the pass
// puts overlap k, an id of its own, at place k of the overlap group, so each is read at its
// place into buffers kept from one overlap to the next, and measured as a feature of that one
// figure. Where the group is not so (its ids elsewhere or twice), each id is measured as
// GetFeatureArea finds it.
class OverlapAreas {
public:
    void of(mapcontrol::IKelvra4& map, std::span<const std::int32_t> ids) {
        placed_ = map.KvrGetLayDatCnt(kOverlapLayer, 0) == static_cast<std::int32_t>(ids.size());
        for (std::size_t k = 0; placed_ && k < ids.size(); ++k)
            placed_ = map.KvrGetDatInfo(kOverlapLayer, 0, static_cast<std::int32_t>(k)) == ids[k];
        // The pass numbers its overlaps upwards, which tells them apart without a sort.
        if (placed_ && std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) != ids.end()) {
            sorted_.assign(ids.begin(), ids.end());
            std::sort(sorted_.begin(), sorted_.end());
            placed_ = std::adjacent_find(sorted_.begin(), sorted_.end()) == sorted_.end();
        }
    }
    double area(mapcontrol::IKelvra4& map, std::size_t k, std::int32_t id) {
        if (!placed_) return modMeasure::GetFeatureArea(map, kOverlapLayer, 0, id);
        if (!mapcontrol::ReadFigure(map, kOverlapLayer, 0, static_cast<std::int32_t>(k), x_, y_)) return 0;
        if (G::ProjCoordType == 0) modMeasure::ConvertToNearestPlaneZone(x_, y_);
        return rings::PolygonArea(x_, y_);
    }

private:
    bool placed_ = false;
    std::vector<std::int32_t> sorted_;
    std::vector<double> x_, y_;
};

// Adds the overlaps of the sources with every group of the target, in the order of the
// sources, each by group and then pair; throws on failure. One group pass takes all the
// sources at once, so that the control finds each one's partners through one index of the
// group instead of a look at every figure per source.
void tallySources(mapcontrol::IKelvra4& map, TargetRows& rows, const Target& target,
                  const std::vector<Source>& sources, bool bySource, AreaRows& out, CrossingCheck& crossing,
                  Feedback& feedback) {
    // Each source's sums by the number of the attribute text, in the order the texts were
    // first met: the rows it makes, added up as the rows would add them.
    struct Met {
        std::vector<std::pair<std::uint32_t, double>> sums;
        std::vector<std::size_t> at;  // by text number: its place in sums, or npos
        void add(std::uint32_t text, double area) {
            if (text >= at.size()) at.resize(text + 1, std::string::npos);
            if (at[text] == std::string::npos) {
                at[text] = sums.size();
                sums.emplace_back(text, area);
            } else {
                sums[at[text]].second += area;
            }
        }
    };
    std::vector<Met> met(sources.size());
    std::vector<std::int32_t> ids, targets, overlaps, crossed, places;
    std::vector<double> x, y, z;
    std::unordered_map<std::int32_t, std::size_t> sourceOf;  // copy in the source layer -> source
    OverlapAreas areas;
    std::vector<double> measured;  // by overlap
    feedback.setRange(0, G::ProjMaxGroupNo + 1);
    for (std::int32_t g = 0; g <= G::ProjMaxGroupNo; ++g) {
        const std::int32_t count = map.KvrGetLayDatCnt(target.code, g);
        if (count < 1) continue;
        map.KvrDelLayDat(kOverlapLayer);
        map.KvrAddLayer(kOverlapLayer, 0, mapcontrol::LTypePolygon, 0);
        map.KvrDelLayDat(kSourceLayer);
        map.KvrAddLayer(kSourceLayer, 0, mapcontrol::LTypePolygon, 0);
        sourceOf.clear();
        for (std::size_t k = 0; k < sources.size(); ++k)
            for (const std::int32_t id : copySource(map, sources[k], places, x, y, z)) sourceOf[id] = k;
        std::int32_t n = 0;
        try {
            if (!sourceOf.empty())
                n = map.KvrPolygonBufferingEx(0, kSourceLayer, 0, target.code, g, kOverlapLayer, 0, ids, targets,
                                              overlaps, crossed);
        } catch (const mapcontrol::OverlayUnread& e) {
            // A pair of figures whose overlap could not be made: a row left out would read as
            // no overlap.
            const auto at = sourceOf.find(e.idA);
            const Source* s = at == sourceOf.end() ? nullptr : &sources[at->second];
            auto figure = [](const std::string& code, std::int32_t group, std::int32_t id) {
                return "レイヤ「" + layerName(code) + "」 グループ " + std::to_string(group) + " ID " +
                       std::to_string(id);
            };
            std::string text = "図形の重なりを求められませんでした（";
            if (s) text += figure(s->code, s->group, s->datId) + " と ";
            text += figure(target.code, g, e.idB) + "）。";
            if (e.pairs > 1) text += "ほかに " + std::to_string(e.pairs - 1) + " 組あります。";
            throw TallyError(text);
        }
        measured.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
        if (n > 0) {
            // The rows are read from the database while the overlaps are measured on the map:
            // neither touches what the other does.
            auto reading = std::async(std::launch::async, [&] {
                rows.expect(g, std::span<const std::int32_t>(targets).first(static_cast<std::size_t>(n)), count);
            });
            areas.of(map, std::span<const std::int32_t>(overlaps).first(static_cast<std::size_t>(n)));
            for (std::size_t i = 0; i < measured.size(); ++i)
                if (sourceOf.count(ids[i])) measured[i] = areas.area(map, i, overlaps[i]);
            reading.get();
        }
        for (std::int32_t i = 0; i < n; ++i) {
            const auto at = sourceOf.find(ids[static_cast<std::size_t>(i)]);
            if (at == sourceOf.end()) continue;
            const Source& s = sources[at->second];
            const std::int32_t c = crossed[static_cast<std::size_t>(i)];
            if (c & 1) crossing.add(s.code, s.group, s.datId);
            if (c & 2) crossing.add(target.code, g, targets[static_cast<std::size_t>(i)]);
            const auto v = rows.text(g, targets[static_cast<std::size_t>(i)]);
            if (!v) continue;
            met[at->second].add(*v, measured[static_cast<std::size_t>(i)]);
        }
        map.KvrDelLayDat(kSourceLayer);
        map.KvrDelLayDat(kOverlapLayer);
        feedback.setProgress(g + 1);
        feedback.pump();
    }
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const Source& s = sources[k];
        std::string prefix;
        if (bySource) {
            appendKey(prefix, std::to_string(s.group));
            appendKey(prefix, std::to_string(s.datId));
        }
        for (const auto& [text, area] : met[k].sums) {
            AreaRow row;
            row.group = s.group;
            row.datId = s.datId;
            row.values = s.values;
            row.area = area;
            row.attr = rows.textOf(text);
            std::string key = prefix;
            appendKey(key, row.attr);
            out.add(std::move(key), row);
        }
    }
}

TallyResult failed(mapcontrol::IKelvra4& map) {
    TallyResult r;
    r.error = std::current_exception();
    try {
        clearWorkLayers(map);
    } catch (...) {
    }
    return r;
}

}  // namespace

std::vector<LayerChoice> TargetLayers(bool bufferRules, const std::string& listLayerCode) {
    std::vector<LayerChoice> out;
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& l = G::Layers[static_cast<std::size_t>(i)];
        if (l.Code.empty() || !l.HasAttrTable) continue;
        if (G::SelectionFilterOn && !selectedLayer(l.Code)) continue;
        if (bufferRules && (l.Type != mapcontrol::LTypePolygon || !l.IsEdit || l.Code == listLayerCode)) continue;
        out.push_back({i, l.Name});
    }
    return out;
}

std::optional<std::vector<std::string>> AttributeFields(dao::Database& db, const std::string& code) {
    try {
        const dao::TableDef def = db.GetTableDef("A_" + code);
        std::vector<std::string> names;
        for (std::size_t i = 2; i < def.Fields.size(); ++i) names.push_back(def.Fields[i].Name);
        return names;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

RestoredChoice RestoreChoice(const std::vector<LayerChoice>& layers, const std::string& code, std::int32_t fieldPos) {
    RestoredChoice c;
    if (code.empty()) return c;
    for (std::size_t k = 0; k < layers.size(); ++k)
        if (G::Layers[static_cast<std::size_t>(layers[k].index)].Code == code) c.layer = static_cast<int>(k);
    if (c.layer >= 0 && fieldPos >= 2) c.field = fieldPos - 2;
    return c;
}

void AreaRows::add(std::string key, const AreaRow& row) {
    auto [it, fresh] = index_.try_emplace(std::move(key), rows_.size());
    if (fresh) rows_.push_back(row);
    else rows_[it->second].area += row.area;
}

void AreaRows::clear() {
    rows_.clear();
    index_.clear();
}

TallyResult OverlayTally(mapcontrol::IKelvra4& map, dao::Database& db, const Target& target, const Source& source,
                         Feedback& feedback) {
    try {
        TargetRows rows(db, target);
        AreaRows out;
        TallyResult r;
        CrossingCheck crossing(r.crossings);
        tallySources(map, rows, target, {source}, false, out, crossing, feedback);
        r.rows = out.rows();
        return r;
    } catch (...) {
        return failed(map);
    }
}

TallyResult BufferTally(mapcontrol::IKelvra4& map, dao::Database& db, const Target& target,
                        const std::vector<Source>& sources, bool keepId, Feedback& feedback) {
    try {
        TargetRows rows(db, target);
        AreaRows out;
        TallyResult r;
        CrossingCheck crossing(r.crossings);
        tallySources(map, rows, target, sources, true, out, crossing, feedback);
        if (keepId) {
            r.rows = out.rows();
            return r;
        }
        AreaRows merged;
        for (const AreaRow& row : out.rows()) {
            std::string key;
            for (const std::string& v : row.values) appendKey(key, v);
            appendKey(key, row.attr);
            merged.add(std::move(key), row);
        }
        r.rows = merged.rows();
        return r;
    } catch (...) {
        return failed(map);
    }
}

std::string CrossingNote(const TallyResult& r) {
    return r.crossings.count ? r.crossings.Note(layerName(r.crossings.code)) : std::string();
}

std::string FailureText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const TallyError& e) {
        return e.what();
    } catch (const dao::Error& e) {
        return "集計できませんでした: " + e.Description();
    } catch (const std::exception& e) {
        return std::string("集計できませんでした: ") + e.what();
    } catch (...) {
        return "集計できませんでした。";
    }
    return {};
}

std::string AreaText(double area) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, area);
    return std::string(buf, res.ptr);
}

}  // namespace dorn::modTally
