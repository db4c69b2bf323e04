/*
 * Stores rows in a layer's attribute table, reads them back for a grid and turns a grid into CSV
 * text. Both ways of adding a row clean the values, have them fitted to the fields and then store
 * them, so the fitting sees the text that is written. Reading turns an index text into an entry of
 * modGlobal::Layers, marks or drops records by the selection and hands the rows on for display.
 * The CSV is built from the grid, not from the database. The code relies on [Group] and [DatID]
 * being the first two columns.
 */
#include "app/attributes/modAttribute.h"

#include <stdexcept>
#include <unordered_set>

#include "app/attributes/csv_text.h"
#include "app/startup/attribute_table.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::modAttribute {
namespace {

std::string tableOf(std::string_view code) { return dao::bracketName("A_" + std::string(code)); }

struct FeatureHash {
    std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& k) const {
        // Group fills the high 32 bits and DatID the low ones: (1, 2) becomes 0x100000002. The
        // casts to unsigned keep a negative DatID from spreading its sign over the group.
        return std::hash<std::uint64_t>()((std::uint64_t(std::uint32_t(k.first)) << 32) | std::uint32_t(k.second));
    }
};

}  // namespace

void appendCell(AttributeRows& rows, const dao::Value& value, std::string& scratch) {
    // Null shows as 0; text goes in without a copy.
    if (value.IsNull()) return rows.addCell("0");
    if (const auto* text = std::get_if<std::string>(&value.raw())) return rows.addCell(*text);
    // The caller owns scratch, so one buffer serves the non-text cells of a whole read.
    scratch = value.toString();
    rows.addCell(scratch);
}

void CleanAttributeValue(std::string& value) {
    // One pass does the steps in their order: no step can make what another removes.
    static constexpr std::string_view kDot = "・";
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\n' || c == '\r' || c == '\'' || c == '\0') continue;
        if (value.compare(i, kDot.size(), kDot) == 0) {
            out += '_';
            // The loop adds one more, so this skips exactly the bytes of the dot: "a・b'c" becomes
            // "a_bc".
            i += kDot.size() - 1;
            continue;
        }
        out += c;
    }
    value = std::move(out);
}

void InsertAttributeRow(dao::Database& db, std::string_view code, std::int32_t group, std::int32_t datId,
                        std::vector<std::string>& values) {
    for (auto& v : values) CleanAttributeValue(v);
    modFunc::FitAttributeFields(db, std::string(code), values);
    std::vector<dao::Value> params = {group, datId};
    if (values.empty()) {
        // The two keys are named because an INSERT without a column list needs a value for each
        // column.
        db.Execute("INSERT INTO " + tableOf(code) + " ([Group], [DatID]) VALUES (?, ?)", params);
        return;
    }
    std::string marks = "?, ?";
    for (const auto& v : values) {
        marks += ", ?";
        params.emplace_back(v);
    }
    // The values go in by position, so three of them make five marks and need a table of five
    // columns.
    db.Execute("INSERT INTO " + tableOf(code) + " VALUES (" + marks + ")", params);
}

void AddAttributeRowByName(dao::Database& db, std::string_view code, std::int32_t group, std::int32_t datId,
                           std::vector<std::string>& values, const std::vector<std::string>& names) {
    // What each column will hold, made to fit first.
    std::vector<std::string> joined;
    JoinValuesByName(values, names, joined);
    modFunc::FitAttributeFields(db, std::string(code), joined, &names);
    // No rows are read: the record set only carries the new one.
    auto rs = db.OpenRecordset("SELECT * FROM " + tableOf(code) + " WHERE 1=0", dao::RecordsetType::Dynaset);
    rs->AddNew();
    rs->Set(0, group);
    rs->Set(1, datId);
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Leaving before Update means the new record is not stored.
        if (k >= names.size()) throw dao::Error(dao::err::ItemNotFound, "このコレクションには項目がありません。");
        // A field named twice is set twice, and the later, longer text stays.
        rs->Set(rs->FieldIndex(names[k]), joined[k]);
    }
    rs->Update();
    rs->Close();
}

