// The Insert menu, the toolbar's keys and drop-down, and the frame pan held on a move button.

#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <fstream>

#include "app/print/layout/frmPrintMain_file.h"
#include "app/printobjects/document/print_layout.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsText.h"
#include "common/ui/dialogs.h"
#include "tests/app/print/layout/editing_fixture.h"
#include "tests/support/pdf_probes.h"

namespace dorn::testing {
namespace {

using namespace printobjects;
namespace fs = std::filesystem;

// Commands are triggered directly on an editor that need not be shown; tests that need real keys,
// mouse events or timers use run. File dialogs are answered by the recorder, so none waits for a
// user.
class Insert : public EditingFixture {
protected:
    ui::DialogRecorder dialogs;
    // The format is passed explicitly, so the content does not depend on the extension in the
    // name.
    std::string picture(const std::string& name, int w, int h, const char* format) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const fs::path p = files / name;
        EXPECT_TRUE(img.save(QString::fromStdString(p.string()), format));
        return p.string();
    }
    std::size_t tempFiles() const {
        std::size_t n = 0;
        // Copied pictures have an extension and the folder's marker file has no dot in its name,
        // so an untouched folder counts as 0.
        for (const auto& e : fs::directory_iterator(imgDir / "temp")) n += e.path().filename().string().find('.') != std::string::npos;
        return n;
    }
    // Queues a single answer. A dialog that finds none queued counts as cancelled, which the
    // refusal test uses.
    void choose(const std::string& path) { dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path))); }
    // The point is in the toolbar's own coordinates, as tbMenu_MouseDown takes them. A button
    // without a widget gives (-1, -1), which lies outside the toolbar.
    QPoint centreOf(const char* key) const {
        QWidget* w = editor->tbMenu->widgetForAction(editor->tbButton(key));
        return w ? w->geometry().center() : QPoint(-1, -1);
    }
};

// The old text holds slot 1, so the five commands fill slots 2 to 6 and the toolbar adds 7 and 8.
// A new object comes in unselected and also takes the selection from the others.
TEST_F(Insert, EachClassIsAppendedAloneOnTopAndPlaced) {
    auto& old = add<clsText>(100, 100);
    old.Selected = true;
    const std::pair<QAction*, const char*> commands[] = {{editor->mnuInsertText, "Text"},
                                                         {editor->mnuInsertTable, "Table"},
                                                         {editor->mnuInsertRect, "Rect"},
                                                         {editor->mnuInsertPicReport, "PicReport"},
                                                         {editor->mnuInsertLegendEmpty, "Legend"}};
    for (const auto& [action, name] : commands) {
        action->trigger();
        // The newest object is always the last slot, which is also the top of the drawing order.
        const std::int32_t n = editor->m_Layout.Objects.UBound();
        EXPECT_EQ(editor->m_Layout.Objects[std::size_t(n)]->ClassName(), name);
        EXPECT_FALSE(editor->m_Layout.Objects[std::size_t(n)]->Selected);
    }
    EXPECT_FALSE(old.Selected);
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 6);
    // The rectangle is in slot 4, so the cascade puts it 4 x 200 = 800 twips from the left.
    EXPECT_EQ(dynamic_cast<clsRect&>(*editor->m_Layout.Objects[4]).Left, 800);  // its own 0 and 4 steps
    EXPECT_TRUE(editor->m_Dirty);
    // The toolbar's keys and the legend drop-down reach the same commands.
    editor->tbMenu_ButtonClick("Rect");
    EXPECT_EQ(editor->m_Layout.Objects[7]->ClassName(), "Rect");
    editor->tbButton("Legend")->menu()->actions().at(1)->trigger();  // "空の凡例"
    EXPECT_EQ(editor->m_Layout.Objects[8]->ClassName(), "Legend");
    // An unknown key is ignored: no error and no object.
    editor->tbMenu_ButtonClick("NoSuchKey");
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 8);
}

