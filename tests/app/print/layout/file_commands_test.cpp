// The editor's File commands and its output offscreen on the real map control: the question
// before a layout is replaced, new and open with their printer settings, the saves, the
// print question with its copies on an injected PDF printer, the PDF file read back with
// poppler and compared with the preview, and the main window's way into the editor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "app/print/layout/frmPrintDocument.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/frmPrintMain_file.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsText.h"
#include "app/printobjects/settings/frmPrintSure.h"
#include "app/startup/project_events.h"
#include "common/ui/dialogs.h"
#include "common/ui/numberbox.h"
#include "common/ui/page_preview.h"
#include "common/ui/textbox.h"
#include "tests/app/print/layout/print_fixture.h"
#include "tests/support/on_modal.h"
#include "tests/support/pdf_probes.h"

namespace dorn::testing {
namespace {

using namespace printobjects;
namespace fs = std::filesystem;

using test::onModal;

// Fixture for the File commands: the editor is created over a main window whose map holds one
// layer of six features, and a test opens layout 40 and calls the modPrintFile functions from
// inside run(). Those functions block in modal dialogs, so onModal handlers and queued box answers
// are set up before the call that needs them. Results are read from the editor, its caption, the
// database tables through count(), and the files written to the test's own folder.
class FileCommands : public PrintFixture {
protected:
    ui::DialogRecorder dialogs;

