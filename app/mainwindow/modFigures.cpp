/*
 * Deletes figures from the map together with their database rows. DeleteFigures expands the asked
 * figures into a list of places, asks for confirmation once, and takes each figure off the map at
 * its current place. When a figure is the last with its id, FigureRowDeleter first removes the
 * attribute, file and linked rows. Two records of past deletions steer this: PlacesAfterDeletion
 * corrects the places, and the deleter's gone_ set tells whether a shared linked row is still
 * needed.
 */
#include "app/mainwindow/modFigures.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QElapsedTimer>

#include "app/attributes/modLinkTable.h"
#include "app/attributes/modLinkKeys.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/strings.h"
#include "mapcontrol/view/control/figure_places.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modFigures {

namespace {

// The stored IsEdit text of a link definition.
bool linkEditable(const std::string& text) {
    // Case and outer blanks do not matter; -1 is the number Visual Basic gives True. Other texts,
    // the empty one included, mean not editable.
    const std::string t = vb::LCase(vb::Trim(text));
    return t == "1" || t == "-1" || t == "true";
}

}  // namespace

// What linkedRows works out for one layer: both tables are read through once, so that each later
// deletion needs only lookups by key.
struct FigureRowDeleter::LinkedRows {
    bool editable = false;
    std::string table, pkField;
    // (group, data id) -> the feature's joined keys; keys -> every feature that has them.
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> featureKey;
    std::unordered_map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>> sharing;
    // keys -> the primary key of the first linked row with them (Null: a row without key).
    std::unordered_map<std::string, dao::Value> row;
};

FigureRowDeleter::FigureRowDeleter(dao::Database& db) : db_(db) {}
FigureRowDeleter::~FigureRowDeleter() = default;

bool FigureRowDeleter::hasTable(const std::string& name) {
    // The answer is kept as long as the deleter lives, so a table created or dropped meanwhile
    // goes unnoticed.
    auto it = tables_.find(name);
    if (it == tables_.end()) it = tables_.emplace(name, db_.TableExists(name)).first;
    return it->second;
}

// Builds the layer's LinkedRows on the first request and answers from links_ afterwards. A null
// result is stored too, so a layer without a usable link is not read again for its next figure.
FigureRowDeleter::LinkedRows* FigureRowDeleter::linkedRows(const std::string& code) {
    auto it = links_.find(code);
    if (it != links_.end()) return it->second.get();
    std::unique_ptr<LinkedRows> out;
    const std::int32_t li = modFunc::FindLinkDefinition(code);
    if (li >= 1) try {
            const LinkDefinition& link = modGlobal::LinkDefinitions[static_cast<std::size_t>(li)];
            std::vector<std::string> attrExpr, linkExpr;
            for (auto& [a, l] : modLinkKeys::NormalizedKeyPairs(link)) {
                attrExpr.push_back(std::move(a));
                linkExpr.push_back(std::move(l));
            }
            // Without key pairs every joined key would be the same empty text and match every
            // figure to every row, so such a link counts as none.
            const std::string pk = attrExpr.empty() ? std::string() : modLinkTable::GetPrimaryKeyField(db_, link.Table);
            if (!pk.empty()) {
                auto rows = std::make_unique<LinkedRows>();
                rows->editable = linkEditable(link.IsEdit);
                rows->table = link.Table;
                rows->pkField = pk;
                // Joins the evaluated key parts into one text, or gives nothing when a part cannot
                // be evaluated. The mark after each part keeps the boundaries apart: AB with C and
                // A with BC would otherwise both read ABC.
                auto joined = [](const std::vector<std::string>& exprs, const std::vector<std::string>& values)
                    -> std::optional<std::string> {
                    std::string key;
                    for (const auto& e : exprs) {
                        auto v = modLinkKeys::EvaluateKeyExpression(e, values, modLinkKeys::KeyRule::Strict);
                        if (!v) return std::nullopt;
                        key += *v;
                        key += '\x1f';
                    }
                    return key;
                };
                auto a = db_.OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code),
                                           dao::RecordsetType::ForwardOnly);
                const int g = a->FieldIndex("Group"), d = a->FieldIndex("DatID");
                std::vector<std::string> values;
                for (; !a->Eof(); a->MoveNext()) {
                    // Slot 0 is a blank filler, so field values start at index 1. Group and DatID
                    // are left out and take up no position; the linked table below lists all its
                    // fields.
                    values.assign(1, std::string());
                    for (int f = 0; f < a->FieldCount(); ++f)
                        if (f != g && f != d) values.push_back(a->Get(f).IsNull() ? std::string() : a->Get(f).toString());
                    const auto key = joined(attrExpr, values);
                    if (!key) continue;
                    const std::pair<std::int32_t, std::int32_t> id{static_cast<std::int32_t>(a->Get(g).toInt()),
                                                                   static_cast<std::int32_t>(a->Get(d).toInt())};
                    rows->featureKey[id] = *key;
                    rows->sharing[*key].push_back(id);
                }
                auto l = db_.OpenRecordset("SELECT * FROM " + dao::bracketName(link.Table), dao::RecordsetType::ForwardOnly);
                const int k = l->FieldIndex(pk);
                for (; !l->Eof(); l->MoveNext()) {
                    values.assign(1, std::string());
                    for (int f = 0; f < l->FieldCount(); ++f) values.push_back(l->Get(f).toString());
                    const auto key = joined(linkExpr, values);
                    // A row whose keys cannot be worked out ends the search for every later one.
                    if (!key) break;
                    // try_emplace leaves an existing entry alone, so of several rows with equal
                    // keys the first one read counts.
                    rows->row.try_emplace(*key, l->Get(k));
                }
                out = std::move(rows);
            }
        } catch (const std::exception&) {
            // A failure while reading either table leaves the layer without a link: its figures
            // can still be deleted, and the linked table is not touched.
            out.reset();
        }
    return links_.emplace(code, std::move(out)).first->second.get();
}