TEST_F(Insert, APictureTakesItsPixelSizeInTwips) {
    choose(picture("photo.jpg", 640, 480, "JPG"));
    editor->mnuInsertImage->trigger();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].file.filter, "画像ファイル (*.jpg;*.jpeg;*.gif;*.bmp)|*.jpg;*.jpeg;*.gif;*.bmp");
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 1);
    auto& pic = dynamic_cast<clsPic&>(*editor->m_Layout.Objects[1]);
    // At 15 twips a pixel, 640 becomes 9600 and 480 becomes 7200.
    EXPECT_EQ(pic.Width, 9600);
    EXPECT_EQ(pic.Height, 7200);
    // The object refers to the copy in the temp folder, not to the file the user chose, so the
    // layout does not depend on the original staying where it is.
    EXPECT_EQ(fs::path(pic.FileName).parent_path(), imgDir / "temp");
    EXPECT_EQ(fs::path(pic.FileName).extension(), ".jpg");
    EXPECT_TRUE(fs::exists(pic.FileName));
    EXPECT_TRUE(editor->m_Dirty);
    EXPECT_TRUE(boxes.boxes().empty());
    // A second one in the same second gets a copy of its own.
    choose(picture("other.jpg", 10, 10, "JPG"));
    editor->mnuInsertImage->trigger();
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 2);
    EXPECT_NE(dynamic_cast<clsPic&>(*editor->m_Layout.Objects[2]).FileName, pic.FileName);
    // A picture the header reader does not know, but with a size, is taken.
    choose(picture("scan.tif", 4, 2, "TIFF"));
    editor->mnuInsertImage->trigger();
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 3);
    // 4 pixels x 15 twips = 60, so the size came from the decoded picture.
    EXPECT_EQ(dynamic_cast<clsPic&>(*editor->m_Layout.Objects[3]).Width, 60);
}

TEST_F(Insert, PicturesWithoutASizeOrThatDoNotLoadAreRefused) {
    // Not a picture at all.
    const fs::path text = files / "note.jpg";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the command reads it.
    std::ofstream(text) << "not a picture";
    choose(text.string());
    editor->mnuInsertImage->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "画像ファイルとして読み込めません。\r\n" + text.string());
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 0);
    EXPECT_EQ(tempFiles(), 0u);
    // A JPEG the decoder reads but whose header gives no size: a fill byte before a marker.
    const std::string good = picture("fill.jpg", 64, 48, "JPG");
    QFile f(QString::fromStdString(good));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // A JPEG begins with the two bytes FF D8, so position 2 is just before the next marker. The
    // format allows extra FF bytes there.
    bytes.insert(2, char(0xFF));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // Checks the test's own premise: the decoder must still read the file, otherwise the refusal
    // below would be the first one again and not the missing size.
    ASSERT_FALSE(QImage(QString::fromStdString(good)).isNull());
    choose(good);
    editor->mnuInsertImage->trigger();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "画像の大きさを読み取れないため、挿入できません。");
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 0);
    EXPECT_EQ(tempFiles(), 0u);  // the copy is gone, the folder's marker stays
    EXPECT_TRUE(fs::exists(imgDir / "temp" / "!! ここに保存しないで下さい !!"));
    // Cancelled: nothing.
    editor->mnuInsertImage->trigger();
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_FALSE(editor->m_Dirty);
}

