// The attribute sheet of one feature of a 10^5-row attribute table linked to a 10^4-row
// table: filling the sheet (attribute row, linked row by key, application menu, grids), and
// writing the row back as the edit toggle does.

#include <QApplication>
#include <filesystem>
#include <memory>

#include "bench/support/scratch_database.h"
#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "common/ui/grid.h"

namespace {

using namespace dorn;
namespace G = modGlobal;

// Sets up a project in which an attribute row leads to a linked row by key, then times the sheet
// for one fixed feature in both directions, showing it and saving it. Both benchmarks use the same
// static project, built before their timed loops, and the same global form object. Saving needs
// the sheet shown first, because it edits a cell of the form's grid and writes from there.
constexpr int kRows = 100000;
constexpr int kLinked = 10000;
constexpr int kFields = 10;

struct Project : bench::ScratchDatabase {
    Project() : ScratchDatabase("dorn_sheet_bench") {
        for (const char* t : {"T_画像", "T_APP呼出"})
            db->Execute(std::string("CREATE TABLE [") + t +
                        "] ([LCode] VARCHAR(255), [Group] INTEGER, [ID] INTEGER, [Index] INTEGER, [Title] VARCHAR(255), "
                        "[FileName] VARCHAR(255), [Key] VARCHAR(255))");
        std::string a = "CREATE TABLE [A_B1] ([Group] INTEGER, [DatID] INTEGER";
        for (int f = 1; f <= kFields; ++f) a += ", [属性" + std::to_string(f) + "] VARCHAR(255)";
        db->Execute(a + ")");
        db->Execute("CREATE INDEX [A_B1$Key] ON [A_B1] ([Group], [DatID])");
        db->Execute("CREATE TABLE [L_B1] ([コード] VARCHAR(20) PRIMARY KEY, [名前] VARCHAR(255), [戸数] INTEGER)");
        std::string marks = "?, ?";
        for (int f = 1; f <= kFields; ++f) marks += ", ?";
        std::vector<dao::Value> v(kFields + 2);
        for (int r = 0; r < kRows; ++r) {
            v[0] = r / 1000;
            v[1] = r;
            // The link key repeats every 10,000 rows, so ten attribute rows share each linked row:
            // r = 5, 10005, 20005 and so on carry K5.
            v[2] = "K" + std::to_string(r % kLinked);
            for (int f = 2; f <= kFields; ++f) v[std::size_t(f) + 1] = "値" + std::to_string(r) + "-" + std::to_string(f);
            db->Execute("INSERT INTO [A_B1] VALUES (" + marks + ")", v);
        }
        for (int r = 0; r < kLinked; ++r)
            db->Execute("INSERT INTO [L_B1] VALUES (?, ?, ?)", {"K" + std::to_string(r), "台帳" + std::to_string(r), r});
        LayerEntry e;
        e.Code = "B1";
        e.Name = "建物";
        e.Type = 1;
        G::Layers.append(e);
        LinkDefinition d;
        d.Code = "B1";
        d.Name = "台帳";
        d.Table = "L_B1";
        d.IsEdit = "True";
        for (const char* c : {"コード", "名前", "戸数"}) d.CategoryName.append(c);
        // The key is the first field after Group and DatID on the attribute side and the first
        // column on the linked side, hence 1 in both lists.
        d.AtrKey.append("1");
        d.LnkKey.append("1");
        G::LinkDefinitions.append(d);
    }
};

Project& project() {
    static Project p;
    return p;
}

// The last feature, whose linked row is the last of the linked table.
constexpr std::int32_t kId = kRows - 1;
// Must agree with the group Project stores, r / 1000: row 99999 is in group 99, and 100000 / 1000
// - 1 is 99.
constexpr std::int32_t kGroup = kRows / 1000 - 1;

void BM_SheetFill(benchmark::State& state) {
    project();
    for (auto _ : state) {
        if (!dorn::ShowFeatureSheet("B1", kId, kGroup)) state.SkipWithError("not shown");
    }
    const auto& s = *forms::frmSheet;
    // Checks that the last fill really reached the linked table. For feature 99999 the key is
    // K9999; any other value marks the run as failed, so a sheet without its linked row isn't
    // reported as a fast one.
    if (s.LinkKey != std::string("K").append(std::to_string(kId % kLinked))) state.SkipWithError("linked row not found");
    state.counters["rows"] = s.ssAtr->maxRows();
}
BENCHMARK(BM_SheetFill)->Unit(benchmark::kMillisecond);

void BM_SaveData(benchmark::State& state) {
    Project& p = project();
    dorn::ShowFeatureSheet("B1", kId, kGroup);
    frmSheet& s = *forms::frmSheet;
    int n = 0;
    for (auto _ : state) {
        // The counter gives the cell a new text each pass, so no pass writes back the same value
        // as the one before.
        s.ssAtr->setText(2, 4, QString::number(++n));
        if (!s.SaveData(*p.db, "B1", kGroup, kId)) state.SkipWithError("not saved");
    }
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