// Returns the linked table's name whenever the figure has a linked row with a primary key, even if
// that row is kept; an empty text means there was none.
std::string FigureRowDeleter::deleteLinkedRow(const Figure& f) {
    LinkedRows* rows = linkedRows(f.code);
    if (!rows) return {};
    const auto key = rows->featureKey.find({f.group, f.id});
    if (key == rows->featureKey.end()) return {};
    const auto row = rows->row.find(key->second);
    if (row == rows->row.end() || row->second.IsNull()) return {};
    // A link that is not editable keeps its table as it is.
    if (!rows->editable) return rows->table;
    // Another figure still on the map that shares the row keeps it.
    for (const auto& [g, d] : rows->sharing[key->second])
        if (!(g == f.group && d == f.id) && !gone_.count({f.code, g, d})) return rows->table;
    db_.Execute("DELETE FROM " + dao::bracketName(rows->table) + " WHERE " + dao::bracketName(rows->pkField) + "=?",
                {row->second});
    // A later figure with the same keys then finds no row and does not delete again.
    rows->row.erase(row);
    return rows->table;
}

// Runs all deletions for one feature inside a savepoint; Release is reached only when every
// statement went through. The feature enters gone_ after that, so a failed attempt does not count
// as gone when others sharing its linked row are checked.
std::string FigureRowDeleter::DeleteRows(const Figure& f) {
    dao::Savepoint sp(db_);
    const std::string table = deleteLinkedRow(f);
    const std::string attr = "A_" + f.code;
    if (hasTable(attr))
        db_.Execute("DELETE FROM " + dao::bracketName(attr) + " WHERE [DatID]=? AND [Group]=?", {f.id, f.group});
    // These tables serve all layers, so the layer code is part of the condition; each is passed
    // over when the database lacks it.
    for (const char* files : {"T_画像", "T_APP呼出"})
        if (hasTable(files))
            db_.Execute("DELETE FROM " + dao::bracketName(files) + " WHERE [LCode]=? AND [ID]=? AND [Group]=?",
                        {f.code, f.id, f.group});
    sp.Release();
    gone_.insert({f.code, f.group, f.id});
    return table;
}

// Reads the map's active figures into one list. The arrays are sized from the count beforehand; no
// active figure or a refused read gives an empty list.
std::vector<Figure> ActiveFigures(mapcontrol::IKelvra4& map) {
    const std::int32_t n = map.KvrGetActDatCnt();
    if (n <= 0) return {};
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::string> codes(size);
    std::vector<std::int32_t> groups(size), ids(size), places(size);
    if (!map.KvrGetActDatAt(codes, groups, ids, places)) return {};
    std::vector<Figure> out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) out.push_back({std::move(codes[i]), groups[i], ids[i], places[i]});
    return out;
}