// A 12,000 x 9,000 photo, at 15 twips a pixel 3.2 m x 2.4 m, is put within the page's
// printable area at its own aspect, keeps that place through a save and a reopening, and its
// pixels reach the PDF; a small one keeps its pixel size (above).
TEST_F(Insert, ALargePhotoIsPlacedWithinThePageAndComesOutInThePdf) {
    // The PDF is turned into pixels by poppler's tools, so without them the whole test is skipped,
    // not failed.
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    const fs::path file = files / "huge.jpg";
    ASSERT_TRUE(test::writeHalvesJpeg(QString::fromStdString(file.string()), 12000, 9000));
    // Set before the insertion, because the picture is fitted to the area the margins leave.
    editor->m_Layout.MLeft = 20, editor->m_Layout.MTop = 25;
    choose(file.string());
    editor->mnuInsertImage->trigger();
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 1);
    const double pageW = editor->Page().pageWidth(), pageH = editor->Page().pageHeight();
    const PageArea area = PrintableArea(editor->m_Layout, pageW, pageH);
    // Used twice, right after the insertion and after the reload, so saving must lose neither
    // place nor size.
    auto placed = [&](const clsPic& pic) {
        EXPECT_NEAR(pic.Left, area.Left, 1);
        EXPECT_NEAR(pic.Top, area.Top, 1);
        // A4 upright: the width is what holds it.
        EXPECT_NEAR(pic.Width, area.Width, 1);
        EXPECT_LE(pic.Top + pic.Height, area.Top + area.Height);
        // 12000 : 9000 is 4 : 3. The upright area is taller than wide, so the width is filled and
        // the height becomes three quarters of it, well short of the bottom.
        EXPECT_NEAR(double(pic.Width) / pic.Height, 4.0 / 3.0, 0.001);
    };
    placed(dynamic_cast<clsPic&>(*editor->m_Layout.Objects[1]));

    ASSERT_TRUE(editor->SavePrintLayout(1, false));
    // The objects are dropped before loading, so what is checked next was read from the database.
    // References to the earlier objects end here, and the picture is fetched again below.
    editor->ClearObj();
    ASSERT_TRUE(editor->LoadPrintData(1));
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 1);
    const auto& pic = dynamic_cast<clsPic&>(*editor->m_Layout.Objects[1]);
    placed(pic);

    const fs::path pdf = files / "photo.pdf";
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(pdf.string())));
    ASSERT_TRUE(modPrintFile::mnuPrintPDF_Click(*editor));
    EXPECT_TRUE(boxes.boxes().empty());
    const int dpi = 36;
    const QImage paper = test::rasterisePdf(QString::fromStdString(pdf.string()), QString::fromStdString(files.path().string()), dpi);
    ASSERT_FALSE(paper.isNull());
    // At 36 dots an inch a pixel is 1440 / 36 = 40 twips.
    const auto px = [&](double twips) { return int(twips * dpi / 1440); };
    const int y = px(pic.Top + pic.Height / 2.0);
    // A quarter and three quarters of the width are the middles of the red and the blue half, far
    // from the seam. The colour limits are wide because JPEG and scaling shift the values.
    const QColor left = paper.pixelColor(px(pic.Left + pic.Width / 4.0), y);
    const QColor right = paper.pixelColor(px(pic.Left + pic.Width * 3 / 4.0), y);
    EXPECT_GT(left.red(), 150);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 150);
    EXPECT_LT(right.red(), 60);
    // The printable area's edge stays white.
    EXPECT_EQ(paper.pixelColor(px(area.Left) - 3, y), QColor(Qt::white));
}

// The faces are full-width characters on their squares, the file and insert buttons alike
// (a Latin letter stands thinner and shorter); the four move buttons show arrows.
TEST_F(Insert, EveryToolbarFaceFillsItsSquareAlike) {
    int faces = 0;
    for (QAction* a : editor->tbMenu->actions()) {
        const std::string key = a->objectName().toStdString();
        // Leaves out separators, actions without a name or an icon, and names that begin with
        // Move, since rfind at position 0 tests the prefix.
        if (a->isSeparator() || key.empty() || a->icon().isNull() || key.rfind("Move", 0) == 0) continue;
        ++faces;
        const QImage face = a->icon().pixmap(16, 16).toImage();
        // The box starts inside out, so a face with no ink gives a negative width and fails the
        // checks instead of passing them.
        int l = face.width(), r = -1, t = face.height(), b = -1;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (qAlpha(face.pixel(x, y)) > 96) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        EXPECT_GE(r - l + 1, 10) << key;
        EXPECT_GE(b - t + 1, 10) << key;
    }
    // Guards against a loop that skips everything. Adding or removing a button with a character
    // face changes this number.
    EXPECT_EQ(faces, 18);
}

