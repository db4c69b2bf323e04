// The range-print options: what each way of closing the dialog hands back, and the page
// sizes behind the paper codes.

#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/print/rangeprint/frmRangePrint.h"
#include "common/ui/paper_size.h"
#include "common/ui/formdriver.h"

namespace dorn {
namespace {

// Drives the modal options dialog from inside its own event loop and checks the values left on the
// form. The zero timer is queued before exec, which blocks until the action closes the form, so an
// action that leaves it open hangs the test. Once exec has returned, the size, orientation and
// title are read from the form's members. The tab order and the paper codes are checked without
// running the dialog.
void runDialog(frmRangePrint& f, std::function<void(frmRangePrint&)> act) {
    QTimer::singleShot(0, &f, [&f, act] { act(f); });
    f.exec();
}

TEST(RangePrintDialog, EachCloseHandsBackItsValues) {
    struct Case {
        const char* name;
        std::function<void(frmRangePrint&)> act;
        std::int32_t size;
        std::int16_t orientation;
        QString title;
    };
    // The list positions 0 to 4 stand for A3, A4, A5, B4 and B5, handed back as codes 8, 9, 11, 12
    // and 13; orientation item 1 comes back as 2. A size of 0 means the dialog was cancelled.
    const Case cases[] = {
        {"untouched", [](frmRangePrint& d) { d.cmdOk->click(); }, 9, 1, ""},
        {"B5 landscape",
         [](frmRangePrint& d) {
             ui::driver::pickItem(*d.cmbSize, 4);
             ui::driver::pickItem(*d.cmbOri, 1);
             d.cmdOk->click();
         },
         13, 2, ""},
        {"A3 with a title",
         [](frmRangePrint& d) {
             ui::driver::pickItem(*d.cmbSize, 0);
             ui::driver::typeText(*d.txtTitle, QStringLiteral("北地区 管路図"));
             d.cmdOk->click();
         },
         8, 1, QStringLiteral("北地区 管路図")},
        {"A5 and B4",
         [](frmRangePrint& d) {
             // Two picks in a row: only the last one counts, so 12 is expected and not 11.
             ui::driver::pickItem(*d.cmbSize, 2);
             EXPECT_EQ(d.cmbSize->currentText(), "A5");
             ui::driver::pickItem(*d.cmbSize, 3);
             d.cmdOk->click();
         },
         12, 1, ""},
        {"cancel after choosing A3",
         [](frmRangePrint& d) {
             ui::driver::pickItem(*d.cmbSize, 0);
             ui::driver::typeText(*d.txtTitle, "x");
             d.cmdCancel->click();
         },
         0, 0, ""},
        {"Esc", [](frmRangePrint& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 0, 0, ""},
        {"close box",
         [](frmRangePrint& d) {
             ui::driver::pickItem(*d.cmbOri, 1);
             d.close();
         },
         0, 0, ""},
    };
    // One form for every case: each showing must start again from the reset values, so a
    // cancel after an earlier print never returns that earlier choice.
    frmRangePrint f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runDialog(f, [&c](frmRangePrint& d) {
            // These checks must not be fatal: an ASSERT would return before act closes the dialog,
            // and exec would never end.
            EXPECT_EQ(d.cmbSize->count(), 5);
            EXPECT_EQ(d.cmbSize->currentText(), "A4");
            EXPECT_EQ(d.cmbOri->currentText(), QStringLiteral("縦"));
            EXPECT_TRUE(d.txtTitle->text().isEmpty());
            c.act(d);
        });
        EXPECT_EQ(f.m_Size, c.size);
        EXPECT_EQ(f.m_Orientation, c.orientation);
        EXPECT_EQ(f.m_Title, c.title);
    }
}

TEST(RangePrintDialog, TabGoesFromPaperToOrientationToTitleToTheButtons) {
    frmRangePrint f;
    f.Load();
    // The focus chain is a ring, so the step after Cancel must lead back to the paper list.
    QWidget* expected[] = {f.cmbSize, f.cmbOri, f.txtTitle, f.cmdOk, f.cmdCancel, f.cmbSize};
    QWidget* w = f.cmbSize;
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        // Moves at least one widget on, then passes over those that Tab does not stop at.
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(w, expected[i]) << "step " << i;
    }
}

// The B codes are the JIS sizes; the ISO B4 would be 250 x 353 mm.
TEST(PaperCodes, StandForTheIsoAAndJisBSizes) {
    struct Case {
        std::int32_t code;
        double widthMm, heightMm;
    };
    const Case cases[] = {{8, 297, 420}, {9, 210, 297}, {11, 148, 210}, {12, 257, 364}, {13, 182, 257}};
    for (const Case& c : cases) {
        const auto size = ui::PageSizeOfPaperCode(c.code);
        ASSERT_TRUE(size) << c.code;
        const QSizeF mm = size->size(QPageSize::Millimeter);
        EXPECT_NEAR(mm.width(), c.widthMm, 0.5) << c.code;
        EXPECT_NEAR(mm.height(), c.heightMm, 0.5) << c.code;
    }
    // A cancelled dialog hands back 0 for both values, and neither lookup turns it into a page
    // setting. Code 10 lies between known codes and is refused rather than rounded to a neighbour.
    EXPECT_FALSE(ui::PageSizeOfPaperCode(0));
    EXPECT_FALSE(ui::PageSizeOfPaperCode(10));
    EXPECT_EQ(ui::OrientationOfCode(1), QPageLayout::Portrait);
    EXPECT_EQ(ui::OrientationOfCode(2), QPageLayout::Landscape);
    EXPECT_FALSE(ui::OrientationOfCode(0));
}

}  // namespace
}  // namespace dorn
