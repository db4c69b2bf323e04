#include "app/attributes/modAttribute.h"

#include <fstream>
#include <stdexcept>
#include <unordered_set>

#include "app/attributes/csv_text.h"
#include "app/attributes/grid_fill.h"
#include "app/startup/attribute_table.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/text/cp932.h"
#include "common/ui/grid.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::modAttribute {
namespace {

std::string tableOf(std::string_view code) { return dao::bracketName("A_" + std::string(code)); }

struct FeatureHash {
    std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& k) const {
        return std::hash<std::uint64_t>()((std::uint64_t(std::uint32_t(k.first)) << 32) | std::uint32_t(k.second));
    }
};

}  // namespace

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
        db.Execute("INSERT INTO " + tableOf(code) + " ([Group], [DatID]) VALUES (?, ?)", params);
        return;
    }
    std::string marks = "?, ?";
    for (const auto& v : values) {
        marks += ", ?";
        params.emplace_back(v);
    }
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
        if (k >= names.size()) throw dao::Error(dao::err::ItemNotFound, "このコレクションには項目がありません。");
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
        for (std::size_t j = k; j-- > 0;)
            if (j < names.size() && k < names.size() && names[j] == names[k]) {
                joined[k] = joined[j] + "," + values[k];
                break;
            }
    }
}

void FillAttributeGrid(dao::Database& db, std::string_view layerIndexText, ui::Grid& grid) {
    const std::string indexText(layerIndexText);
    if (!vb::IsNumeric(indexText)) return;
    const double indexValue = vb::CDbl(indexText);
    if (indexValue > modGlobal::Layers.UBound()) return;
    try {
        if (indexValue < 0) vb::raise(vb::SubscriptOutOfRange);
        const std::int32_t index = vb::CLng(indexValue);
        const std::string code = modGlobal::Layers[std::size_t(index)].Code;
        const std::string table = tableOf(code);

        int fields = 0;
        std::vector<QString> names;
        {
            auto rs = db.OpenRecordset("SELECT * FROM " + table + " WHERE 1=0", dao::RecordsetType::ForwardOnly);
            fields = rs->FieldCount();
            for (int i = 0; i < fields; ++i) names.push_back(QString::fromStdString(rs->FieldName(i)));
        }
        grid.setRedraw(false);
        grid.setMaxCols(fields + 1);
        grid.setMaxRows(0);
        for (int i = 2; i < fields; ++i) grid.setText(i + 2, 0, names[std::size_t(i)]);
        for (int c = 1; c <= 3; ++c) grid.setColWidth(c, 0);

        const std::int64_t total =
            db.OpenRecordset("SELECT COUNT(*) FROM " + table, dao::RecordsetType::ForwardOnly)->Get(0).toInt();
        if (total == 0) {
            grid.setRedraw(true);
            return;
        }

        // The selected features of this layer, looked up once per record.
        std::unordered_set<std::pair<std::int32_t, std::int32_t>, FeatureHash> selected;
        const bool filter = modGlobal::SelectionFilterOn;
        if (filter)
            for (const auto& s : modGlobal::SelectionLayerList)
                if (s.Code == code) selected.insert({s.Group, s.DatID});

        auto rs = db.OpenRecordset("SELECT * FROM " + table + " ORDER BY [Group], [DatID]",
                                   dao::RecordsetType::ForwardOnly);
        const int groupField = rs->FieldIndex("Group");
        const int datIdField = rs->FieldIndex("DatID");
        const QString codeText = QString::fromStdString(code);
        const int lastCol = fields + 1;
        // Sized for every row at once; trimmed when the filter leaves some out.
        grid.setMaxRows(int(total));
        gridfill::CellMarks marks(4, fields - 2);
        if (!filter) marks.reserveRows(total);
        int r = 0;
        auto finish = [&] {
            grid.setMaxRows(r);
            if (r > 0) grid.setStaticText(ui::CellRange(4, 1, lastCol, r));
            marks.markLinks(grid);
        };
        try {
            for (; !rs->Eof(); rs->MoveNext()) {
                const auto group = std::int32_t(rs->Get(groupField).toInt());
                const auto datId = std::int32_t(rs->Get(datIdField).toInt());
                if (filter && !selected.count({group, datId})) continue;
                ++r;
                grid.setText(1, r, codeText);
                grid.setText(2, r, QString::number(group));
                grid.setText(3, r, QString::number(datId));
                for (int i = 2; i < fields; ++i) {
                    const std::string value = modFunc::NullToDefault(rs->Get(i)).toString();
                    const QString text = QString::fromStdString(value);
                    grid.setText(i + 2, r, text);
                    marks.note(i + 2, r, value.empty() || vb::IsNumeric(value), text);
                }
            }
        } catch (...) {
            finish();
            throw;
        }
        rs->Close();
        finish();

        if (r > 0) grid.setLocked(ui::CellRange(1, 1, lastCol, r), true);
        for (int c = 4; c <= lastCol; ++c) {
            if (marks.columnNumeric(c)) grid.setInteger(ui::CellRange(c, 1, c, r));
            if (grid.colWidth(c) < 12) grid.setColWidth(c, 12);
        }
        grid.setRedraw(true);
    } catch (const std::exception& e) {
        grid.setRedraw(true);
        modFunc::ShowErrorMessage(e);
    }
}

bool WriteGridCsv(const std::filesystem::path& path, ui::Grid& grid, std::string_view firstLine) {
    std::string text(firstLine);
    text += "\r\n";
    const int cols = grid.maxCols();
    std::vector<std::string> fields(std::size_t(std::max(cols, 0)));
    for (int r = 0; r <= grid.maxRows(); ++r) {
        for (int c = 1; c <= cols; ++c) fields[std::size_t(c - 1)] = grid.text(c, r).toStdString();
        text += csv::JoinLine(fields);
        text += "\r\n";
    }
    text::ConvertError err;
    auto bytes = text::utf8ToCp932(text, &err);
    if (!bytes)
        throw std::runtime_error("CSV ファイルに書けない文字があります（" + std::to_string(err.offset) + " バイト目）。");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("ファイル '" + path.string() + "' を作成できません。");
    out.write(bytes->data(), std::streamsize(bytes->size()));
    out.close();
    if (!out) throw std::runtime_error("ファイル '" + path.string() + "' に書き込めません。");
    return true;
}

}  // namespace dorn::modAttribute