void JoinValuesByName(std::vector<std::string>& values, const std::vector<std::string>& names,
                      std::vector<std::string>& joined) {
    joined.resize(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        CleanAttributeValue(values[k]);
        joined[k] = values[k];
        // The nearest earlier entry of the same name already holds those before it, so one match
        // is enough. Names A, B, A with values 1, 2, 3 give "1", "2" and "1,3".
        for (std::size_t j = k; j-- > 0;)
            if (j < names.size() && k < names.size() && names[j] == names[k]) {
                joined[k] = joined[j] + "," + values[k];
                break;
            }
    }
}

std::optional<AttributeRows> ReadAttributeRows(dao::Database& db, std::string_view layerIndexText,
                                               const RowFilter& filter) {
    const std::string indexText(layerIndexText);
    if (!vb::IsNumeric(indexText)) return std::nullopt;
    const double indexValue = vb::CDbl(indexText);
    // Both limits are tested before the conversion, so CLng only meets values from 0 to the last
    // index. With a last index of 3, "2.6" reads layer 3, while "-0.4" raises instead of rounding
    // to 0.
    if (indexValue > modGlobal::Layers.UBound()) return std::nullopt;
    if (indexValue < 0) vb::raise(vb::SubscriptOutOfRange);
    const std::int32_t index = vb::CLng(indexValue);
    AttributeRows rows;
    rows.kind = AttributeRows::Kind::Attributes;
    rows.code = modGlobal::Layers[std::size_t(index)].Code;
    const std::string table = tableOf(rows.code);

    auto rs = db.OpenRecordset("SELECT * FROM " + table + " ORDER BY [Group], [DatID]", dao::RecordsetType::ForwardOnly);
    const int fields = rs->FieldCount();
    for (int i = 2; i < fields; ++i) rows.header.push_back(rs->FieldName(i));
    const int groupField = rs->FieldIndex("Group");
    const int datIdField = rs->FieldIndex("DatID");

    // The selected features of this layer, looked up once per record.
    std::unordered_set<std::pair<std::int32_t, std::int32_t>, FeatureHash> selected;
    if (filter.features)
        for (const auto& s : *filter.features)
            if (s.Code == rows.code) selected.insert({s.Group, s.DatID});
    std::string number;
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto group = std::int32_t(rs->Peek(groupField).toInt());
        const auto datId = std::int32_t(rs->Peek(datIdField).toInt());
        const bool held = !selected.empty() && selected.count({group, datId});
        // With selectedOnly and nothing selected in this layer, no record passes.
        if (filter.selectedOnly && !held) continue;
        rows.beginRow({group, datId, {}}, held);
        for (int i = 2; i < fields; ++i) appendCell(rows, rs->Peek(i), number);
    }
    rs->Close();
    return rows;
}

void FillAttributeGrid(dao::Database& db, std::string_view layerIndexText, ui::Grid& grid) {
    try {
        if (auto rows = ReadAttributeRows(db, layerIndexText, RowFilter::Current()))
            attributerows::ShowRows(*rows, grid);
    } catch (const std::exception& e) {
        // Drawing is turned on again before the error box, in case the failure came while it was
        // off.
        grid.setRedraw(true);
        modFunc::ShowErrorMessage(e);
    }
}

bool WriteGridCsv(const std::filesystem::path& path, ui::Grid& grid, std::string_view firstLine) {
    std::string text(firstLine);
    text += "\r\n";
    const int cols = grid.maxCols();
    // One slot per column, reused for each row; grid column 0 is left out.
    std::vector<std::string> fields(std::size_t(std::max(cols, 0)));
    for (int r = 0; r <= grid.maxRows(); ++r) {
        for (int c = 1; c <= cols; ++c) fields[std::size_t(c - 1)] = grid.text(c, r).toStdString();
        text += csv::JoinLine(fields);
        text += "\r\n";
    }
    attributerows::WriteCp932File(path, text);
    return true;
}

}  // namespace dorn::modAttribute