    void SetUp() override {
        PrintFixture::SetUp();
        G::MainTitle = "Dorn";
        mainWindow.resize(300, 200);
        mainWindow.show();
        addLayer("ROAD", 2);
        // The features are numbered 1 to 6. The first pair of values moves by 150 each time, from
        // -400, -200 to 350, 550, while the second stays the same, so the six do not coincide.
        for (int k = 0; k < 6; ++k)
            addFeature("ROAD", 1, k + 1, 2, {-400.0 + k * 150, -200.0 + k * 150}, {-700.0, 700.0});
        map.KvrMapJumpToXY(50, 25);
        map.put_Zoom(5000);
        editor = std::make_unique<frmPrintMain>(&mainWindow);
        // Comes last, after the layer and features have been added, so that a modified project
        // later in a test is the work of the command under test.
        SetModified(false);
    }
    // A stored layout with a text box, opened as the layout list opens it.
    void openLayout(double zoom = 10000) {
        // Layout 40 exists in the editor alone at this point: T_印刷 has no row with that number
        // until a save writes one, which the tests use to tell whether a save took place.
        openLayoutAt(50, 25, zoom, "北地区", "40");
    }
    // The steps are posted with a zero timer and so run inside exec()'s event loop, with the
    // editor open as a modal window. A failed ASSERT in the steps leaves just that function, so
    // the editor is still closed and exec() returns. The No is queued for the question that
    // closing a changed layout asks.
    void run(const std::function<void()>& steps) {
        QTimer::singleShot(0, editor.get(), [&] {
            steps();
            if (editor->isVisible()) {
                boxes.answer(ui::ResNo);
                editor->close();
            }
        });
        editor->exec();
    }
    template <class T>
    T& add() {
        return addObject<T>(*editor);
    }
    // Counts the rows a table holds for one layout number. COUNT(*) gives one row even when
    // nothing matches, so the value is read without an Eof check.
    std::int64_t count(const char* table, std::int32_t no) {
        return db().OpenRecordset(std::string("SELECT COUNT(*) FROM ") + dao::bracketName(table) + " WHERE [No]=?",
                                  dao::RecordsetType::Snapshot, {no})
            ->Get(0)
            .toInt();
    }
    std::string caption() const { return editor->windowTitle().toStdString(); }
};

TEST_F(FileCommands, NewAndOpenAskFirstAndCancelKeepsEverything) {
    openLayout();
    run([&] {
        auto& text = add<clsText>();
        text.Selected = true;
        // Without the dirty mark there would be no question to answer, and New would go straight
        // to the list.
        editor->SetDirty();
        // Cancel: nothing changes.
        boxes.answer(ui::ResCancel);
        modPrintFile::mnuFileNew_Click(*editor);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "北地区 は変更されています。\r\n保存しますか？");
        EXPECT_EQ(boxes.boxes()[0].style, ui::YesNoCancel | ui::Question);
        EXPECT_TRUE(text.Selected);
        EXPECT_TRUE(editor->m_Dirty);
        // The star after the name is how the caption shows unsaved changes.
        EXPECT_EQ(caption(), "北地区 *- Dorn [定型印刷]");
        boxes.answer(ui::ResCancel);
        modPrintFile::mnuFileOpen_Click(*editor);
        EXPECT_TRUE(text.Selected);
        // No, then the list cancelled: the layout stays, its selection cleared.
        boxes.answer(ui::ResNo);
        // Set up before the command, which does not return until the list is closed.
        onModal<frmPrintDocument>([](frmPrintDocument& d) {
            EXPECT_EQ(d.windowTitle(), "既存印刷設定を選択してください。");
            d.cmdExit_Click();
        });
        modPrintFile::mnuFileOpen_Click(*editor);
        EXPECT_FALSE(text.Selected);
        // Answering No discards nothing yet: with the list cancelled, the layout is still open
        // with its changes, and it stays marked so that they can still be saved.
        EXPECT_TRUE(editor->m_Dirty);
        EXPECT_EQ(editor->m_Layout.Objects.UBound(), 1);
        EXPECT_EQ(count("T_印刷", 40), 0);
        // Yes saves under the number before the list, even when the list is then cancelled.
        boxes.answer(ui::ResYes);
        onModal<frmPrintDocument>([](frmPrintDocument& d) { d.cmdExit_Click(); });
        modPrintFile::mnuFileNew_Click(*editor);
        // The text box was never saved before, so the one row under 40 comes from the Yes.
        EXPECT_EQ(count("T_印刷テキスト", 40), 1);
        EXPECT_TRUE(mainWindow.isEnabled() == false) << "the editor keeps the map";
    });
}

TEST_F(FileCommands, NewAndOpenSetThePrinterAndTheCaption) {
    // Written straight to the table with values unlike the defaults: paper 8 and orientation 2 are
    // A3 landscape, and the device is one the system does not have.
    db().Execute("INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], "
                 "[MarginType], [MarginShow], [Device], [PaperSize], [Orientation]) "
                 "VALUES (41, '南地区', 10, 20, 2500, 1, 2, 3, 4, 0, 0, 'ないプリンタ', 8, 2)");
    openLayout();
    run([&] {
        onModal<frmPrintDocument>([](frmPrintDocument& d) {
            // Row 0 is layout 41, as the open layout 40 has not been saved and is not in the
            // table.
            d.lstFiles->setCurrentRow(0);
            d.cmdOk_Click();
        });
        modPrintFile::mnuFileOpen_Click(*editor);
        EXPECT_EQ(editor->m_Layout.Number, 41);
        EXPECT_EQ(caption(), "南地区 - Dorn [定型印刷]");
        EXPECT_EQ(editor->cmbScale->currentText(), "2500");
        EXPECT_EQ(editor->Page().device(), "ないプリンタ") << "a device the system lacks keeps its name";
        EXPECT_EQ(editor->Page().paperSize(), 8);
        EXPECT_EQ(editor->Page().orientation(), 2);
        // The layout was unchanged, so no question came up, and the missing printer is not
        // reported either.
        EXPECT_TRUE(boxes.boxes().empty());
        // A new layout: the default printer, portrait, A4, whatever the last one used.
        onModal<frmPrintDocument>([](frmPrintDocument& d) {
            EXPECT_EQ(d.windowTitle(), "新規印刷設定名を入力してください。");
            d.txtTitle->setText(QStringLiteral("新しい設定"));
            d.cmdNew_Click();
        });
        modPrintFile::mnuFileNew_Click(*editor);
        EXPECT_EQ(caption(), "新しい設定 - Dorn [定型印刷]");
        EXPECT_EQ(editor->Page().device(), "");
        // Paper 9 and orientation 1 replace the 8 and 2 of layout 41, which shows that New does
        // not inherit the page of the layout it follows.
        EXPECT_EQ(editor->Page().paperSize(), 9);
        EXPECT_EQ(editor->Page().orientation(), 1);
        EXPECT_FALSE(editor->m_Dirty);
        EXPECT_FALSE(mainWindow.isEnabled()) << "the editor holds the map: the list took nothing";
    });
}

TEST_F(FileCommands, TheSaves) {
    openLayout();
    run([&] {
        add<clsText>();
        // In place, then as a template made from template 5: number 5 is written over.
        modPrintFile::mnuFileSave_Click(*editor);
        EXPECT_EQ(count("T_印刷テキスト", 40), 1);
        EXPECT_TRUE(G::IsModified);
        // Set by hand in place of opening a template: the template save takes its number from
        // here, so the layout changes from 40 to 5.
        editor->m_Layout.TemplateNo = 5;
        modPrintFile::mnuTemplateFileSave_Click(*editor);
        EXPECT_EQ(editor->m_Layout.Number, 5);
        auto page = db().OpenRecordset("SELECT [X], [Y] FROM [T_印刷] WHERE [No]=5");
        ASSERT_FALSE(page->Eof());
        // A template is stored with -1 for X in place of a map position, although the layout was
        // opened at 50, 25.
        EXPECT_EQ(page->Get(0).toDouble(), -1);
        // Save as, cancelled: nothing written, the number and name stay.
        onModal<frmPrintDocument>([](frmPrintDocument& d) { d.cmdExit_Click(); });
        modPrintFile::mnuFileSaveAs_Click(*editor);
        EXPECT_EQ(editor->m_Layout.Number, 5);
        // Save as under a new name: a new number, the old layout as it was.
        onModal<frmPrintDocument>([](frmPrintDocument& d) {
            // The same dialog serves New, Open and Save as; its save button is visible in this
            // mode.
            EXPECT_TRUE(d.cmdSave->isVisible());
            d.txtTitle->setText(QStringLiteral("別の名前"));
            d.cmdSave_Click();
        });
        modPrintFile::mnuFileSaveAs_Click(*editor);
        // The number is assigned by the save, so the test asks just that it differs from 5 and
        // then uses it to find the copied text row.
        EXPECT_NE(editor->m_Layout.Number, 5);
        EXPECT_EQ(caption(), "別の名前 - Dorn [定型印刷]");
        EXPECT_EQ(count("T_印刷テキスト", editor->m_Layout.Number), 1);
        EXPECT_EQ(count("T_印刷", 5), 1);
    });
}

TEST_F(FileCommands, TheCopiesBoxStartsAtOneAndRefusesZero) {
    // The form is driven without exec(): Form_Load() is called by hand to set the starting values,
    // and the OK handler is called directly.
    frmPrintSure sure;
    sure.Form_Load();
    sure.show();
    sure.grab().save(QString::fromStdString((test::outputDir() / "print_layout_sure.png").string()));
    sure.hide();
    EXPECT_EQ(sure.windowTitle(), "Dorn");
    EXPECT_FALSE(sure.m_isOk);
    EXPECT_EQ(sure.imCopies->value(), 1.0);
    EXPECT_FALSE(sure.imCopies->setValue(0));
    // 0 and 256 lie just outside the accepted range of 1 to 255, and setValue() answers false for
    // a value it refuses.
    EXPECT_FALSE(sure.imCopies->setValue(256));
    EXPECT_TRUE(sure.imCopies->setValue(255));
    // An empty box is a separate case from a refused value: it can be reached by deleting the
    // digits, and OK must then leave m_isOk false.
    sure.imCopies->clear();
    sure.cmdOk_Click();
    EXPECT_FALSE(sure.m_isOk) << "no number of copies, no print";
    sure.imCopies->setValue(1);
    sure.cmdOk_Click();
    EXPECT_TRUE(sure.m_isOk);
    EXPECT_EQ(sure.m_Copies, 1);
    // Loading the form again resets the result, so a cancel after an earlier OK is not read as
    // consent to print.
    sure.Form_Load();
    EXPECT_FALSE(sure.m_isOk) << "an earlier OK never carries over";
}

TEST_F(FileCommands, PrintingSetsTheCopiesAndLeavesNoHandlesOnPaper) {
    openLayout();
    const QString out = QString::fromStdString((files / "printed.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    // The layout holds a plain pointer to this local printer, which outlives run() and so is valid
    // for both print calls.
    editor->m_Layout.Printer = &printer;
    run([&] {
        auto& rect = add<clsRect>();
        rect.Mode = 0;
        // A white map, so only the objects mark the paper.
        for (auto& v : editor->m_Layout.Visibility.Layers) v.Draw = false;
        auto& text = add<clsText>();
        text.Left = 2880;
        text.Top = 2880;
        text.Selected = true;
        // Cancelled: nothing printed.
        onModal<frmPrintSure>([](frmPrintSure& s) { s.cmdCancel->click(); });
        // False tells the caller that nothing was printed; the missing output file confirms it.
        EXPECT_FALSE(modPrintFile::mnuFilePrint_Click(*editor));
        EXPECT_FALSE(fs::exists(out.toStdString()));
        // Clears the recorded map calls, so that the draws counted below belong to the printing
        // alone.
        rec.clear();
        onModal<frmPrintSure>([](frmPrintSure& s) {
            s.imCopies->setValue(3);
            s.cmdOk_Click();
        });
        EXPECT_TRUE(modPrintFile::mnuFilePrint_Click(*editor));
        EXPECT_EQ(printer.copyCount(), 3);
        EXPECT_TRUE(text.Selected) << "selected again after printing";
        EXPECT_FALSE(rect.Selected);
        // The frame drawn once, at 300 dpi for the paper; the preview's page is left as it was.
        const auto draws = rec.callsOf("KvrUserDcDrawEx");
        // One draw although three copies were asked for: the copies are left to the printer
        // through copyCount().
        ASSERT_EQ(draws.size(), 1u);
        // 3508 is A4's height at 300 dpi, 297 / 25.4 * 300. The preview below keeps its 96 dpi,
        // where the same height is 1123.
        EXPECT_EQ(draws[0].integer(3), 3508);
        EXPECT_EQ(editor->Page().resolution(), 96);
        EXPECT_EQ(editor->Page().mapLayer().height(), 1123);
        // Beside the box's top left corner the preview shows a handle; the paper shows none.
        ASSERT_TRUE(test::havePoppler());
        const QImage paper = test::rasterisePdf(out, QString::fromStdString(files.path().string()), 72);
        const QImage preview = editor->Page().pageImage(72);
        // Counts dark pixels in an 8 by 8 square just outside the box's top left corner. At 72 dpi
        // a pixel is 1440 / 72 = 20 twips, so the corner at 2880 is pixel 144 and the square
        // covers 135 to 142. It stops short of the corner so that the box's own edge is not
        // counted.
        auto marks = [&](const QImage& img) {
            const int x = int(text.Left / 20.0), y = int(text.Top / 20.0);
            int n = 0;
            for (int dy = -9; dy <= -2; ++dy)
                for (int dx = -9; dx <= -2; ++dx) n += qGray(img.pixel(x + dx, y + dy)) < 160;
            return n;
        };
        // Checked first because it proves that the square lies where a handle is drawn; without
        // it, a count of 0 on paper would say nothing.
        EXPECT_GT(marks(preview), 0) << "the handle is on the preview";
        EXPECT_EQ(marks(paper), 0) << "and not on paper";
    });
}

// The file dialog itself, with the name it proposes for a layout whose name holds quotes
// and a semicolon (the quote replaced), and the name typed with the quote: the PDF written
// is the file named. DORN_PDF_SAVE_SHOT (<file.png>) keeps a picture of the dialog.
TEST_F(FileCommands, APdfOfALayoutNamedWithQuotesIsTheFileNamed) {
    openLayout();
    editor->m_Layout.Name = "都市計画図'A\";テスト";
    // An empty handler takes the recorder out, so the command opens the real file dialog. The
    // previous handler is kept and put back after run().
    const auto answered = ui::setDialogHandler({});
    QString proposed;
    run([&] {
        // Posted before the PDF command, so that it runs in the file dialog's event loop while the
        // command waits.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->setDirectory(QString::fromStdString(files.path().string()));
            // fileNameEdit is the object name Qt gives the name field of its own, non-native file
            // dialog.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            // Read before the field is overwritten, since the proposal and the typed name are
            // checked separately.
            proposed = name->text();
            name->setText(QStringLiteral("都市計画図'A\";テスト.pdf"));
            if (const char* shot = std::getenv("DORN_PDF_SAVE_SHOT")) {
                QElapsedTimer t;
                // Handles events for half a second so that the dialog is fully painted before its
                // picture is taken.
                t.start();
                while (t.elapsed() < 500) QApplication::processEvents();
                // A picture of the whole screen is preferred; when it is empty or the platform is
                // offscreen, the dialog paints itself instead.
                const QImage screen = d->screen() ? d->screen()->grabWindow(0).toImage() : QImage();
                (screen.isNull() || QGuiApplication::platformName() == "offscreen" ? d->grab().toImage() : screen)
                    .save(QString::fromUtf8(shot));
            }
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        EXPECT_TRUE(modPrintFile::mnuPrintPDF_Click(*editor));
    });
    ui::setDialogHandler(answered);
    // The double quote becomes an underscore in the proposal, while the single quote and the
    // semicolon stay. The layout's own name is left as it was.
    EXPECT_EQ(proposed.toStdString(), "都市計画図'A_;テスト.pdf");
    EXPECT_EQ(editor->m_Layout.Name, "都市計画図'A\";テスト");
    EXPECT_TRUE(fs::is_regular_file(files / "都市計画図'A\";テスト.pdf"));
    // The tail after the double quote; a file of this name would mean that the path had been cut
    // at the quote.
    EXPECT_FALSE(fs::exists(files / ";テスト.pdf"));
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
}

TEST_F(FileCommands, APdfOfAnA3LandscapePage) {
    ASSERT_TRUE(test::havePoppler());
    openLayout();
    // An empty device stands for the default printer; paper 8 with orientation 2 gives A3
    // landscape.
    editor->m_Layout.Device = "";
    editor->m_Layout.PaperSize = 8;
    editor->m_Layout.Orientation = 2;
    editor->m_Layout.Name = "A3横";
    const fs::path pdf = files / "A3横.pdf";
    run([&] {
        auto& text = add<clsText>();
        text.Text = "北地区の道路網";
        text.Left = 1440;
        text.Top = 1440;
        text.Width = 5000;
        text.Height = 1500;
        auto& legend = add<clsLegend>();
        legend.Left = 12000;
        legend.Top = 8000;
        legend.ClearList();
        legend.AddList("国道", IconFill, 0, 0x0000FF, "");
        // The fields were written directly, so the preview has to be drawn again before it is
        // compared with the PDF.
        editor->Redraw();
        dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(pdf.string())));
        EXPECT_TRUE(modPrintFile::mnuPrintPDF_Click(*editor));
        ASSERT_EQ(dialogs.requests().size(), 1u);
        const ui::FileDialogOptions& o = dialogs.requests()[0].file;
        EXPECT_EQ(o.fileName, "A3横.pdf");
        EXPECT_TRUE(o.overwritePrompt);
        EXPECT_EQ(o.filter, "PDF ファイル (*.pdf)|*.pdf|全てのファイル (*.*)|*.*|");
        EXPECT_TRUE(boxes.boxes().empty());

        const QString file = QString::fromStdString(pdf.string());
        const auto [w, h] = test::pdfPageSizePoints(file);
        // A3 landscape in points: 420 / 25.4 * 72 = 1190.55 wide and 297 / 25.4 * 72 = 841.89
        // high.
        EXPECT_NEAR(w, 1190.55, 0.01);
        EXPECT_NEAR(h, 841.89, 0.01);
        const QString fonts = test::pdfFonts(file);
        EXPECT_TRUE(fonts.contains("IPA")) << fonts.toStdString();
        // The first two lines of the font list are its heading and rule, so the check starts at
        // the third; blank lines are skipped as well.
        for (const QString& row : fonts.split('\n').mid(2))
            if (!row.trimmed().isEmpty()) {
                EXPECT_TRUE(row.contains(" yes ")) << row.toStdString();
            }
        // The string can be extracted, so the text went into the PDF as characters and not as a
        // picture.
        EXPECT_TRUE(test::pdfText(file).contains(QStringLiteral("北地区の道路網")));

        // The page read back at 100 dpi against the preview's picture of it.
        const QString dir = QString::fromStdString(files.path().string());
        const QImage paper = test::rasterisePdf(file, dir, 100);
        // Scaled to the paper's size because the comparison needs equal pictures, and at 100 dpi
        // the two may round the page's size differently.
        const QImage preview = editor->Page().pageImage(100).scaled(paper.size());
        const QString a = QString::fromStdString((test::outputDir() / "print_layout_pdf_page.png").string());
        const QString b = QString::fromStdString((test::outputDir() / "print_layout_preview_page.png").string());
        ASSERT_TRUE(paper.save(a));
        ASSERT_TRUE(preview.save(b));
        const double e = test::pictureRmse(a, b);
        std::printf("RMSE of the PDF page against the preview: %.4f\n", e);
        // Some difference is expected, as two different renderers smooth edges in their own way;
        // the limit is there to catch misplaced or missing content.
        EXPECT_LT(e, 0.06);
        editor->grab().save(QString::fromStdString((test::outputDir() / "print_layout_a3.png").string()));

        // A file that cannot be written is told.
        dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString((files / "no" / "such" / "x.pdf").string())));
        EXPECT_FALSE(modPrintFile::mnuPrintPDF_Click(*editor));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find("PDFファイルを書き込めませんでした。"), std::string::npos);
        // Cancelled: nothing, no message.
        EXPECT_FALSE(modPrintFile::mnuPrintPDF_Click(*editor));
        // Still the one message from the failed write, so a cancel returns false without a word.
        EXPECT_EQ(boxes.boxes().size(), 1u);
    });
}

