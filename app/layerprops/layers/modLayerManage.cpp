/*
 * Carries out the layer dialogs' work on the project's layer table, the map control and the
 * project database. A new or copied layer passes its code and name checks first, then goes into
 * the control, then into the table as an entry whose settings are applied, and last come the sort
 * and the save. Renames and moves of vector layers touch just the names in the table, so they keep
 * a copy of it from before and put that back when the save fails. Refusals come back as text from
 * the renames and the move, and are shown on the spot by the add and the copy.
 */
#include "app/layerprops/layers/modLayerManage.h"

#include <type_traits>
#include <vector>

#include "app/layerprops/layers/layer_names.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/attribute_table.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "app/startup/project_events.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "app/startup/main_services.h"
#include "common/rings/polygon_rings.h"
#include "common/ui/messagebox.h"
#include "common/vb/strings.h"
#include "mapcontrol/view/control/feature_cursor.h"

namespace dorn::modLayerManage {

namespace G = modGlobal;

namespace {

// Positions count from 1 and are not checked here: callers loop up to UBound() or ask validLayer
// first.
LayerEntry& at(std::int32_t i) { return G::Layers[static_cast<std::size_t>(i)]; }
// The range is tested before at() is reached, so any number may be passed. An entry with an empty
// Code is an unused place in the table, not a layer.
bool validLayer(std::int32_t i) { return i >= 1 && i <= G::Layers.UBound() && !at(i).Code.empty(); }

// Whether a layer other than layerIndex has exactly this name.
bool nameTakenByOther(std::int32_t layerIndex, const std::string& name) {
    // Full names are compared, so R1 may exist in two groups at once: 道路.R1 does not clash with
    // 河川.R1. The layer itself is passed over, so that giving it its own name is no clash.
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i)
        if (i != layerIndex && !at(i).Code.empty() && at(i).Name == name) return true;
    return false;
}

// A polygon's copy: its rings written again by the ring writer, each point with its z.
void copyRings(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z) {
    // y and z must be at least as long as x. The arrays are emptied and filled again instead of
    // being overwritten by position, so the ring writer may hand back a different number of
    // points.
    std::vector<mapcontrol::Point3> pts(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) pts[i] = {x[i], y[i], z[i]};
    rings::RewriteRings(pts);
    x.clear(), y.clear(), z.clear();
    for (const auto& p : pts) x.push_back(p.x), y.push_back(p.y), z.push_back(p.z);
}

// The layer table saved after a change. When the save fails (the error is shown there) the
// project stays modified, so the change is not lost unseen.
bool saveChanged() {
    // The event goes out after the save and on both outcomes; the result tells the caller whether
    // to undo its change.
    const bool saved = modFunc::SaveLayerTable(G::ProjFilePath);
    emit Events().contentChanged();
    return saved;
}

using LayerTable = std::remove_cvref_t<decltype(G::Layers)>;

const char* const kNotSaved = "レイヤ情報を保存できなかったため、変更を元に戻しました。";

// A rename saved, or put back with the table as it was when the save fails.
std::string saveOrRestore(LayerTable before) {
    // The whole table is put back, so a group rename that touched many layers is undone in one
    // step. References into the table taken before this call must not be used after it.
    if (saveChanged()) return {};
    G::Layers = std::move(before);
    return kNotSaved;
}

// The characters the layer table's name column holds.
std::size_t nameColumnSize() {
    // This size stands when no project database is open, when the table cannot be read, or when
    // the column reports no size.
    std::size_t size = 255;
    try {
        if (G::ProjDb) {
            const auto def = G::ProjDb->GetTableDef("T_レイヤ");
            if (const int n = def.field("Name").Size; n > 0) size = static_cast<std::size_t>(n);
        }
    } catch (const std::exception&) {
        // No table yet: the size it is made with.
    }
    return size;
}

// The whole path counts, group parts and dots included, so a short name deep in the tree can still
// be refused.
bool nameFits(const std::string& fullName) { return vb::Len(fullName) <= nameColumnSize(); }

const char* const kLayerNameTooLong = "レイヤ名が長すぎます。";
const char* const kGroupNameTooLong = "階層名が長すぎます。";

// Whether the database has exactly this table, among the tables of the program's own.
bool hasTableExactly(dao::Database& db, const std::string& name) {
    // The comparison is case-sensitive: a table A_ab is not found when A_AB is asked for. System
    // tables are passed over by their attribute bit.
    for (const auto& def : db.TableDefs())
        if ((def.Attributes & dao::dbSystemObject) == 0 && def.Name == name) return true;
    return false;
}

}  // namespace