namespace {

// The places of the figures as they stood before the command, each turned into its place
// now by the figures of its group already deleted.
class PlacesAfterDeletion {
public:
    // -1 for a figure already deleted (listed twice).
    std::int32_t now(const Figure& f) const {
        const auto it = gone_.find({f.code, f.group});
        if (it == gone_.end()) return f.place;
        const auto& v = it->second;
        const auto before = std::lower_bound(v.begin(), v.end(), f.place);
        if (before != v.end() && *before == f.place) return -1;
        // Each deleted figure in front moves this one down by a place: with 2 and 5 deleted, place
        // 7 is now 5, while asking for 5 itself gives -1.
        return f.place - static_cast<std::int32_t>(before - v.begin());
    }
    // Takes the figure with its place from before the command, not its present one. The list stays
    // sorted, as the binary searches here and in now require.
    void deleted(const Figure& f) {
        auto& v = gone_[{f.code, f.group}];
        // The selection comes in group order: the new place goes last.
        if (v.empty() || v.back() < f.place)
            v.push_back(f.place);
        else
            v.insert(std::lower_bound(v.begin(), v.end(), f.place), f.place);
    }

private:
    std::map<std::pair<std::string, std::int32_t>, std::vector<std::int32_t>> gone_;
};


}  // namespace

DeletionResult DeleteFigures(mapcontrol::IKelvra4& map, dao::Database& db, std::span<const Figure> asked,
                             const DeletionHost& host, int progressInterval) {
    DeletionResult out;
    // Expanded before anything is deleted, because PlacesAfterDeletion counts from the places as
    // they stood at the start.
    const std::vector<Figure> figures = mapcontrol::EveryFigureByPlace(map, asked);
    PlacesAfterDeletion places;
    std::vector<std::int32_t> sameId;
    FigureRowDeleter rows(db);
    bool confirmed = false;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    // A progress redraw of a large map costs time of its own: it takes at most a tenth.
    qint64 wait = progressInterval;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        const std::int32_t li = modFunc::FindLayerIndexByCode(f.code);
        if (li < 1 || li > modGlobal::Layers.UBound()) continue;
        if (!modGlobal::Layers[static_cast<std::size_t>(li)].IsEdit) continue;
        // Asked only at the first figure on an editable layer: a list without one ends with no
        // question, and a refusal returns before anything has changed.
        if (!confirmed) {
            if (host.confirm && !host.confirm()) {
                out.cancelled = true;
                return out;
            }
            confirmed = true;
        }
        const std::int32_t at = places.now(f);
        // A place that no longer holds the figure's id (the map changed behind the list) is passed over.
        if (at < 0 || map.KvrGetDatInfo(f.code, f.group, at) != f.id) continue;
        // Counted while the figure is still on the map, so 1 means this one. A feature of three
        // figures keeps its rows through two deletions and loses them with the third.
        const bool lastOfId = map.KvrGetDatPlaces(f.code, f.group, f.id, sameId) <= 1;
        if (lastOfId) {
            // The database goes first: if it throws, this figure stays on the map and the loop
            // ends, while figures deleted earlier remain deleted.
            try {
                const std::string table = rows.DeleteRows(f);
                if (!table.empty()) out.lastLinkTable = table;
            } catch (const std::exception& e) {
                out.failed = true;
                if (host.failed) host.failed(e);
                return out;
            }
        }
        map.KvrDelDatAt(f.code, f.group, at);
        places.deleted(f);
        // The label goes by id, so it must wait until no figure of the feature is left.
        if (lastOfId) map.KvrDelDat(f.code + "_LABEL", f.group, f.id);
        out.deleted = true;
        if (i % 50 == 0 && sinceProgress.elapsed() >= wait) {
            QElapsedTimer cost;
            cost.start();
            if (host.progress) host.progress();
            // A redraw that took 200 ms puts the next one off by at least 1800 ms, which makes it
            // a tenth of the 2000.
            wait = std::max<qint64>(progressInterval, 9 * cost.elapsed());
            sinceProgress.restart();
        }
        // Runs of one layer are the rule: the last entry answers most figures.
        if ((out.layersTouched.empty() || out.layersTouched.back() != li) &&
            std::find(out.layersTouched.begin(), out.layersTouched.end(), li) == out.layersTouched.end())
            out.layersTouched.push_back(li);
    }
    return out;
}

}  // namespace dorn::modFigures
