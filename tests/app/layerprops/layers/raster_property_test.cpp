// The raster properties on images loaded in the map control's slots: the files listed
// without the blanked rows, a deletion that blanks the row and closes the slot, the scale
// range applied.

#include <QListWidget>
#include <QPushButton>

#include "app/layerprops/layers/frmRasterProperty.h"
#include "app/layers/rasters/modRaster.h"
#include "common/ui/numberbox.h"
#include "tests/app/layers/raster_fixture.h"
#include "tests/support/com_registry.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

// Adds two ways to look past the dialog: the slots of the map control, and the database file as a
// separate sqlite3 process reads it.
class RasterProperty : public RasterFixture {
protected:
    // A slot holds an image while the control knows its size.
    bool holdsImage(int k) {
        // Starting at zero makes a slot whose size the control leaves unset count as empty.
        std::int32_t w = 0, h = 0;
        map.KvrGetRastImgSize(k, w, h);
        return w > 0;
    }
    std::string shell(const std::string& query) {
        // Another process sees committed rows only, so the open transaction is committed first. A
        // new one is begun at once, so the workspace is again inside a transaction for whatever
        // runs next.
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        // The query stands between double quotes on the command line, so its own strings take
        // single quotes. Error output is merged in, which lets a failed query show up in the
        // comparison.
        return test::runCommand("sqlite3 -separator '|' '" + dir.filePath("p.mdb").toStdString() + "' \"" + query +
                                "\" 2>&1")
            .out;
    }
};

TEST_F(RasterProperty, ListDeleteAndApply) {
    const auto png = image("a.png", 8, 6);
    addRow(1, "RST0001", png);
    addRow(2, "RST0001", " ");  // deleted earlier
    addRow(3, "RST0001", png);
    addRow(4, "RST0002", png);
    ctrl->KvrInitRast(10);
    // Row numbers serve as slot numbers here. Row 2 has a blank file name and gets no image.
    for (int k : {1, 3, 4}) ASSERT_TRUE(map.KvrLoadRast(k, png));
    // Cleared after the setup, so that a set flag later on can come only from the dialog.
    dorn::SetModified(false);

    frmRasterProperty dialog(host, nullptr);
    int registrations = 0;
    dialog.OpenRegistration = [&](const std::string& name) {
        EXPECT_EQ(name, "航空写真");
        ++registrations;
    };
    // The name must be set before Form_Load, which looks up the code and the rows by it.
    dialog.RasterName = "航空写真";
    dialog.Form_Load();
    EXPECT_EQ(dialog.RasterCode, "RST0001");
    // The number is padded to four digits; a longer one is kept whole, not cut.
    EXPECT_EQ(modRaster::MakeRasterCode(4), "RST0004");
    EXPECT_EQ(modRaster::MakeRasterCode(12345), "RST12345");
    EXPECT_EQ(dialog.lstHis->count(), 2);
    // RowNumbers runs parallel to the list: item 1 stands for row 3, since row 2 is left out.
    EXPECT_EQ(dialog.RowNumbers, (std::vector<std::int32_t>{1, 3}));
    EXPECT_TRUE(dialog.cmdDel->isEnabled());

    // Cancelling the question changes nothing.
    dialog.lstHis->item(1)->setSelected(true);
    // The queued answer serves one question. The next deletion queues none, and its question
    // counts as confirmed.
    boxes.answer(ui::ResCancel);
    dialog.cmdDel_Click();
    EXPECT_EQ(dialog.lstHis->count(), 2);
    EXPECT_TRUE(holdsImage(3));
    EXPECT_FALSE(G::IsModified);

    dialog.lstHis->item(1)->setSelected(true);
    dialog.cmdDel_Click();
    EXPECT_EQ(dialog.RowNumbers, (std::vector<std::int32_t>{1}));
    EXPECT_FALSE(holdsImage(3));
    EXPECT_TRUE(holdsImage(1));
    // Slot 4 shows the same picture but belongs to RST0002, so deleting from RST0001 must leave it
    // loaded.
    EXPECT_TRUE(holdsImage(4));
    EXPECT_TRUE(G::IsModified);

    dorn::SetModified(false);
    dialog.imShowMin->setValue(1);
    dialog.imShowMax->setValue(25000);
    EXPECT_TRUE(dialog.cmdApply_Click());
    EXPECT_EQ(G::RasterSettings[1].MinScale, 1);
    EXPECT_EQ(G::RasterSettings[1].MaxScale.toDouble(), 25000);
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(boxes.boxes().back().text, "設定を反映しました。");
    dialog.Command1_Click();
    EXPECT_EQ(registrations, 1);

    // The skip leaves the test at this point, so it comes after the dialog checks, which need no
    // shell.
    if (test::runCommand("command -v sqlite3").out.empty()) GTEST_SKIP() << "no sqlite3 shell";
    // Deleted rows stay in the table with a single space as file name; the brackets make that
    // space visible in the output.
    EXPECT_EQ(shell("SELECT No, '[' || FileName || ']' FROM [T_ラスタ] WHERE FileName=' ' ORDER BY No"),
              "2|[ ]\n3|[ ]\n");
    EXPECT_EQ(shell("SELECT COUNT(*) FROM [T_ラスタ] WHERE FileName<>' '"), "2\n");
}

TEST_F(RasterProperty, AnUnknownNameListsNothingAndSeveralGoInOnePass) {
    frmRasterProperty unknown(host, nullptr);
    unknown.RasterName = "無い";
    unknown.Form_Load();
    EXPECT_TRUE(unknown.RasterCode.empty());
    EXPECT_FALSE(unknown.cmdDel->isEnabled());
    EXPECT_FALSE(unknown.cmdApply_Click());

    const auto png = image("b.png", 4, 4);
    for (int k : {1, 2, 3}) addRow(k, "RST0002", png);
    ctrl->KvrInitRast(10);
    for (int k : {1, 2, 3}) ASSERT_TRUE(map.KvrLoadRast(k, png));
    frmRasterProperty dialog(host, nullptr);
    dialog.RasterName = "地形図";
    dialog.Form_Load();
    ASSERT_EQ(dialog.lstHis->count(), 3);
    // Items 0 and 2 are rows 1 and 3. Removing one shifts the items after it, so the surviving row
    // 2 shows that both selections were matched to the right rows.
    dialog.lstHis->item(0)->setSelected(true);
    dialog.lstHis->item(2)->setSelected(true);
    dialog.cmdDel_Click();
    EXPECT_EQ(dialog.RowNumbers, (std::vector<std::int32_t>{2}));
    EXPECT_FALSE(holdsImage(1));
    EXPECT_TRUE(holdsImage(2));
    EXPECT_FALSE(holdsImage(3));
}

}  // namespace