bool CodeInUse(const std::string& code) {
    for (const auto& e : G::Layers)
        if (e.Code == code) return true;
    return false;
}

std::string CodeInUseMessage(const std::string& code) {
    return std::string("レイヤコード「").append(code).append("」は既に使われているため、レイヤを作成できません。");
}

// A name left in an entry without a code does not count as taken, since such an entry is no layer.
// The result is the list that UniqueName checks new names against.
std::vector<std::string> LayerNames() {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(G::Layers.UBound()));
    for (const auto& e : G::Layers)
        if (!e.Code.empty() && !e.Name.empty()) names.push_back(e.Name);
    return names;
}

std::int32_t AppendNewLayerRecord(IKelvra4& map, const LayerEntry& record, const std::string& groupPrefix,
                                  const std::string& fileType) {
    // The entry is built from defaults and chosen fields of record; what else record holds is not
    // carried over.
    LayerEntry e;
    e.Code = record.Code;
    e.Draw = true;
    e.Style = record.Style;
    e.PgnStyle = record.PgnStyle;
    e.Type = record.Type;
    // This limit has to be set before the general default further down, which fills in a MaxScale
    // of 0 only: type 5 keeps 5000, the other types end with 500000.
    if (e.Type == 5) {
        e.FontName = "ＭＳ Ｐゴシック";
        e.FontSize = 10;
        e.FontStyle = 4;
        e.MaxScale = vb::Currency::fromDouble(5000);
    }
    e.Index = record.Index;
    e.PgnMode = false;
    e.MinScale = 1;
    if (e.MaxScale.toDouble() == 0) e.MaxScale = vb::Currency::fromDouble(500000);
    e.IsActive = true;
    e.IsEdit = true;
    e.HasAttrTable = record.HasAttrTable;
    // The names are gathered before the entry is appended, or it would clash with itself. With
    // 道路.R1 taken the result is 道路.R1[2], and with that taken too, 道路.R1[3].
    e.Name = layerNames::UniqueName(groupPrefix + record.Name, LayerNames());
    e.FileType = fileType;
    e.Color = record.Color;
    // The settings are applied by table position, so the entry must be in the table first. e is
    // moved from here and must not be read afterwards.
    const std::int32_t index = G::Layers.append(std::move(e));
    modBridge::ApplyLayerSettings(map, index, true);
    return index;
}

// The sort comes once, after the last index was sent, so that it works on the new values
// throughout. Entries without a code have no layer in the control to address.
void ResortLayers(IKelvra4& map) {
    for (const auto& e : G::Layers)
        if (!e.Code.empty()) map.KvrSetLayIndex(e.Code, e.Index);
    map.KvrSortLayer();
}

std::optional<std::int32_t> AddLayer(IKelvra4& map, const std::string& code, std::int16_t type,
                                     const std::string& groupPrefix, const std::string& leaf, std::int32_t color) {
    // The code is checked before the control gets a layer, so a clash leaves nothing behind.
    if (CodeInUse(code)) {
        ShowMessage(CodeInUseMessage(code), ui::OkOnly, G::MainTitle);
        return std::nullopt;
    }
    // The length is tested on the unique name, because the number in brackets adds to it: with
    // room for 255, a taken name of 253 characters grows to 256 by "[2]" and is refused.
    if (!nameFits(layerNames::UniqueName(groupPrefix + leaf, LayerNames()))) {
        ShowMessage(kLayerNameTooLong, ui::OkOnly, G::MainTitle);
        return std::nullopt;
    }
    // A group number is taken after the other checks, so a refused code or name does not use one
    // up.
    const auto group = G::TakeGroupNo();
    if (!group) {
        ShowMessage(G::kGroupNumbersUsedUp, ui::Exclamation, G::MainTitle);
        return std::nullopt;
    }
    LayerEntry record;
    record.Code = code;
    record.Name = leaf;
    record.Type = type;
    record.Index = 200;
    record.Color = color;
    // The control gets the layer before AppendNewLayerRecord applies the entry's settings to it.
    // The index given here must match record.Index, since ResortLayers sends the entry's value
    // again.
    map.KvrAddLayer(code, *group, type, 200);
    const std::int32_t index = AppendNewLayerRecord(map, record, groupPrefix, "ADD");
    ResortLayers(map);
    // Unlike a rename, an added layer is not taken back when the save fails: it is in the control
    // by now, and its index is returned either way.
    saveChanged();
    return index;
}