TEST_F(FileCommands, TheMainWindowsWayIntoTheEditor) {
    // The list closed: no editor, the pointer as it was.
    onModal<frmPrintDocument>([](frmPrintDocument& d) { d.close(); });
    // This test calls no openLayout(): the editor is passed in unloaded and must stay so when the
    // list is closed without a choice.
    modPrint::OpenPrintDocuments(*editor);
    EXPECT_FALSE(editor->m_isLoad);
    EXPECT_EQ(mainWindow.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(mainWindow.isEnabled());
    // A new layout: the list, then the editor over the main window; the pointer default after.
    bool editorShown = false;
    onModal<frmPrintDocument>([&](frmPrintDocument& d) {
        EXPECT_EQ(d.windowTitle(), "印刷設定の選択");
        EXPECT_TRUE(d.fraOpen->isVisible() && d.fraNew->isVisible());
        // No name is typed, so the layout gets the one the list proposes, which the caption check
        // below expects to be 印刷設定1.
        d.cmdNew_Click();
        // Set up from within the list's handler: the editor opens after the list has closed, while
        // OpenPrintDocuments() is still running, so this is the last chance to arrange for it.
        onModal<frmPrintMain>([&](frmPrintMain& e) {
            editorShown = true;
            EXPECT_EQ(e.windowTitle(), "印刷設定1 - Dorn [定型印刷]");
            EXPECT_EQ(mainWindow.cursor().shape(), Qt::WaitCursor);
            EXPECT_FALSE(mainWindow.isEnabled());
            e.close();
        });
    });
    modPrint::OpenPrintDocuments(*editor);
    // The checks on the editor sit in a handler that might never be called; this makes the test
    // fail if the editor did not open.
    EXPECT_TRUE(editorShown);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(mainWindow.cursor().shape(), Qt::ArrowCursor) << "the default pointer";
    EXPECT_TRUE(mainWindow.isEnabled());
    // Map drawing must be on again once the editor is gone, or the main window's map would no
    // longer be drawn.
    EXPECT_TRUE(map.get_MapDraw());
}

}  // namespace
}  // namespace dorn::testing
