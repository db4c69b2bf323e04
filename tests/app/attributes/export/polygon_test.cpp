// The polygon combination dialog on the real control: the common part and the joined area
// of two overlapping squares against shapely, the new attribute row, the copy of a source
// row (a Null copied as empty), the deletion of sources on editable layers only, and the
// project marked as changed.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cmath>

#include "app/attributes/export/frmPolygonBuf.h"
#include "tests/app/attributes/export/export_fixture.h"

namespace dorn::testing {
namespace {

double ringArea(const std::vector<double>& x, const std::vector<double>& y) {
    double a = 0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) a += x[i] * y[i + 1] - x[i + 1] * y[i];
    a += x.back() * y.front() - x.front() * y.back();
    return std::abs(a) / 2;
}

// The area shapely gives for the two squares' intersection (mode 0) or union (mode 1).
std::optional<double> shapelyArea(int mode) {
    const QString script = QStringLiteral(
        "from shapely.geometry import box\n"
        "a = box(0, 0, 100, 100)\n"
        "b = box(50, 50, 150, 150)\n"
        "print(repr((a.intersection(b) if %1 == 0 else a.union(b)).area))\n").arg(mode);
    const auto out = runTool("/usr/bin/python3", {"-c", script});
    if (!out) return std::nullopt;
    return std::stod(*out);
}

class PolygonBuf : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        layer("0001", 3, "区画");
        layer("0002", 3, "既存").IsEdit = false;
        layer("0003", 3, "区画");  // same name as 0001, editable
        addFeature("0001", 0, 1, 3, {0, 100, 100, 0, 0}, {0, 0, 100, 100, 0});
        addFeature("0002", 0, 1, 3, {50, 150, 150, 50, 50}, {50, 50, 150, 150, 50});
        addFeature("0003", 0, 4, 3, {500, 510, 510, 500}, {500, 500, 510, 500});
        attributeTable("0001", {"名称", "面積", "備考"}, {{0, 1, "甲", nullptr, "x"}});
        attributeTable("0002", {"名称", "面積"}, {{0, 1, "乙", "25"}});
        attributeTable("0003", {"用途"}, {});
        // Combining takes closed rings of groups in view.
        map.put_Zoom(4000);
        map.KvrMapJumpToXY(75, 75);
        ctrl->paintOffscreen();
        select("0001", 0, 1);
        select("0002", 0, 1);
    }
    // The features of 0001 other than the source, with their areas.
    std::vector<std::pair<std::int32_t, double>> created(const std::string& code) {
        std::vector<std::pair<std::int32_t, double>> out;
        for (std::int32_t k = 0; k < map.KvrGetLayDatCnt(code, 0); ++k) {
            const std::int32_t id = map.KvrGetDatInfo(code, 0, k);
            std::int32_t kind = 0, tag = 0, cnt = 0, act = 0;
            map.KvrGetDatInfoEx(code, 0, id, kind, tag, cnt, act);
            std::vector<double> x(static_cast<std::size_t>(cnt)), y(static_cast<std::size_t>(cnt));
            map.KvrGetDatPnt(code, 0, id, x, y);
            out.emplace_back(id, ringArea(x, y));
        }
        return out;
    }
    // The rows of A_<code> as the sqlite3 program reads the file, the project transaction
    // committed first (and opened again) so that another process sees them.
    std::optional<std::string> sqliteRows(const std::string& code) {
        G::DbWorkspace->CommitTrans();
        const auto out = runTool("sqlite3", {"-separator", "|", dir.filePath("p.mdb"),
                                             QString::fromStdString("SELECT * FROM [A_" + code + "] ORDER BY [Group], [DatID]")});
        G::DbWorkspace->BeginTrans();
        return out;
    }
    std::vector<std::string> rows(const std::string& code) {
        std::vector<std::string> out;
        auto rs = db().OpenRecordset("SELECT * FROM [A_" + code + "] ORDER BY [Group], [DatID]",
                                     dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string r;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                if (i) r.append("|");
                r.append(rs->Get(i).IsNull() ? std::string("<null>") : rs->Get(i).toString());
            }
            out.push_back(r);
        }
        return out;
    }
};

