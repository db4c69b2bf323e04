// The preview window: its size for an image on the screen, the zoom controls and the modes.

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QToolButton>

#include "common/ui/messagebox.h"
#include "picturelist/f_Prev.h"
#include "picturelist/picture_viewer.h"
#include "tests/picturelist/filmo2_fixture.h"

namespace dorn::picturelist::test {
namespace {

// The tests go from plain functions to the whole window: tables for previewSize and FormatZoom,
// then f_Prev driven through its own methods without a user. In the window, setData has to come
// first, as it sets the caption, image, size and zoom that the later steps change. After a zoom
// step the window, the viewer and the combo box must agree. Sizes are in twips, 15 to a pixel
// here.
TEST(PreviewSize, FollowsTheImageAndTheScreen) {
    struct Case {
        const char* what;
        double W, H;
        PreviewSize want;
    };
    // The viewer's top at 540 on a screen of 19200 × 14400 twips.
    const Case cases[] = {
        {"small: raised to the minimum width", 3000, 2000, {4110, 3310, 100}},
        {"taller than the screen", 6000, 20000, {4207, 13800, 62}},
        {"wider than the screen", 24000, 6000, {19200, 6110, 80}},
        {"both, square", 30000, 30000, {12950, 13800, 42}},
        {"both, tall", 30000, 60000, {6705, 13800, 21}},
        {"both, wide", 60000, 15000, {19200, 6110, 32}},
        {"not loaded", 0, 0, {4110, 1310, 100}},
    };
    for (const Case& k : cases) {
        // For 6000 × 20000 the height is capped at 13800, and 1310 of it lies outside the image.
        // The remaining 12490 of 20000 give 62 %, and the width is 6000 × 0.6245 + 460 = 4207. The
        // returned zoom is rounded but the size uses the exact ratio: the square image gets 42 %,
        // yet its width is 12490 + 460 = 12950.
        const PreviewSize s = previewSize(k.W, k.H, 540, 19200, 14400);
        EXPECT_EQ(s.width, k.want.width) << k.what;
        EXPECT_EQ(s.height, k.want.height) << k.what;
        EXPECT_EQ(s.zoom, k.want.zoom) << k.what;
    }
}

TEST(FormatZoom, PadsToFourCharacters) {
    const std::pair<int, const char*> cases[] = {
        {75, "  75"}, {100, " 100"}, {5, "   5"}, {1234, "1234"}, {12345, "12345"}, {-20, " -20"}};
    // Spaces go on the left, a minus sign counts as a character, and a longer number is never cut.
    for (auto [z, want] : cases) EXPECT_EQ(FormatZoom(z), want) << z;
}

class PreviewTest : public Filmo2Test {};

TEST_F(PreviewTest, OpensAtTheImagesSizeAndZoomsInSteps) {
    f_Prev w;
    EXPECT_EQ(w.zoomCombo()->count(), 6);
    EXPECT_EQ(w.zoomCombo()->itemText(3), "  75");
    EXPECT_EQ(w.zoomCombo()->currentText(), " 100");
    EXPECT_TRUE(w.modeButton(0)->isChecked());

    // 200 × 100 pixels are 3000 × 1500 twips at 100 %.
    w.setData(image("p.png", 200, 100), "写真1", QSize(19200, 14400));
    std::int32_t W = 0, H = 0;
    // Loading directly into the viewer exposes the measured size, which setData does not return.
    // The second image has the same size as the first, so the checks below hold for both.
    EXPECT_TRUE(w.viewer()->load(image("q.png", 200, 100), W, H));
    EXPECT_EQ(W, 3000);
    EXPECT_EQ(H, 1500);
    EXPECT_EQ(w.zoom(), 100);
    // After loading, the box shows the number without padding, whereas the zoom steps write it
    // padded to four characters.
    EXPECT_EQ(w.zoomCombo()->currentText(), "100");
    EXPECT_EQ(w.windowTitle(), "写真1");
    // The height is 1500 + 1310 = 2810 twips, or 187.3 pixels; 187 whole pixels are 2805. The
    // width of 3460 is raised to the minimum 4110, which is exactly 274 pixels.
    EXPECT_EQ(w.sizeTwips(), QSize(4110, 2805));  // 2810 twips on whole pixels

    w.zoomIn();
    EXPECT_EQ(w.zoom(), 120);
    EXPECT_EQ(w.zoomCombo()->currentText(), " 120");
    EXPECT_EQ(w.viewer()->zoom(), 120);
    w.zoomCombo()->setEditText("30");
    // Setting the text alone changes no zoom; this call reads the box and passes the value to the
    // viewer.
    w.applyComboText();
    EXPECT_EQ(w.viewer()->zoom(), 30);
    w.zoomOut();
    EXPECT_EQ(w.zoom(), 20);
    // The step from 30 led to 20, and a further one stays there, so zoomOut stops at 20.
    w.zoomOut();
    EXPECT_EQ(w.zoom(), 20);
    EXPECT_EQ(w.zoomCombo()->currentText(), "  20");
    // Text that is no zoom leaves the last valid one, and leaving the box shows it again.
    for (const char* bad : {"abc", "0", "40000", ""}) {
        w.zoomCombo()->setEditText(bad);
        w.applyComboText();
        EXPECT_EQ(w.zoom(), 20) << bad;
    }
    w.leaveCombo();
    EXPECT_EQ(w.zoomCombo()->currentText(), "  20");

    // A file that cannot be shown still opens the window, with its caption.
    f_Prev x;
    x.setData((dir_ / "none.png").string(), "無い", QSize(19200, 14400));
    EXPECT_EQ(x.windowTitle(), "無い");
    EXPECT_EQ(x.zoom(), 100);
}

TEST_F(PreviewTest, FitModeDisablesTheZoomControls) {
    f_Prev w;
    w.setData(image("p.png", 200, 100), "p", QSize(19200, 14400));
    w.chooseMode(1);
    EXPECT_FALSE(w.viewer()->normal());
    EXPECT_EQ(w.viewer()->mode(), 1);
    // The casts give the list one element type, which a braced list in a range-based for needs.
    for (QWidget* c : {static_cast<QWidget*>(w.zoomButton(0)), static_cast<QWidget*>(w.zoomButton(1)),
                       static_cast<QWidget*>(w.zoomCombo()), static_cast<QWidget*>(w.zoomLabel())})
        EXPECT_FALSE(c->isEnabled());
    w.chooseMode(0);
    EXPECT_TRUE(w.viewer()->normal());
    EXPECT_EQ(w.viewer()->mode(), 0);
    EXPECT_TRUE(w.zoomCombo()->isEnabled());
}

TEST_F(PreviewTest, PrintAsksFirstAndPrintsTheImageOnAPage) {
    f_Prev w;
    w.setData(image("p.png", 200, 100), "p", QSize(19200, 14400));
    {
        ui::MessageBoxRecorder boxes;
        // The answer has to be set before printImage runs, because the box is answered within that
        // call.
        boxes.answer(ui::ResNo);
        w.printImage();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "画像の印刷を行います。\r\nよろしいですか？");
        EXPECT_EQ(boxes.boxes()[0].title, "画像印刷");
        EXPECT_EQ(boxes.boxes()[0].style, ui::YesNo | ui::Question);
    }
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = (dir_ / "p.pdf").string();
    printer.setOutputFileName(QString::fromStdString(pdf));
    // Printing straight from the viewer skips the question, and the PDF format needs no real
    // printer. The check below proves that a PDF was written, not what its page shows.
    w.viewer()->printTo(printer);
    EXPECT_EQ(dorn::test::readFile(pdf).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace dorn::picturelist::test