void AddRasterLayer(std::int32_t index, const std::string& name) {
    // The settings grow when index lies past their end and are not shortened otherwise; a raster
    // already at index gets its name, scales and switch overwritten.
    if (G::RasterSettings.UBound() < index) G::RasterSettings.resize(index);
    auto& r = G::RasterSettings[static_cast<std::size_t>(index)];
    r.MinScale = 1;
    r.MaxScale = vb::Currency::fromDouble(200000);
    r.Name = name;
    r.Show = -1;
    emit Events().contentChanged();
}

bool CopyAttributeRows(dao::Database& db, const std::string& sourceCode, const std::string& targetCode) {
    const std::string source = "A_" + sourceCode;
    const std::string target = "A_" + targetCode;
    // A missing source is answered before the target is looked at, so a layer without a table can
    // be copied even if the target name is taken.
    if (!hasTableExactly(db, source)) return false;
    if (db.TableExists(target))
        throw dao::Error(dao::err::TableExists, std::string("テーブル '").append(target).append("' は既に存在します。"));
    const auto def = db.GetTableDef(source);
    std::vector<std::string> names;
    // The first two fields are left out because CreateAttributeTable is given just the names that
    // follow them. For a source with five fields the names of fields 2, 3 and 4 are passed,
    // counted from 0.
    for (std::size_t k = 2; k < def.Fields.size(); ++k) names.push_back(def.Fields[k].Name);
    // Opened before the table is made, so that leaving by an exception before Release() undoes
    // both the new table and the rows copied so far.
    dao::Savepoint savepoint(db);
    if (!modFunc::CreateAttributeTable(db, targetCode, names))
        throw dao::Error(dao::err::Generic, std::string("テーブル '").append(target).append("' を作成できませんでした。"));
    // Both tables have the same columns in the same order, so the rows copy by position.
    db.Execute(std::string("INSERT INTO ").append(dao::bracketName(target)).append(" SELECT * FROM ")
                   .append(dao::bracketName(source)));
    savepoint.Release();
    return true;
}

std::optional<std::int32_t> CopyLayer(IKelvra4& map, dao::Database& db, std::int32_t sourceIndex,
                                      const std::string& code, const std::string& groupPrefix,
                                      const std::string& leaf) {
    if (!validLayer(sourceIndex)) return std::nullopt;
    if (CodeInUse(code)) {
        ShowMessage(CodeInUseMessage(code), ui::OkOnly, G::MainTitle);
        return std::nullopt;
    }
    if (!nameFits(layerNames::UniqueName(groupPrefix + leaf, LayerNames()))) {
        ShowMessage(kLayerNameTooLong, ui::OkOnly, G::MainTitle);
        return std::nullopt;
    }
    // A copy, not a reference: the append below may move the table's entries in memory while the
    // source's values are still needed.
    const LayerEntry source = at(sourceIndex);
    bool hasTable = false;
    try {
        // The database part comes first because it can fail: at this point neither the control nor
        // the layer table has been touched, so returning is enough.
        hasTable = CopyAttributeRows(db, source.Code, code);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return std::nullopt;
    }

    std::vector<double> x, y, z;
    const std::int32_t lastGroup = G::ProjMaxGroupNo;
    for (mapcontrol::FeatureCursor f(map, source.Code, 0, lastGroup); f.next();) {
        // The copy's group goes into the control with the group's first feature.
        if (f.index() == 0) map.KvrAddLayer(code, f.group(), source.Type, source.Index);
        // The figure at hand, by its place: an id may name several (the parts of one feature),
        // and the copy takes each of them under the id.
        if (!f.readFigure() || !f.readPoints(x, y, &z)) continue;
        // Rewriting may change the number of points, so it has to come before the arrays are
        // handed to the control. Figures of other kinds go over as read.
        if (f.type() == mapcontrol::LTypePolygon) copyRings(x, y, z);
        map.KvrAddDatEx(code, f.group(), f.id(), f.tag(), x, y, z);
    }

    // Starting from the source's entry keeps its colour, scales, font and other settings; the
    // lines below replace what must differ in the copy.
    LayerEntry copy = source;
    copy.Code = code;
    copy.Name = layerNames::UniqueName(groupPrefix + leaf, LayerNames());
    copy.FileType = "ADD";
    // Neither the class definitions nor the label texts are copied (the dialog says so):
    // a copy still claiming them would be drawn by classes it lacks, or not at all when
    // the source showed its labels only.
    copy.IsSubLayer = false;
    copy.AtrLabNo = 0;
    copy.IsLabelOnly = false;
    copy.HasAttrTable = hasTable;
    const std::int32_t index = G::Layers.append(std::move(copy));
    modBridge::ApplyLayerSettings(map, index, true);
    ResortLayers(map);
    saveChanged();
    return index;
}

