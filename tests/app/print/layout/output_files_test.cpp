// The layout's output files: no output shows the selection, a layout named with characters
// a file name cannot hold gets a name it can, and a PDF or picture that cannot be written
// (a full disk) keeps the earlier file and tells why.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>

#include "app/print/layout/frmPrintMain_file.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "common/ui/dialogs.h"
#include "tests/app/print/layout/editing_fixture.h"
#include "tests/common/ui/output_child.h"
#include "tests/support/pdf_probes.h"

namespace dorn::testing {
namespace {

using namespace printobjects;
namespace fs = std::filesystem;

class LayoutOutputs : public EditingFixture {
protected:
    ui::DialogRecorder dialogs;

    // One object of every kind, none selected, on a white map.
    void everyKind() {
        for (auto& v : editor->m_Layout.Visibility.Layers) v.Draw = false;
        add<clsLegend>(1440, 1440);
        auto& text = add<clsText>(6000, 1440, 3000, 1200);
        text.Text = "見出し";
        add<clsTable>(1440, 5000);
        QImage photo(120, 90, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 200));
        const fs::path picture = files / "photo.png";
        ASSERT_TRUE(photo.save(QString::fromStdString(picture.string())));
        auto& pic = add<clsPic>(6000, 5000, 2000, 1500);
        pic.FileName = picture.string();
        auto& line = add<clsLine>();
        line.AddXY(1440, 9000);
        line.AddXY(5000, 9500);
        line.AddXY(5000, 11000);
        auto& rect = add<clsRect>(7000, 9500, 2000, 1200);
        rect.Mode = 0;
        auto& report = add<clsPicReport>(1440, 12000);
        report.ImgFileName = picture.string();
        auto& north = add<clsNorth>(7000, 12500);
        north.Show = true;
        auto& scale = add<clsScale>(1440, 15500);
        scale.Show = true;
        scale.Zoom = 2500;
    }
    // The PDF command's file, rasterised.
    QImage pdfPage(const std::string& name) {
        const fs::path pdf = files / name;
        dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(pdf.string())));
        EXPECT_TRUE(modPrintFile::mnuPrintPDF_Click(*editor));
        return test::rasterisePdf(QString::fromStdString(pdf.string()), QString::fromStdString(files.path().string()),
                                  72);
    }
};

// Each object selected in turn: the PDF page and the page picture are those without a
// selection, pixel for pixel, while the editor's own page shows the handles and the
// selection stays.
TEST_F(LayoutOutputs, NoOutputShowsTheSelection) {
    ASSERT_TRUE(test::havePoppler());
    everyKind();
    run([&] {
        const QImage plainPdf = pdfPage("plain.pdf");
        ASSERT_FALSE(plainPdf.isNull());
        const QImage plainPicture = editor->PagePicture(72);
        editor->RedrawObject(false);
        const QImage plainView = editor->Page().pageImage(72);
        for (std::size_t i = 1; i <= std::size_t(editor->m_Layout.Objects.UBound()); ++i) {
            PrintObject& o = *editor->m_Layout.Objects[i];
            o.Selected = true;
            editor->RedrawObject(false);
            EXPECT_GT(test::differingPixels(editor->Page().pageImage(72), plainView), 0) << o.ClassName() << " shows handles";
            EXPECT_EQ(test::differingPixels(pdfPage("selected.pdf"), plainPdf), 0) << o.ClassName();
            EXPECT_EQ(test::differingPixels(editor->PagePicture(72), plainPicture), 0) << o.ClassName();
            EXPECT_TRUE(o.Selected) << o.ClassName();
            o.Selected = false;
        }
        EXPECT_TRUE(boxes.boxes().empty());
    });
}

// A layout named with every character a file name cannot hold: the PDF command proposes the
// name with them replaced, writes the file under it, and the layout keeps its name.
TEST_F(LayoutOutputs, APdfOfALayoutNamedWithSlashesAndOtherSeparators) {
    const std::string name = "道路/橋\\川:池*沼?谷\"丘<山>峠|端";
    editor->m_Layout.Name = name;
    run([&] {
        ui::setDialogHandler([&](const ui::DialogRequest& r) {
            EXPECT_EQ(r.file.fileName, QStringLiteral("道路_橋_川_池_沼_谷_丘_山_峠_端.pdf"));
            return ui::DialogAnswer::withPath(QString::fromStdString((files / r.file.fileName.toStdString()).string()));
        });
        EXPECT_TRUE(modPrintFile::mnuPrintPDF_Click(*editor));
        ui::setDialogHandler({});
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    });
    EXPECT_TRUE(fs::is_regular_file(files / "道路_橋_川_池_沼_谷_丘_山_峠_端.pdf"));
    EXPECT_EQ(editor->m_Layout.Name, name);
    EXPECT_EQ(ui::FileNameFor(QStringLiteral("a\tb\nc")), QStringLiteral("a_b_c"));
}

// The PDF and the picture onto a file system with 8 KB left: the command says that and why,
// the earlier file is as it was and no temporary is left.
TEST_F(LayoutOutputs, OutputsOntoAFullDiskKeepTheEarlierFileAndSayWhy) {
    everyKind();
    struct Case {
        const char* file;
        std::function<void()> command;
        const char* message;
    };
    const Case cases[] = {
        {"map.pdf", [&] { modPrintFile::mnuPrintPDF_Click(*editor); }, "PDFファイルを書き込めませんでした。"},
        {"map.jpg", [&] { editor->mnuEditCopyFile->trigger(); }, "に画像を書き込めませんでした。"},
    };
    run([&] {
        for (const Case& c : cases) {
            const fs::path folder = files / (std::string("full_") + c.file);
            const fs::path target = folder / c.file;
            const test::FullDisk full(folder, 8 * 1024, [&] { test::writeFile(target, "earlier"); });
            dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(target.string())));
            boxes.clear();
            c.command();
            ASSERT_EQ(boxes.boxes().size(), 1u) << c.file;
            const std::string& text = boxes.boxes()[0].text;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            if (full.tmpfs()) {
                EXPECT_NE(text.find("ディスクの空き容量が足りません。"), std::string::npos) << text;
            }
            EXPECT_EQ(test::readFile(target), "earlier") << c.file;
            EXPECT_EQ(test::filesIn(folder), std::vector<std::string>{c.file});
        }
    });
}

}  // namespace
}  // namespace dorn::testing
