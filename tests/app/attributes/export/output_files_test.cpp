// The exports' files written whole or not at all: a shapefile set killed while written or
// put in place is the earlier set or the new one, never a mix; a CSV or a set onto a full
// file system keeps the earlier files and says why; a layer named with "/" gets a proposed
// name it can be saved under.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <QListWidget>

#include <chrono>
#include <map>
#include <random>

#include "app/attributes/attribute_rows.h"
#include "app/attributes/export/frmSaveShape.h"
#include "app/attributes/export/modExport.h"
#include "app/attributes/export/shapefile/shp_export.h"
#include "common/whole/set_commit.h"
#include "tests/app/attributes/export/export_fixture.h"
#include "tests/common/ui/output_child.h"
#include "tests/support/test_paths.h"

namespace dorn::testing {
namespace {

namespace fs = std::filesystem;

// A set of n points whose one field holds the generation.
void writeSet(const fs::path& shp, int n, const std::string& generation) {
    shputil::Export w;
    w.put_Type(1);
    w.AddField("GEN", 0, 20);
    w.CreateFile(shp.string());
    for (int i = 0; i < n; ++i) w.AddData(shp.string(), {double(i)}, {double(-i)}, {generation});
    w.Close();
}

// What a reader finds: the shape count, the record count and the first record's generation.
std::string readSet(const fs::path& shp) {
    SHPHandle s = SHPOpen(shp.c_str(), "rb");
    DBFHandle d = DBFOpen(fs::path(shp).replace_extension(".dbf").c_str(), "rb");
    std::string out;
    if (s && d) {
        int shapes = 0;
        SHPGetInfo(s, &shapes, nullptr, nullptr, nullptr);
        out = std::to_string(shapes) + " " + std::to_string(DBFGetRecordCount(d)) + " " +
              (DBFGetRecordCount(d) > 0 ? DBFReadStringAttribute(d, 0, 0) : "");
    } else {
        out = "unreadable";
    }
    if (s) SHPClose(s);
    if (d) DBFClose(d);
    return out;
}

// A child writes a set over the earlier one and is killed at a random moment, in the writes
// or in the renames: the next export's start (FinishSet) leaves the earlier set or the new
// one, each file of one set, and nothing beside them.
TEST(ShapefileSet, AKilledExportLeavesTheEarlierSetOrTheNewOne) {
    test::TempDir dir;
    const fs::path shp = dir / "s.shp";
    const std::vector<fs::path> set = {dir / "s.shp", dir / "s.shx", dir / "s.dbf", dir / "s.cpg"};
    constexpr int kShapes = 20000;
    writeSet(shp, kShapes, "old");
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    writeSet(shp, kShapes + 1, "new");
    const long writeTime = long(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
    writeSet(shp, kShapes, "old");
    const std::map<std::string, std::string> sets = {
        {std::to_string(kShapes) + " " + std::to_string(kShapes) + " old", "old"},
        {std::to_string(kShapes + 1) + " " + std::to_string(kShapes + 1) + " new", "new"}};

    std::mt19937 rng(20261224);
    std::map<std::string, int> outcomes;
    bool newOnDisk = false;
    for (int round = 0; round < 30; ++round) {
        const bool toNew = !newOnDisk;
        // Half the kills anywhere in the export, half near its end, where the set is put in place.
        const long from = round % 2 ? writeTime * 9 / 10 : 0;
        const auto delay =
            std::chrono::microseconds(std::uniform_int_distribution<long>(from, writeTime * 11 / 10)(rng));
        const test::ChildEnd end = test::runChild(
            [&](const std::function<void()>& ready) {
                ready();
                writeSet(shp, toNew ? kShapes + 1 : kShapes, toNew ? "new" : "old");
                return std::string();
            },
            delay);
        whole::FinishSet(set);
        const std::string read = readSet(shp);
        const auto found = sets.find(read);
        const std::string got = found == sets.end() ? "damaged" : found->second == (toNew ? "new" : "old") ? "new" : "earlier";
        ++outcomes[(end.killed ? "killed, " : "finished, ") + got];
        ASSERT_NE(got, "damaged") << "round " << round << ": " << read;
        EXPECT_EQ(test::filesIn(dir.path()), (std::vector<std::string>{"s.cpg", "s.dbf", "s.shp", "s.shx"}))
            << "round " << round;
        newOnDisk = found->second == "new";
    }
    std::string summary;
    for (const auto& [k, n] : outcomes) summary += k + ": " + std::to_string(n) + "; ";
    std::printf("export %ld us; %s\n", writeTime, summary.c_str());
    EXPECT_GT(outcomes["killed, earlier"], 0) << "no kill fell inside an export";
}

class ExportOutputs : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        layer("0001", 2, "道路.幹線/支線");
        for (int k = 0; k < 400; ++k) addFeature("0001", 0, k + 1, 2, {double(k), k + 10.0}, {0, 5});
    }
};

// A layer named with "/" after its last ".": the name proposed holds "_" for it.
TEST_F(ExportOutputs, TheProposedShapefileNameHoldsNoSeparator) {
    frmSaveShape dialog(host);
    dialog.Form_Load();
    dialog.xList->item(0)->setSelected(true);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("x.shp"))));
    dialog.xOK_Click();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].file.fileName.toStdString(), "幹線_支線.shp");
    EXPECT_EQ(G::Layers[1].Name, "道路.幹線/支線");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"出力が完了しました。"}));
}

