// The About box: its fixed addresses, the hand pointer and what a double click opens.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/startup/dialogs/frmAbout.h"

namespace dorn {
namespace {

struct About : ::testing::Test {
    std::vector<QString> opened;
    // shellOpen() hands out a reference not tied to one form, so the replacement would outlive the
    // test, and its lambda holds this fixture's address.
    std::function<void(const QString&)> saved;
    void SetUp() override {
        saved = frmAbout::shellOpen();
        frmAbout::shellOpen() = [this](const QString& t) { opened.push_back(t); };
    }
    void TearDown() override { frmAbout::shellOpen() = saved; }
};

TEST_F(About, Texts) {
    frmAbout f;
    EXPECT_EQ(f.windowTitle(), "KELVRAのバージョン情報");
    EXPECT_EQ(f.lblApp->text(), "KELVRA Ver 1.0.0");
    EXPECT_EQ(f.Label4->text(), "お問い合わせ先:");
    const QStringList notice = f.Label3->text().split("\r\n");
    ASSERT_EQ(notice.size(), 4);
    EXPECT_EQ(notice[1], "同院の技術資料H・1-No.2　「測地成果2000のための");
    EXPECT_TRUE(f.Label2->text().endsWith(" HP:"));
    EXPECT_EQ(f.txtURL->text(), frmAbout::kUrl);
    EXPECT_EQ(f.txtMail->text(), frmAbout::kMail);
}

TEST_F(About, AddressesCannotBeChanged) {
    frmAbout f;
    f.show();
    QTest::keyClicks(f.txtURL, "xyz");
    EXPECT_EQ(f.txtURL->text(), frmAbout::kUrl);
    f.txtMail->selectAll();
    QTest::keyClick(f.txtMail, Qt::Key_Delete);
    EXPECT_EQ(f.txtMail->text(), frmAbout::kMail);
}

TEST_F(About, DoubleClicksOpenTheAddresses) {
    frmAbout f;
    f.show();
    // A single click must open nothing; the list then holds just what the double clicks add, the
    // mail address with mailto: in front.
    QTest::mouseClick(f.txtURL, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    QTest::mouseDClick(f.txtURL, Qt::LeftButton);
    QTest::mouseDClick(f.txtMail, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<QString>{frmAbout::kUrl, "mailto:" + frmAbout::kMail}));
}

TEST_F(About, ThePointerIsAHandOverTheAddresses) {
    frmAbout f;
    f.show();
    QTest::mouseMove(f.txtMail);
    // Qt reports BitmapCursor for a cursor built from a picture, whatever it shows, so the hot
    // spot is compared too. The cursor is read from the form, not from the box under the mouse.
    EXPECT_EQ(f.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(f.cursor().hotSpot(), QPoint(12, 6));
    QTest::mouseMove(f.Label1);
    EXPECT_EQ(f.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(f.txtURL);
    EXPECT_EQ(f.cursor().shape(), Qt::BitmapCursor);
    // Five pixels in from the left and bottom edges: leaving a box for this point must bring the
    // arrow back, as leaving for a label does.
    QTest::mouseMove(&f, QPoint(5, f.height() - 5));
    EXPECT_EQ(f.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace dorn