// The mode is entered by the toolbar and left by the menu, so both roads must act on one state,
// with the menu's tick and the button's following it. Entering marks the layout although no object
// is added yet.
TEST_F(Insert, LineModeTwiceLeavesNothing) {
    editor->tbMenu_ButtonClick("Line");
    EXPECT_TRUE(editor->m_LineMode);
    EXPECT_TRUE(editor->mnuInsertLine->isChecked());
    EXPECT_TRUE(editor->tbButton("Line")->isChecked());
    ASSERT_NE(editor->m_DrawLine, nullptr);
    EXPECT_FLOAT_EQ(editor->m_DrawLine->Weight, 1);
    EXPECT_TRUE(editor->m_Dirty);
    editor->mnuInsertLine->trigger();
    EXPECT_FALSE(editor->m_LineMode);
    EXPECT_FALSE(editor->mnuInsertLine->isChecked());
    EXPECT_FALSE(editor->tbButton("Line")->isChecked());
    // Leaving the mode throws away the line in preparation; it never reaches the layout's objects.
    EXPECT_EQ(editor->m_DrawLine, nullptr);
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 0);
}

TEST_F(Insert, EscapeEndsLineDrawing) {
    run([&] {
        editor->mnuInsertLine->trigger();
        // The click starts a line, so Escape has to drop a line already begun, not merely switch
        // the mode off. The editor itself must stay open.
        QTest::mouseClick(editor->VSPrv, Qt::LeftButton, {}, at(1050, 1050));
        QTest::keyClick(editor->VSPrv, Qt::Key_Escape);
        EXPECT_FALSE(editor->m_LineMode);
        EXPECT_FALSE(editor->mnuInsertLine->isChecked());
        EXPECT_EQ(editor->m_Layout.Objects.UBound(), 0);
        EXPECT_TRUE(editor->isVisible());
    });
}

TEST_F(Insert, AMoveClickStepsTheFrameByAHundredthOfTheScale) {
    struct Case {
        const char* key;
        // The step is the scale divided by 100: 25 units at 2500 and 100 at 10000. The keys 1 to 4
        // stand for up, left, down and right, and Y grows upwards.
        double zoom, dx, dy;
    } cases[] = {{"Move1", 2500, 0, 25}, {"Move2", 2500, -25, 0}, {"Move3", 10000, 0, -100}, {"Move4", 10000, 100, 0}};
    run([&] {
        for (const Case& c : cases) {
            // Put back for every case, so the steps do not add up.
            editor->m_Layout.X = 1000, editor->m_Layout.Y = 2000;
            editor->m_Layout.Zoom = vb::Currency::fromDouble(c.zoom);
            const std::size_t renders = rec.callsOf("KvrUserDcDrawEx").size();
            editor->tbButton(c.key)->trigger();
            EXPECT_DOUBLE_EQ(editor->m_Layout.X, 1000 + c.dx) << c.key;
            EXPECT_DOUBLE_EQ(editor->m_Layout.Y, 2000 + c.dy) << c.key;
            // One click draws the map exactly once.
            EXPECT_EQ(rec.callsOf("KvrUserDcDrawEx").size(), renders + 1) << c.key;
        }
        EXPECT_TRUE(editor->m_Dirty);
    });
}

