// The scale dialog and what a confirmed text does to the map.

#include <gtest/gtest.h>

#include <functional>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/mainwindow/measures/frmScale.h"
#include "app/mainwindow/measures/modScale.h"
#include "tests/app/measures/host_fixture.h"

namespace dorn {
namespace {

using testing::TestHost;

// Runs the dialog modally; `act` runs once it is up.
void runDialog(frmScale& f, std::function<void(frmScale&)> act) {
    // The zero timer only queues the action; it fires once exec has started its own event loop, so
    // the dialog is already up. Calling act before exec would work on a dialog that is not
    // running. The captured references stay valid because exec blocks this function until the
    // dialog closes.
    QTimer::singleShot(0, &f, [&f, act] { act(f); });
    f.exec();
}

TEST(ScaleDialog, OkHandsBackTheTextAndEveryOtherCloseDoesNot) {
    frmScale f;
    f.ScaleText = "25000";
    runDialog(f, [](frmScale& d) {
        EXPECT_EQ(d.xText->text(), "25000");
        d.xText->setText("12500");
        d.xOK->click();
    });
    EXPECT_TRUE(f.Accepted);
    EXPECT_EQ(f.ScaleText, "12500");

    // Cancel, Escape and the window's own close are three separate ways out, and each must count
    // as a refusal.
    const std::function<void(frmScale&)> others[] = {
        [](frmScale& d) { d.xCancel->click(); },
        [](frmScale& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](frmScale& d) { d.close(); },
    };
    // The dialog object is reused, so Accepted is still true from the OK above when the first of
    // these runs. It has to be reset on each showing, and the typed 999 must not reach ScaleText.
    for (const auto& close : others) {
        runDialog(f, [close](frmScale& d) {
            d.xText->setText("999");
            close(d);
        });
        EXPECT_FALSE(f.Accepted);
        EXPECT_EQ(f.ScaleText, "12500");
    }

    // Enter presses the default button.
    runDialog(f, [](frmScale& d) {
        // The key goes to the text box, not to the dialog, so this also covers the box passing
        // Return on to its parent.
        d.xText->setText("777");
        QTest::keyClick(d.xText, Qt::Key_Return);
    });
    EXPECT_TRUE(f.Accepted);
    EXPECT_EQ(f.ScaleText, "777");
}

TEST(ScaleCommand, ConfirmedTextsSetTheZoom) {
    TestHost host;
    mapcontrol::CKelvra4Ctrl& c = *host.ctrl;
    c.put_Zoom(25000);
    EXPECT_EQ(modScale::ScaleTextOfZoom(c.get_Zoom()), "25000");
    struct Case {
        bool accepted;
        const char* text;
        bool applied;
        std::int32_t zoom;
    } cases[] = {
        {true, "25000", true, 25000},
        {true, "12000.4", true, 12000},
        {false, "5000", false, 12000},
        {true, "abc", false, 12000},
        {true, "0", false, 12000},
        {true, "-300", false, 12000},
        {true, "", false, 12000},
        {true, "60000000", true, 50000000},
    };
    // The rows share one control, so a refused text must leave the zoom of the row before it:
    // 12000.4 sets 12000, which then survives the five refusals. The last row is applied but held
    // at 50000000.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(modScale::ApplyScaleText(c, k.accepted, k.text), k.applied);
        EXPECT_EQ(c.get_Zoom(), k.zoom);
    }
}

}  // namespace
}  // namespace dorn