std::string RenameLayer(std::int32_t layerIndex, const std::string& newLeaf) {
    if (newLeaf.empty() || !validLayer(layerIndex)) return {};
    LayerEntry& layer = at(layerIndex);
    // The group part is kept: 道路.国道.R1 with the new leaf R2 becomes 道路.国道.R2.
    const std::string full = layerNames::GroupPrefixOf(layer.Name) + newLeaf;
    if (nameTakenByOther(layerIndex, full)) return "変更するレイヤ名と同一のレイヤ名が存在します。";
    if (layer.Name == full) return {};
    // Tested after the unchanged name has been let through, so a long name that stays as it is
    // gives no refusal.
    if (!nameFits(full)) return kLayerNameTooLong;
    // Must be taken before the name is set, or there would be nothing to go back to.
    LayerTable before = G::Layers;
    layer.Name = full;
    return saveOrRestore(std::move(before));
}

std::string RenameGroup(const std::string& nodeKey, const std::string& newLeaf) {
    if (newLeaf.empty()) return {};
    // For the key of 道路.国道 and the new leaf 県道, parent is "道路.", oldPath 道路.国道 and newPath 道路.県道.
    const std::string parent = layerNames::ParentPrefixOfKey(nodeKey);
    const std::string oldPath = parent + layerNames::LeafOf(nodeKey);
    const std::string newPath = parent + newLeaf;
    // A group exists just through its layers' names, so renaming onto a path in use would merge
    // two groups without a way to part them again. A layer whose full name equals newPath counts
    // as well.
    for (const auto& e : G::Layers)
        if (!e.Code.empty() && layerNames::LiesUnder(e.Name, newPath)) return "変更する階層名と同一の階層名が存在します。";
    // The lengths are tested for the whole group before the first name changes: one layer that
    // would not fit refuses the rename for the rest too.
    for (const auto& e : G::Layers)
        if (!e.Code.empty() && layerNames::LiesUnder(e.Name, oldPath) &&
            !nameFits(layerNames::RewriteGroup(e.Name, oldPath, newPath)))
            return kGroupNameTooLong;
    LayerTable before = G::Layers;
    bool changed = false;
    for (auto& e : G::Layers) {
        if (e.Code.empty() || !layerNames::LiesUnder(e.Name, oldPath)) continue;
        e.Name = layerNames::RewriteGroup(e.Name, oldPath, newPath);
        changed = true;
    }
    // When no layer lay under the old path, nothing is saved and the answer is empty.
    return changed ? saveOrRestore(std::move(before)) : std::string();
}

std::string RenameRaster(const std::string& nodeKey, const std::string& newName) {
    if (newName.empty()) return {};
    const std::string oldName = layerNames::RasterNameOfKey(nodeKey);
    // Raster names are stored without the group but compared as tree paths, because a name may
    // hold ".": with a raster A.B stored, the new name A is refused, since A would be its group.
    const std::string head = std::string(layerNames::kRasterGroup) + ".";
    for (const auto& r : G::RasterSettings)
        if (layerNames::LiesUnder(head + r.Name, head + newName)) return "変更するラスタ名と同一の階層名が存在します。";
    bool changed = false;
    // Rasters are found by stored name, not position, so those sharing the old name are renamed
    // together.
    for (auto& r : G::RasterSettings)
        if (r.Name == oldName) {
            r.Name = newName;
            changed = true;
        }
    if (changed) saveChanged();
    return {};
}

std::string MoveLayer(std::int32_t layerIndex, const std::string& destinationGroup) {
    if (destinationGroup.empty() || !validLayer(layerIndex)) return {};
    LayerEntry& layer = at(layerIndex);
    // destinationGroup comes without a closing dot. Just the leaf is kept: 道路.国道.R1 moved to 河川
    // becomes 河川.R1. Moving a layer to the group it is in gives the same name and ends below
    // without a save.
    const std::string name = destinationGroup + "." + layerNames::LeafOf(layer.Name);
    if (nameTakenByOther(layerIndex, name)) return "変更する階層内に同一のレイヤ名が存在します。";
    if (layer.Name == name) return {};
    if (!nameFits(name)) return kGroupNameTooLong;
    LayerTable before = G::Layers;
    layer.Name = name;
    return saveOrRestore(std::move(before));
}

std::int32_t FindRaster(const std::string& name) {
    // The lowest position wins when several rasters share the name. Positions start at 1, which
    // leaves 0 free to mean none.
    for (std::int32_t r = 1; r <= G::RasterSettings.UBound(); ++r)
        if (G::RasterSettings[static_cast<std::size_t>(r)].Name == name) return r;
    return 0;
}

}  // namespace dorn::modLayerManage