TEST_F(Insert, HoldingAMoveButtonRepeatsEveryQuarterSecond) {
    run([&] {
        editor->m_Layout.Zoom = vb::Currency::fromDouble(10000);
        QWidget* button = editor->tbMenu->widgetForAction(editor->tbButton("Move2"));
        ASSERT_NE(button, nullptr);
        const std::size_t renders = rec.callsOf("KvrUserDcDrawEx").size();
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_TRUE(editor->tmrMove->isActive());
        EXPECT_EQ(editor->tmrMove->interval(), 250);
        EXPECT_EQ(editor->m_MoveButton, 2);
        // Ticks fall at 250 and 500 ms and the next at 750, so 640 ms takes in two of them with
        // more than 100 ms to spare on either side.
        QTest::qWait(640);
        const double held = editor->m_Layout.X;
        // Starting from 0, two ticks of 10000 / 100 = 100 units to the left give -200.
        EXPECT_DOUBLE_EQ(held, -200);  // two ticks, the map alone drawn at each
        EXPECT_EQ(rec.callsOf("KvrUserDcDrawEx").size(), renders + 2);
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_FALSE(editor->tmrMove->isActive());
        EXPECT_DOUBLE_EQ(editor->m_Layout.X, -300);  // the click's own step on release

        // After the scale box applied a scale, the press starts no repeat; a right press neither.
        editor->m_ScaleApplied = true;
        editor->tbMenu_MouseDown(1, 0, centreOf("Move1").x(), centreOf("Move1").y());
        EXPECT_FALSE(editor->tmrMove->isActive());
        // The press uses the flag up, so only the first press after a scale change is kept from
        // repeating.
        EXPECT_FALSE(editor->m_ScaleApplied);
        editor->tbMenu_MouseDown(2, 0, centreOf("Move1").x(), centreOf("Move1").y());
        EXPECT_FALSE(editor->tmrMove->isActive());
        // Elsewhere on the toolbar: no repeat.
        editor->tbMenu_MouseDown(1, 0, centreOf("Text").x(), centreOf("Text").y());
        EXPECT_FALSE(editor->tmrMove->isActive());
        // A press away from the move buttons leaves no direction behind for a later tick.
        EXPECT_EQ(editor->m_MoveButton, 0);
    });
}

TEST_F(Insert, FileButtonsFollowTheirMenuCommands) {
    for (const char* key : {"New", "Open", "Print", "PrintPDF"}) {
        QAction* menu = key == std::string("New")     ? editor->mnuFileNew
                        : key == std::string("Open")  ? editor->mnuFileOpen
                        : key == std::string("Print") ? editor->mnuFilePrint
                                                      : editor->mnuPrintPDF;
        // The button must have the menu command's state both as it stands now and after the
        // command is enabled below.
        EXPECT_EQ(editor->tbButton(key)->isEnabled(), menu->isEnabled()) << key;
        menu->setEnabled(true);
        EXPECT_TRUE(editor->tbButton(key)->isEnabled()) << key;
        // The commands themselves open their dialogs; here only the road to them counts.
        QObject::disconnect(menu, &QAction::triggered, nullptr, nullptr);
        QSignalSpy spy(menu, &QAction::triggered);
        editor->tbButton(key)->trigger();
        // One click on the button triggers the menu command exactly once, so the button has no
        // second path of its own.
        EXPECT_EQ(spy.count(), 1) << key;
    }
    // Save writes the layout under its number at once.
    editor->SetDirty();
    editor->tbButton("Save")->trigger();
    EXPECT_FALSE(editor->m_Dirty);
    EXPECT_EQ(caption(), "印刷設定1 - Dorn [定型印刷]");
    auto rows = db().OpenRecordset("SELECT [Name] FROM [T_印刷] WHERE [No]=1");
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->Get("Name").toString(), "印刷設定1");
    // The tooltips as the user reads them.
    EXPECT_EQ(editor->tbButton("PicReport")->toolTip(), "写真票");
    EXPECT_EQ(editor->tbButton("Move4")->toolTip(), "右に移動");
}

}  // namespace
}  // namespace dorn::testing