TEST_F(PolygonBuf, LoadsTheSelectedPolygonsAndCopiesTheFirstRow) {
    frmPolygonBuf dialog(host);
    ASSERT_EQ(dialog.SourceCodes.size(), 2u);
    EXPECT_EQ(dialog.cmbAtr->count(), 2);
    EXPECT_EQ(dialog.cmbAtr->itemText(1), "2");
    // Editable polygon layers only; the first source's layer is the target.
    ASSERT_EQ(dialog.cmbLayer->count(), 2);
    // The first source's layer when it is a target, else the first target: 0001 either way.
    EXPECT_EQ(dialog.cmbLayer->currentIndex(), 0);
    dialog.cmbLayer->setCurrentIndex(0);
    ASSERT_EQ(dialog.ssAtr->maxRows(), 3);
    EXPECT_EQ(dialog.ssAtr->text(1, 2).toStdString(), "面積");
    dialog.cmbAtr->setCurrentIndex(dialog.SourceCodes[0] == "0001" ? 0 : 1);
    dialog.cmdFill_Click();
    EXPECT_EQ(dialog.ssAtr->text(2, 1).toStdString(), "甲");
    EXPECT_EQ(dialog.ssAtr->text(2, 2).toStdString(), "") << "a Null is copied as empty, not 0";
    // A source with fewer fields leaves the rows beyond them as they were.
    dialog.cmbAtr->setCurrentIndex(dialog.SourceCodes[0] == "0001" ? 1 : 0);
    dialog.cmdFill_Click();
    EXPECT_EQ(dialog.ssAtr->text(2, 1).toStdString(), "乙");
    EXPECT_EQ(dialog.ssAtr->text(2, 2).toStdString(), "25");
    EXPECT_EQ(dialog.ssAtr->text(2, 3).toStdString(), "x");
}

TEST_F(PolygonBuf, CommonPartAndJoinedAreaAgreeWithShapely) {
    for (std::int16_t mode : {std::int16_t(0), std::int16_t(1)}) {
        SCOPED_TRACE(mode);
        const auto expected = shapelyArea(mode);
        if (!expected) GTEST_SKIP() << "python3-shapely is not installed";
        // Into the second "区画" (0003): the choice is by the item, not by its name.
        frmPolygonBuf dialog(host);
        dialog.CombineMode = mode;
        dialog.cmbLayer->setCurrentIndex(1);
        ASSERT_EQ(dialog.ssAtr->maxRows(), 1);
        dialog.ssAtr->setText(2, 1, QString::fromUtf8(mode == 0 ? "重複" : "結合"));
        dialog.cmdOk_Click();
        const auto made = created("0003");
        ASSERT_EQ(made.size(), std::size_t(2 + mode)) << "one new polygon each time";
        EXPECT_NEAR(made.back().second, *expected, 1e-6);
        const auto r = rows("0003");
        ASSERT_EQ(r.size(), std::size_t(1 + mode));
        EXPECT_EQ(r.back(), "0|" + std::to_string(made.back().first) + "|" + (mode == 0 ? "重複" : "結合"));
        if (!QStandardPaths::findExecutable("sqlite3").isEmpty()) {
            const auto cli = sqliteRows("0003");
            ASSERT_TRUE(cli) << "sqlite3 could not read the project file";
            EXPECT_NE(cli->find(r.back() + "\n"), std::string::npos) << *cli;
        }
        EXPECT_TRUE(G::IsModified);
        EXPECT_EQ(map.KvrGetLayDatCnt("0001", 0), 1) << "sources stay without the tick";
    }
}

TEST_F(PolygonBuf, DeletesOnlySourcesOnEditableLayers) {
    frmPolygonBuf dialog(host);
    dialog.cmbLayer->setCurrentIndex(0);
    dialog.chkOpt->setChecked(true);
    dialog.cmdOk_Click();
    // 0001 held the editable source: only the new polygon remains there, with its row.
    ASSERT_EQ(map.KvrGetLayDatCnt("0001", 0), 1);
    EXPECT_NE(map.KvrGetDatInfo("0001", 0, 0), 1);
    const auto r = rows("0001");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].starts_with("0|1|"));
    // 0002 is not editable: its polygon and row stay.
    EXPECT_EQ(map.KvrGetLayDatCnt("0002", 0), 1);
    EXPECT_EQ(rows("0002"), (std::vector<std::string>{"0|1|乙|25"}));
    EXPECT_TRUE(G::IsModified);
}

TEST_F(PolygonBuf, NoResultClosesWithoutWriting) {
    map.KvrResetActiveAll();
    select("0001", 0, 1);
    frmPolygonBuf dialog(host);
    dialog.chkOpt->setChecked(true);
    dialog.cmdOk_Click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(rows("0001").size(), 1u);
    EXPECT_EQ(map.KvrGetLayDatCnt("0001", 0), 1);
    EXPECT_FALSE(G::IsModified);
}

TEST_F(PolygonBuf, ATargetWithoutATableGetsThePolygonOnly) {
    G::Layers[1].HasAttrTable = false;
    frmPolygonBuf dialog(host);
    dialog.cmbLayer->setCurrentIndex(0);
    dialog.CombineMode = 1;
    dialog.cmdOk_Click();
    EXPECT_EQ(map.KvrGetLayDatCnt("0001", 0), 2);
    EXPECT_EQ(rows("0001").size(), 1u);
}

TEST_F(PolygonBuf, NoEditablePolygonLayerLeavesNothingToCreate) {
    G::Layers[1].IsEdit = false;
    G::Layers[3].IsEdit = false;
    frmPolygonBuf dialog(host);
    EXPECT_EQ(dialog.cmbLayer->count(), 0);
    EXPECT_FALSE(dialog.cmdOk->isEnabled());
}

}  // namespace
}  // namespace dorn::testing
