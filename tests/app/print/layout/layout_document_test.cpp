// The layout as a document, read and written with no editor window: every stored layout
// of the fixtures comes back to the same rows after load and save, a template and a
// layout keep apart, and a load that fails leaves the open document as it was.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QImage>
#include <QProcess>

#include <cmath>

#include "app/print/layout/layout_output.h"
#include "app/printobjects/document/object_kinds.h"
#include "app/printobjects/document/print_layout.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "tests/app/print/layout/print_fixture.h"
#include "common/ui/page_document.h"
#include "tests/support/pdf_probes.h"
#include "tests/support/test_paths.h"

namespace dorn::testing {
namespace {

using namespace printobjects;

class LayoutDocument : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        addLayer("A", 1);
        addLayer("B", 2);
        const std::string sql = dorn::test::readFile(dorn::test::dataDir() / "printlayout" / "layouts.sql");
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // A template keeps the open layout's name and scale: here those stored with it, as the
    // layout list gives a name and the main map a scale.
    PrintLayout load(std::int32_t no) {
        PrintLayout doc;
        auto page = db().OpenRecordset("SELECT [Name], [Zoom] FROM [T_印刷] WHERE [No]=?",
                                       dao::RecordsetType::Snapshot, {no});
        if (!page->Eof()) {
            doc.Name = page->Get(0).IsNull() ? std::string() : page->Get(0).toString();
            doc.Zoom = vb::Currency::fromDouble(page->Get(1).toDouble());
        }
        auto read = LoadLayout(db(), no);
        EXPECT_TRUE(read) << no;
        if (read) TakeLayout(doc, std::move(*read));
        return doc;
    }
    // One layout's rows as the sqlite3 program dumps them.
    std::string rowsOf(std::int32_t no) {
        std::string out;
        for (const std::string& line : splitLines(fileDump()))
            if (line.find("VALUES(" + std::to_string(no) + ",") != std::string::npos) out += line + "\n";
        return out;
    }
    static std::vector<std::string> splitLines(const std::string& s) {
        std::vector<std::string> out;
        std::size_t from = 0;
        for (std::size_t at; (at = s.find('\n', from)) != std::string::npos; from = at + 1)
            out.push_back(s.substr(from, at - from));
        return out;
    }
};

TEST_F(LayoutDocument, EveryStoredLayoutComesBackToTheSameRows) {
    // One of each class with child rows, saved from a document.
    PrintLayout doc;
    doc.Name = "一巡";
    doc.X = 12.5, doc.Y = 34.75;
    doc.Zoom = vb::Currency::fromDouble(2500);
    doc.MLeft = 10, doc.MRight = 11, doc.MTop = 15, doc.MBottom = 13;
    doc.Device = "どこかの機械", doc.PaperSize = 8, doc.Orientation = 2;
    doc.Visibility = VisibilityOfMap();
    auto legend = std::make_unique<clsLegend>();
    legend->AddList("写真", IconPicture, 0, 0, G::PrintImgDir + "mark.png");
    doc.Objects.append(std::move(legend));
    auto table = std::make_unique<clsTable>();
    table->CreateTable(3, 2);
    table->SetText(2, 1, "見出し");
    doc.Objects.append(std::move(table));
    auto line = std::make_unique<clsLine>();
    line->AddXY(100, 200);
    doc.Objects.append(std::move(line));
    auto report = std::make_unique<clsPicReport>();
    report->AddHeader("地点", "北");
    doc.Objects.append(std::move(report));
    doc.Objects.append(std::make_unique<clsText>());
    doc.Objects.append(std::make_unique<clsPic>());
    doc.Objects.append(std::make_unique<clsRect>());
    doc.Objects.append(std::make_unique<clsNorth>());
    doc.Objects.append(std::make_unique<clsScale>());
    EXPECT_TRUE(SaveLayout(db(), 500, doc, false).empty());
    EXPECT_TRUE(SaveLayout(db(), 501, doc, true).empty());

    // The fixtures' layouts and templates are written in saved form once (Nulls take their
    // defaults, indexes 1..n); from then on, and for the saved ones at once, load and save
    // give back every row byte for byte.
    for (const std::int32_t no : {100, 200, 201, 202}) {
        PrintLayout stored = load(no);
        SaveLayout(db(), no, stored, no != 100);
    }
    for (const std::int32_t no : {100, 200, 201, 202, 500, 501}) {
        const std::string before = rowsOf(no);
        ASSERT_NE(before.find("INSERT INTO \"T_印刷\""), std::string::npos) << no;
        PrintLayout stored = load(no);
        SaveLayout(db(), no, stored, no != 100 && no != 500);
        EXPECT_EQ(rowsOf(no), before) << no;
    }
}

TEST_F(LayoutDocument, PdfAndPictureComeFromTheDocumentAndTheMapAlone) {
    ASSERT_TRUE(test::havePoppler());
    for (const std::int32_t no : {100, 200}) {
        PrintLayout doc = load(no);
        rec.clear();
        const QString pdf = QString::fromStdString((files / ("page" + std::to_string(no) + ".pdf")).string());
        ASSERT_TRUE(modPrintOutput::WriteLayoutPdf(doc, modPrintOutput::VisibilityOf(doc), &rec, pdf, 300)) << no;
        // The frame drawn once, at the output's resolution, on the layout's own paper.
        const auto draws = rec.callsOf("KvrUserDcDrawEx");
        ASSERT_EQ(draws.size(), 1u) << no;
        ui::PageDocument paperOf;
        modPrintOutput::SetUpPage(paperOf, doc);
        EXPECT_EQ(draws[0].integer(3), std::lround(paperOf.pageHeight() / 1440 * 300)) << no;
        const auto [w, h] = test::pdfPageSizePoints(pdf);
        EXPECT_NEAR(w, paperOf.pageSizePoints().width(), 0.01) << no;
        EXPECT_NEAR(h, paperOf.pageSizePoints().height(), 0.01) << no;
        // The page read back against the document's own picture of it.
        const QString dir = QString::fromStdString(files.path().string());
        const QImage paper = test::rasterisePdf(pdf, dir, 100);
        const QImage picture =
            modPrintOutput::LayoutPicture(doc, modPrintOutput::VisibilityOf(doc), &rec, 100).scaled(paper.size());
        const QString a = QString::fromStdString((files / "paper.png").string());
        const QString b = QString::fromStdString((files / "picture.png").string());
        ASSERT_TRUE(paper.save(a));
        ASSERT_TRUE(picture.save(b));
        EXPECT_LT(test::pictureRmse(a, b), 0.06) << no;
        // The objects are bound to no page once the output is done.
        for (const auto& o : doc.Objects) o->Draw();
    }
}

TEST_F(LayoutDocument, ATemplateKeepsTheOpenNameCentreAndScaleAndAFailureTheWholeDocument) {
    PrintLayout open = load(100);
    auto read = LoadLayout(db(), 200);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsTemplate);
    TakeLayout(open, std::move(*read));
    EXPECT_EQ(open.Name, "");
    EXPECT_DOUBLE_EQ(open.X, 1500.5);
    EXPECT_EQ(open.Zoom.str(), "2500.1234");
    EXPECT_EQ(open.Device, "事務所");
    ASSERT_EQ(open.Objects.UBound(), 1);
    EXPECT_EQ(open.Objects[1]->ClassName(), "Text");