// Each export onto a full file system: refused with the reason, the earlier files as they
// were and nothing left beside them.
TEST_F(ExportOutputs, ExportsOntoAFullDiskKeepTheEarlierFilesAndSayWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::function<void(const fs::path& folder)> run;
    };
    const Case cases[] = {
        {"shapefile",
         {"s.cpg", "s.dbf", "s.shp", "s.shx"},
         [&](const fs::path& folder) {
             frmSaveShape dialog(host);
             dialog.Form_Load();
             dialog.xList->item(0)->setSelected(true);
             dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString((folder / "s.shp").string())));
             dialog.xOK_Click();
         }},
        {"coordinate CSV",
         {"c.csv"},
         [&](const fs::path& folder) {
             try {
                 modExport::WriteCoordinateCsv(map, folder / "c.csv", G::Layers[1], false);
             } catch (const std::exception& e) {
                 ui::MsgBox(e.what());
             }
         }},
        {"attribute CSV",
         {"a.csv"},
         [&](const fs::path& folder) {
             try {
                 attributerows::WriteCp932File(folder / "a.csv", std::string(20000, 'x'));
             } catch (const std::exception& e) {
                 ui::MsgBox(e.what());
             }
         }},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        std::map<std::string, std::string> earlier;
        const test::FullDisk full(folder, 0, [&] {
            for (const std::string& f : c.files) test::writeFile(folder / f, "earlier " + f);
        });
        for (const std::string& f : c.files) earlier[f] = test::readFile(folder / f);
        boxes.clear();
        c.run(folder);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string& text = boxes.boxes()[0].text;
        if (full.tmpfs()) {
            EXPECT_NE(text.find("ディスクの空き容量が足りません。"), std::string::npos) << text;
        }
        for (const std::string& f : c.files) EXPECT_EQ(test::readFile(folder / f), "earlier " + f) << f;
        EXPECT_EQ(test::filesIn(folder), c.files);
    }
}

// A disk that fills while the .dbf is written (its records are the set's largest part) names
// the .dbf and the reason, as every output does, and leaves nothing behind.
TEST_F(ExportOutputs, ADiskThatFillsInTheDbfNamesItAndWhy) {
    layer("0002", 1, "点");
    std::vector<std::vector<dao::Value>> rows;
    for (int k = 0; k < 400; ++k) {
        addFeature("0002", 1, k + 1, 1, {double(k)}, {0});
        rows.push_back({dao::Value(1), dao::Value(k + 1), dao::Value("a"), dao::Value("b"), dao::Value("c")});
    }
    attributeTable("0002", {"A", "B", "C"}, rows);
    test::TempDir dir;
    const fs::path folder = dir / "満杯";
    // Room for the shapes, the index and the code page, not for 400 records of 5 x 64 bytes.
    const test::FullDisk full(folder, 48 * 1024, [] {});
    frmSaveShape dialog(host);
    dialog.Form_Load();
    ASSERT_EQ(dialog.xList->item(1)->text().toStdString(), "点");
    dialog.xList->item(1)->setSelected(true);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString((folder / "p.shp").string())));
    dialog.xOK_Click();
    const std::string why = full.tmpfs() ? "ディスクの空き容量が足りません。" : "ファイルが大きすぎます。";
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"ファイル '" + (folder / "p.dbf").string() + "' を作成できません。\r\n" +
                                                    why + "(0)"}));
    EXPECT_TRUE(test::filesIn(folder).empty());
}

}  // namespace
}  // namespace dorn::testing
