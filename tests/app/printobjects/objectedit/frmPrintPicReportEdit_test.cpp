/*
 * Drives the photo sheet editor: its grid of labels and texts, the presets that refill it, the
 * picture, the font and the colours. A test sets m_PicReport, shows the dialog and works the
 * widgets; the sheet is compared before and after, since edits must reach it on OK alone. A chosen
 * picture is copied into a temp folder under the global PrintImgDir, and ltPicTag carries the path
 * of that copy until OK stores it. The fixture points that global at a temporary directory and
 * puts it back afterwards, so tests do not write among real pictures.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>

#include <filesystem>

#include "app/printobjects/objectedit/frmPrintPicReportEdit.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "tests/app/printobjects/objectedit/edit_fixture.h"

using namespace dorn;
using printobjects::clsPicReport;
using printobjects::PrintFont;
namespace drv = dorn::ui::driver;
namespace fs = std::filesystem;

namespace {

// The font is held by value: the sheet has a pointer, and comparing pointers would miss a change
// made inside the same font object.
struct SheetState {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string img, title1, text1, title2, text2;
    bool show2;
    std::int32_t textColor, headerColor;
    PrintFont font;
    bool operator==(const SheetState&) const = default;
};
SheetState stateOf(const clsPicReport& s) {
    SheetState st{{}, s.ImgFileName, s.Title1, s.Text1, s.Title2, s.Text2, s.ShowText2, s.TextColor, s.HeaderColor,
                  s.TextFont ? *s.TextFont : PrintFont{}};
    // Headers count from 1 up to and including HeaderCount(); the vector here starts at 0.
    for (int i = 1; i <= s.HeaderCount(); ++i) st.headers.emplace_back(s.GetHeader(i), s.GetHeaderText(i));
    return st;
}

class PicReportEditTest : public ::testing::Test {
protected:
    PicReportEditTest() {
        savedImgDir_ = modGlobal::PrintImgDir;
        // The trailing slash belongs to the value. The old one is kept because this is a global
        // that outlives the test.
        modGlobal::PrintImgDir = dir.path().toStdString() + "/";
        // Clearing first leaves exactly the two rows added here, whatever a new sheet starts with.
        sheet.ClearHeader();
        sheet.AddHeader("名称", "一の橋");
        sheet.AddHeader("所在", "上流");
        sheet.Text1 = "本文";
        sheet.Text2 = "補足";
    }
    // Runs after a failed test too, so later tests find the directory they had.
    ~PicReportEditTest() override { modGlobal::PrintImgDir = savedImgDir_; }
    void open() {
        f.m_PicReport = &sheet;
        f.show();
    }
    // No format is given, so Qt picks it from the extension of the name, whether that is .png,
    // .jpg or .JPG.
    std::string picture(const char* name) const {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::blue);
        img.save(dir.filePath(name));
        return dir.filePath(name).toStdString();
    }
    // Grid rows count from 1; column 1 holds the labels and column 2 the texts.
    QStringList column(int col) const {
        QStringList out;
        for (int r = 1; r <= f.ssHeader->maxRows(); ++r) out.push_back(f.ssHeader->text(col, r));
        return out;
    }
    std::vector<fs::path> tempFiles() const {
        std::vector<fs::path> out;
        std::error_code ec;
        // With the error code, a temp folder that does not exist yet gives an empty list instead
        // of an exception, which the tests for no copy rely on.
        for (const auto& e : fs::directory_iterator(fs::path(modGlobal::PrintImgDir) / "temp", ec)) out.push_back(e.path());
        return out;
    }

    QTemporaryDir dir;
    clsPicReport sheet;
    frmPrintPicReportEdit f;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;

private:
    std::string savedImgDir_;
};

}  // namespace

// A preset replaces the labels, the titles and the row count, while the texts stay by position.
// Two rows under preset 1 become four: the first two texts remain beside their new labels, and the
// added rows have empty texts.
TEST_F(PicReportEditTest, EachPresetWritesItsLabelsAndTitlesAndKeepsTheTexts) {
    struct Case {
        int preset;
        QStringList labels, texts;
        const char *title1, *title2;
        bool show2;
    } cases[] = {
        {0, {"施設名", "施設分類", "完成年度"}, {"一の橋", "上流", ""}, "施設の目的、概要", "主要な河川環境構造物", true},
        {1, {"施設名", "市町村", "所在地", "指定"}, {"一の橋", "上流", "", ""}, "概要", "", false},
        {2, {"地点名", "調査年度", "調査日時"}, {"一の橋", "上流", ""}, "利用状況", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        clsPicReport s = sheet;
        frmPrintPicReportEdit e;
        e.m_PicReport = &s;
        e.show();
        ASSERT_EQ(e.cmbPreset->count(), 3);
        drv::pickItem(*e.cmbPreset, c.preset);
        // Drops whatever was recorded while opening, so the count below is the overwrite question
        // alone.
        boxes.clear();
        boxes.answer(ui::ResOk);
        drv::click(*e.cmdFill);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "設定を上書きします。\r\nよろしいですか？");
        EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Exclamation);
        EXPECT_EQ(e.txtTitle1->text(), c.title1);
        EXPECT_EQ(e.txtTitle2->text(), c.title2);
        EXPECT_EQ(e.chkShow2->isChecked(), c.show2);
        EXPECT_EQ(e.txtText1->toPlainText(), "本文");
        EXPECT_TRUE(e.cmdDel->isEnabled());
        // The label column takes the header colour, new rows too.
        EXPECT_EQ(e.ssHeader->backColor(1, e.ssHeader->maxRows()), printobjects::ToQColor(s.HeaderColor));
        if (c.preset == 2) {
            drv::click(*e.cmdAdd);  // the preset's three rows only: nothing waits beyond them
            EXPECT_EQ(e.ssHeader->text(1, 4), "");
            // Takes the trial row away again; otherwise OK would store four headers against the
            // three expected.
            e.ssHeader->setMaxRows(3);
        }
        drv::click(*e.cmdApply);
        ASSERT_EQ(s.HeaderCount(), c.labels.size());
        for (int i = 1; i <= s.HeaderCount(); ++i) {
            EXPECT_EQ(QString::fromStdString(s.GetHeader(i)), c.labels[i - 1]);
            EXPECT_EQ(QString::fromStdString(s.GetHeaderText(i)), c.texts[i - 1]);
        }
        EXPECT_EQ(s.Title1, c.title1);
        EXPECT_EQ(s.ShowText2, c.show2);
        EXPECT_EQ(s.Text1, "本文");
        // The second text survives even where the preset hides its section, so showing it again
        // brings the text back.
        EXPECT_EQ(s.Text2, "補足");
    }
}

TEST_F(PicReportEditTest, ADeclinedPresetChangesNothing) {
    open();
    boxes.answer(ui::ResCancel);
    drv::click(*f.cmdFill);
    EXPECT_EQ(column(1), (QStringList{"名称", "所在"}));
    // The fixture sets no title, so this is the one a new sheet brings.
    EXPECT_EQ(f.txtTitle1->text(), "タイトル1");
}

TEST_F(PicReportEditTest, DeletingAsksByRowNumberAndNeverTakesTheLastRow) {
    sheet.AddHeader("年度", "2010");
    open();
    dorn::testing::screenshot(f, "frmPrintPicReportEdit");
    EXPECT_EQ(f.windowTitle(), "写真票の編集 ");
    EXPECT_EQ(column(1), (QStringList{"名称", "所在", "年度"}));
    EXPECT_EQ(column(2), (QStringList{"一の橋", "上流", "2010"}));
    // The cell is given as column, then row: row 2 becomes the current one, and the question names
    // that number.
    drv::clickCell(*f.ssHeader, 1, 2);
    boxes.answer(ui::ResCancel);
    drv::click(*f.cmdDel);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "2行目を削除します。\r\nよろしいですか？");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Exclamation);
    EXPECT_EQ(boxes.boxes()[0].title, "");  // the program's own title
    EXPECT_EQ(f.ssHeader->maxRows(), 3);
    // Row 2 is still current after the declined question, so the second press needs no new click
    // in the grid.
    boxes.answer(ui::ResOk);
    drv::click(*f.cmdDel);
    EXPECT_EQ(column(1), (QStringList{"名称", "年度"}));
    EXPECT_TRUE(f.cmdDel->isEnabled());
    boxes.answer(ui::ResOk);
    drv::clickCell(*f.ssHeader, 1, 1);
    drv::click(*f.cmdDel);
    EXPECT_EQ(column(1), (QStringList{"年度"}));
    // One row is left, and the button goes off with it.
    EXPECT_FALSE(f.cmdDel->isEnabled());
    boxes.clear();
    f.cmdDel->setEnabled(true);  // even pressed, the last row stays
    drv::click(*f.cmdDel);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(f.ssHeader->maxRows(), 1);
    drv::click(*f.cmdApply);
    ASSERT_EQ(sheet.HeaderCount(), 1);
    // The text moved up together with its label: 2010 belonged to the third row and is now the
    // first.
    EXPECT_EQ(sheet.GetHeaderText(1), "2010");
}

TEST_F(PicReportEditTest, ASheetWithoutRowsOpensEmptyAndStoresNone) {
    sheet.ClearHeader();
    open();
    EXPECT_EQ(f.ssHeader->maxRows(), 0);
    EXPECT_FALSE(f.cmdDel->isEnabled());
    drv::click(*f.cmdApply);
    // No blank row is made up for an empty sheet, neither in the grid nor on OK.
    EXPECT_EQ(sheet.HeaderCount(), 0);
    EXPECT_TRUE(f.changed());
}

TEST_F(PicReportEditTest, CancelAfterChoosingAPictureKeepsTheSheetsAndTheCopyInTemp) {
    sheet.ImgFileName = picture("old.png");
    const SheetState before = stateOf(sheet);
    open();
    // The picture already stored in the sheet is shown on opening, before a new one is chosen.
    EXPECT_FALSE(f.ltPic->pixmap().isNull());
    const std::string chosen = picture("chosen.JPG");
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(chosen)));
    drv::click(*f.cmdPic);
    ASSERT_EQ(tempFiles().size(), 1u);
    const fs::path copy = tempFiles()[0];
    // The copy's extension is in lower case although the chosen file ends in .JPG.
    EXPECT_EQ(copy.extension(), ".jpg");
    EXPECT_EQ(f.ltPicTag, copy.string());
    EXPECT_EQ(dialogs.requests()[0].file.filter, "画像ファイル (*.jpg;*.jpeg;*.gif;*.bmp)|*.jpg;*.jpeg;*.gif;*.bmp");
    drv::click(*f.cmdCancel);
    EXPECT_EQ(stateOf(sheet), before);
    // Cancel drops the path but deletes neither the copy nor the file it was made from.
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(PicReportEditTest, PicturesChosenTwiceInOneSecondGetCopiesOfTheirOwn) {
    open();
    const std::string a = picture("a.jpg"), b = picture("b.jpg");
    // Both answers are queued up front and used in order, one per click, which keeps the two
    // choices close together in time.
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(a)));
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(b)));
    drv::click(*f.cmdPic);
    const std::string first = f.ltPicTag;
    drv::click(*f.cmdPic);
    // Were the names equal, the second copy would replace the first, and a path already handed out
    // would show another picture.
    EXPECT_NE(f.ltPicTag, first);
    EXPECT_EQ(tempFiles().size(), 2u);
    EXPECT_TRUE(fs::exists(first));
    drv::click(*f.cmdApply);
    EXPECT_EQ(sheet.ImgFileName, f.ltPicTag);
}

TEST_F(PicReportEditTest, APictureThatCannotBeReadIsToldAndTheOldPathStays) {
    sheet.ImgFileName = dir.filePath("gone.jpg").toStdString();
    // The stored file does not exist. Opening shows no picture but keeps the path; that it raised
    // no box follows from the single box counted after the next choice.
    open();
    EXPECT_TRUE(f.ltPic->pixmap().isNull());
    EXPECT_EQ(f.ltPicTag, sheet.ImgFileName);
    QFile text(dir.filePath("text.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    // Closing writes the buffered text out before the editor tries to read it.
    text.close();
    dialogs.answer(ui::DialogAnswer::withPath(dir.filePath("text.jpg")));
    drv::click(*f.cmdPic);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "画像ファイルとして読み込めません。\r\n" + dir.filePath("text.jpg").toStdString());
    EXPECT_EQ(f.ltPicTag, sheet.ImgFileName);
    // The unreadable file leaves no copy behind, so a refused choice has no trace in the temp
    // folder.
    EXPECT_TRUE(tempFiles().empty());
    dialogs.answer(ui::DialogAnswer::withPath(dir.filePath("missing.jpg")));
    drv::click(*f.cmdPic);
    EXPECT_EQ(boxes.boxes().size(), 2u);
    drv::click(*f.cmdApply);
    // OK writes back the path the sheet came with, though that file is missing and two choices
    // failed in between.
    EXPECT_EQ(sheet.ImgFileName, dir.filePath("gone.jpg").toStdString());
}

// A caption's "(&T)" marks its shortcut: a label shows the "&" itself unless it names the
// control it belongs to.
TEST_F(PicReportEditTest, EveryShortcutCaptionNamesItsControl) {
    open();
    int marked = 0;
    for (const QLabel* label : f.findChildren<QLabel*>()) {
        if (!label->text().contains(QStringLiteral("(&"))) continue;
        ++marked;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    // Without a lower bound the test would pass on a form where no caption matched at all.
    EXPECT_GE(marked, 2);
}

// A photo larger than the reader takes whole is shown, read at the preview's size.
TEST_F(PicReportEditTest, ALargePhotoIsTaken) {
    // Decoded whole at three bytes per pixel this is 324,000,000 bytes, so the preview must come
    // from a scaled read.
    QImage photo(12000, 9000, QImage::Format_RGB888);
    photo.fill(QColor(30, 160, 60));
    ASSERT_TRUE(photo.save(dir.filePath("large.jpg"), "JPEG", 80));
    // Frees that memory before the editor reads the file.
    photo = QImage();
    open();
    dialogs.answer(ui::DialogAnswer::withPath(dir.filePath("large.jpg")));
    drv::click(*f.cmdPic);
    // The text after << is evaluated just when the expectation fails, and then there is a box for
    // front() to return.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    ASSERT_FALSE(f.ltPic->pixmap().isNull());
    // The preview keeps the 4 to 3 shape; the tolerance allows for rounding to whole pixels.
    EXPECT_NEAR(double(f.ltPic->pixmap().width()) / f.ltPic->pixmap().height(), 4.0 / 3, 0.02);
    EXPECT_EQ(f.ltPicTag, tempFiles().at(0).string());
}

TEST_F(PicReportEditTest, FontAndColoursAreEditedOnCopiesAndWrittenOnOk) {
    sheet.TextFont->Strikethrough = true;
    // Keeps the pointer, not the contents, to check later that OK changes the existing font object
    // instead of putting another in its place.
    const auto font = sheet.TextFont;
    open();
    // A confirmed dialog without a change keeps the strikethrough.
    dialogs.answer(ui::DialogAnswer::withFont({"ＭＳ Ｐゴシック", 8, false, false, false, true}));
    drv::click(*f.cmdFont);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_TRUE(dialogs.requests()[0].font.strikethrough);
    dialogs.answer(ui::DialogAnswer::withColor(QColor(255, 0, 0)));
    drv::click(*f.picBackColor);
    EXPECT_EQ(f.ssHeader->backColor(1, 2), QColor(255, 0, 0));
    // The header colour belongs to the label column; the texts beside it keep their background.
    EXPECT_NE(f.ssHeader->backColor(2, 2), QColor(255, 0, 0));
    dialogs.answer(ui::DialogAnswer::withColor(QColor(0, 0, 255)));
    drv::click(*f.picTextColor);
    drv::replaceText(*f.txtTitle2, "補足の題");
    drv::click(*f.chkShow2);
    EXPECT_EQ(sheet.HeaderColor, 0xFFFFC0);  // nothing before OK
    drv::click(*f.cmdApply);
    EXPECT_EQ(sheet.TextFont, font);
    EXPECT_TRUE(sheet.TextFont->Strikethrough);
    // Red sits in the lowest byte, so pure red is 0x0000FF and the blue text colour below is
    // 0xFF0000.
    EXPECT_EQ(sheet.HeaderColor, 0x0000FF);
    EXPECT_EQ(sheet.TextColor, 0xFF0000);
    EXPECT_EQ(sheet.Title2, "補足の題");
    EXPECT_FALSE(sheet.ShowText2);
}

TEST_F(PicReportEditTest, OkWithoutChangesRewritesTheSameSheet) {
    // A path to a missing picture is part of the state that must survive, so OK cannot drop what
    // it failed to show.
    sheet.ImgFileName = dir.filePath("gone.jpg").toStdString();
    const SheetState before = stateOf(sheet);
    open();
    drv::click(*f.cmdApply);
    EXPECT_TRUE(f.changed());
    EXPECT_EQ(stateOf(sheet), before);
}

TEST_F(PicReportEditTest, AFailedLoadDisablesOkAndLeavesTheSheet) {
    const SheetState before = stateOf(sheet);
    // Whichever part of the load breaks, even the last, OK must stay off, or half-filled controls
    // would overwrite the sheet.
    for (const char* step : {"font", "headers", "picture", "texts", "presets"}) {
        SCOPED_TRACE(step);
        ui::MessageBoxRecorder told;
        dorn::testing::FailingLoadStep failing(step);
        frmPrintPicReportEdit e;
        e.m_PicReport = &sheet;
        e.show();
        EXPECT_TRUE(dorn::testing::toldLoadFailure(told));
        EXPECT_FALSE(e.cmdApply->isEnabled());
        e.cmdApply->click();
        EXPECT_FALSE(e.changed());
        EXPECT_EQ(stateOf(sheet), before);
    }
}