    EXPECT_FALSE(LoadLayout(db(), 999)) << "no page row";
    for (const std::int32_t no : {300, 301}) EXPECT_THROW(LoadLayout(db(), no), std::exception) << no;
    EXPECT_EQ(open.Objects.UBound(), 1) << "the open document is untouched";
}

}  // namespace
}  // namespace dorn::testing

namespace dorn::testing {
namespace {

TEST(ObjectKinds, EachKindMakesItsOwnClassAndNothingElseIsAKind) {
    std::vector<std::string> names;
    for (const printobjects::ObjectKind& k : printobjects::ObjectKinds()) {
        names.push_back(k.ClassName);
        const auto made = printobjects::MakeObject(k.ClassName);
        ASSERT_NE(made, nullptr) << k.ClassName;
        EXPECT_EQ(made->ClassName(), k.ClassName);
        EXPECT_EQ(printobjects::KindOf(*made), &k);
    }
    // The order the stored tables are read in.
    EXPECT_EQ(names, (std::vector<std::string>{"Legend", "Text", "Table", "Pic", "PicReport", "Line", "Rect", "North",
                                               "Scale"}));
    EXPECT_EQ(printobjects::KindOf("Probe"), nullptr);
    EXPECT_EQ(printobjects::MakeObject("Probe"), nullptr);
}

}  // namespace
}  // namespace dorn::testing
