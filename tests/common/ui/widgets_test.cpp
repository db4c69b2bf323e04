/*
 * Exercises the input widgets, the picture list and the tree both from code, through their
 * setters, and as a user would, through the key and click helpers of driver. Results are read back
 * as text, value or selection, and QSignalSpy counts the signals sent on the way. Each test builds
 * its own widgets, so the tests can run in any order; the clipboard, which the paste check
 * overwrites, is the one thing they share with the rest of the system. A QApplication must exist
 * before the first widget is made.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "common/ui/formdriver.h"
#include "common/ui/imagecombo.h"
#include "common/ui/imagelist.h"
#include "common/ui/number_input.h"
#include "common/ui/numberbox.h"
#include "common/ui/tabcontrol.h"
#include "common/ui/textbox.h"
#include "common/ui/treeview.h"

using namespace dorn::ui;

// Intermediate lets a key through because further typing can still reach the range; Invalid
// refuses it. So "-" passes while the minimum is -5, and "5" passes under a minimum of 10, but "6"
// over a maximum of 5 does not.
TEST(NumberInput, WhatMayBeTyped) {
    using S = QValidator::State;
    struct Case {
        const char* input;
        int decimals;
        double min, max;
        S expected;
    } cases[] = {
        {"", 0, 1, 9, S::Acceptable},        // an empty box is the caller's to test
        {"12", 0, 0, 99, S::Acceptable},
        {"1.", 0, 0, 99, S::Invalid},        // no point without decimals
        {"1.25", 2, 0, 99, S::Acceptable},
        {"1.255", 2, 0, 99, S::Invalid},
        {"-", 0, -5, 5, S::Intermediate},
        {"-", 0, 0, 5, S::Invalid},          // no minus sign above a minimum of 0
        {"6", 0, -5, 5, S::Invalid},         // more digits only make it worse
        {"-6", 0, -5, 5, S::Invalid},
        {"5", 0, 10, 99, S::Intermediate},   // on the way to 50
        {"1e3", 0, 0, 9999, S::Invalid},
        {"１２", 0, 0, 99, S::Invalid},      // full-width digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateNumberInput(QString::fromUtf8(c.input), c.decimals, c.min, c.max), c.expected) << c.input;
}

// The places after the point in the format give the decimals, and setValue() rounds to them,
// changing the stored value as well as the text. A 0 there is always shown and a # only when
// needed: 3.5 reads "3.50" under 0.00, while 12.25 stays "12.25" under 0.####. Halves round up
// here, 2.5 to 3, not to the even neighbour.
TEST(NumberBox, FormatsGiveDecimalsAndTheShownText) {
    struct Case {
        const char* format;
        double value;
        int decimals;
        const char* shown;
        double stored;
    } cases[] = {
        {"####0", 1234, 0, "1234", 1234},
        {"#0", 5, 0, "5", 5},
        {"####0", 2.5, 0, "3", 3},
        {"########0.00", 3.5, 2, "3.50", 3.5},
        {"#########0.####;;", 12.25, 4, "12.25", 12.25},
        {"#########0.####;;", 0.123456, 4, "0.1235", 0.1235},  // rounded to the box's decimals
        {"#########0.####;;", 7, 4, "7", 7},                  // no lone decimal point
    };
    for (const auto& c : cases) {
        NumberBox box;
        // The format must be set before the value, since it decides how the value is rounded.
        box.setFormat(c.format);
        EXPECT_EQ(box.decimals(), c.decimals) << c.format;
        // ASSERT, because value() is dereferenced below and would be empty after a refusal.
        ASSERT_TRUE(box.setValue(c.value)) << c.format;
        EXPECT_EQ(box.text(), c.shown) << c.format;
        EXPECT_DOUBLE_EQ(*box.value(), c.stored) << c.format;
    }
    NumberBox box;
    box.setFormat("#########0.####;;");
    box.setDisplayFormat("######0.####");
    box.setValue(2);
    EXPECT_EQ(box.text(), "2");
}

// A refused value must leave the old one standing and send no Change. The spy is therefore
// attached after 90 is set, so that the count starts from zero.
TEST(NumberBox, RefusesAValueOutOfRangeAndReportsIt) {
    NumberBox box;
    box.setFormat("####0");
    EXPECT_FALSE(box.setValue(100000));  // the format's five digits are the range
    box.setRange(0, 359);
    ASSERT_TRUE(box.setValue(90));
    QSignalSpy change(&box, &NumberBox::Change);
    EXPECT_FALSE(box.setValue(360));
    EXPECT_FALSE(box.setValue(-1));
    EXPECT_EQ(*box.value(), 90);
    EXPECT_EQ(change.count(), 0);
}

// An empty box and a box holding 0 are different states: value() is an empty optional in the first
// and 0.0 in the second.
TEST(NumberBox, AnEmptyBoxReadsAsNoValue) {
    NumberBox box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_FALSE(box.value().has_value());
    box.setValue(0);
    // An empty optional compares unequal to 0.0, so this checks that a value is present as well as
    // what it is.
    EXPECT_EQ(box.value(), 0.0);
    QSignalSpy change(&box, &NumberBox::Change);
    box.clear();
    EXPECT_FALSE(box.value().has_value());
    EXPECT_EQ(change.count(), 1);
    box.setValue(3);
    // Emptying by keys must end in the same state as clear() above.
    driver::replaceText(box, "");
    driver::pressKey(box, Qt::Key_Backspace);
    EXPECT_TRUE(box.isEmpty());
}

TEST(NumberBox, ChangeComesFromCodeAndFromTyping) {
    NumberBox box;
    box.setFormat("########0.00");
    box.setRange(0, 1000);
    QSignalSpy change(&box, &NumberBox::Change);
    box.setValue(12.5);
    EXPECT_EQ(change.count(), 1);
    box.setValue(12.5);  // the same value: no change
    EXPECT_EQ(change.count(), 1);
    driver::replaceText(box, "7.255");  // the third decimal is refused
    EXPECT_EQ(box.text(), "7.25");
    EXPECT_EQ(*box.value(), 7.25);
    // Typing may send a Change for each accepted key, so the exact count is left open.
    EXPECT_GE(change.count(), 2);
    // Keys are judged one at a time: 2, 20 and 200 lie within 0 to 1000, and the zero that would
    // make 2000 is refused, leaving 200.
    driver::replaceText(box, "2000");  // beyond the range: the last zeros are refused
    EXPECT_EQ(*box.value(), 200);
    driver::replaceText(box, "-");
    EXPECT_EQ(*box.value(), 200);  // no minus sign below a minimum of 0
}

// The arrow keys just send SpinUp or SpinDown; the number moves if a connected handler sets it.
// This lets a form choose its own step, here a factor instead of a fixed amount.
TEST(NumberBox, SpinEventsLeaveTheValueToTheHandler) {
    NumberBox box;
    box.setFormat("####0");
    box.setRange(1, 100);
    box.setValue(10);
    box.setSpinButtons(true);
    int ups = 0;
    QObject::connect(&box, &NumberBox::SpinUp, [&] {
        ++ups;
        // 10 * 1.111111111111 is about 11.11, which the box without decimals stores as 11.
        box.setValue(*box.value() * 1.111111111111);
    });
    QSignalSpy down(&box, &NumberBox::SpinDown);
    driver::pressKey(box, Qt::Key_Up);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(*box.value(), 11);
    driver::pressKey(box, Qt::Key_Down);
    EXPECT_EQ(down.count(), 1);
    EXPECT_EQ(*box.value(), 11);  // nobody handled it
}

// Full-width characters cost two bytes, ASCII and half-width kana one. Typed characters are judged
// singly, and one that does not fit is skipped without ending the input. With a limit of 5, "ab漢"
// takes 4 bytes, 字 would make 6 and is dropped, and c then fills the fifth.
TEST(TextBox, CutsAtTheCp932ByteLimit) {
    struct Case {
        int limit;
        const char* before;
        int cursor;
        const char* typed;
        const char* after;
    } cases[] = {
        {5, "", 0, "あいう", "あい"},         // two bytes each
        {5, "", 0, "ab漢字c", "ab漢c"},      // typed key by key: the c still fits
        {6, "ｱｲｳ", 3, "エオ", "ｱｲｳエ"},       // half-width kana take one byte
        {6, "abcd", 2, "日本", "ab日cd"},     // typed in the middle: what was there stays
        {4, "", 0, "😀ab", "😀ab"},           // no CP932 form: two bytes
    };
    for (const auto& c : cases) {
        TextBox box;
        box.setMaxBytes(c.limit);
        box.setText(c.before);
        box.setCursorPosition(c.cursor);
        driver::typeText(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box.text(), QString::fromUtf8(c.after)) << c.typed;
        EXPECT_LE(cp932Bytes(box.text()), c.limit);
    }
    TextBox box;
    box.setMaxBytes(6);
    box.setText("ab");
    QGuiApplication::clipboard()->setText("漢字かな");
    driver::pressKey(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "ab漢字");  // a paste keeps what fits
    box.setMaxBytes(7);
    // setText() cuts at the first character that does not fit, unlike typing. 印刷設 takes 6 of 7
    // bytes and 定 would make 8, so the text ends there, although the 1 after it would have fitted.
    box.setText("印刷設定10");
    EXPECT_EQ(box.text(), "印刷設");
    // A limit of 0 means no limit.
    box.setMaxBytes(0);
    box.setText("印刷設定10");
    EXPECT_EQ(box.text(), "印刷設定10");
}

// Click carries the index of the tab that was left, counted from 0, and is sent for a change from
// code as well as for a user's click. Going 0, 1, 2 therefore reports 0 and then 1.
TEST(TabControl, HiddenTabsCannotBeChosenAndClickTellsThePreviousTab) {
    TabControl tabs;
    for (const char* name : {"一覧表", "集計表", "外部データ"}) tabs.addTab(new QLabel(name), name);
    tabs.resize(400, 300);
    tabs.show();
    QSignalSpy click(&tabs, &TabControl::Click);
    EXPECT_TRUE(driver::clickTab(tabs, 1));
    ASSERT_EQ(click.count(), 1);
    EXPECT_EQ(click[0][0].toInt(), 0);
    EXPECT_TRUE(tabs.setCurrentTab(2));
    EXPECT_EQ(click[1][0].toInt(), 1);

    tabs.setTabShown(1, false);
    EXPECT_FALSE(tabs.isTabShown(1));
    EXPECT_FALSE(tabs.setCurrentTab(1));
    EXPECT_FALSE(driver::clickTab(tabs, 1));
    // Hiding a tab does not renumber the others: the third is still 2 with the second hidden.
    EXPECT_EQ(tabs.currentTab(), 2);
    tabs.setTabShown(2, false);  // hiding the current tab moves to the first shown one
    EXPECT_EQ(tabs.currentTab(), 0);
    tabs.setTabShown(1, true);
    EXPECT_TRUE(tabs.setCurrentTab(1));
    EXPECT_FALSE(tabs.setCurrentTab(7));
}

// The combo's own numbers start at 1 and 0 means nothing selected, while driver::pickItem() and
// Qt's itemIcon() count from 0. Row 0 picked by the driver is thus item 1.
TEST(ImageCombo, ItemsCountFromOne) {
    ImageCombo combo;
    EXPECT_EQ(combo.selectedItem(), 0);
    QImage a = combo.blankPicture(), b = combo.blankPicture();
    EXPECT_EQ(a.size(), QSize(150, 16));
    b.fill(Qt::blue);
    EXPECT_EQ(combo.addPicture(a, b), 1);
    EXPECT_EQ(combo.addPicture(b, a), 2);
    EXPECT_EQ(combo.itemCount(), 2);
    combo.setSelectedItem(2);
    EXPECT_EQ(combo.selectedItem(), 2);
    combo.setSelectedItem(3);  // beyond the list: ignored
    EXPECT_EQ(combo.selectedItem(), 2);
    QSignalSpy activated(&combo, &QComboBox::activated);
    EXPECT_TRUE(driver::pickItem(combo, 0));
    EXPECT_EQ(combo.selectedItem(), 1);
    EXPECT_EQ(activated.count(), 1);
    combo.setSelectedItem(0);
    EXPECT_EQ(combo.selectedItem(), 0);
    // The item shows its selected picture while highlighted.
    const QIcon icon = combo.itemIcon(1);
    // itemIcon(1) is item 2, added with blue b as its normal picture and white a as its selected
    // one.
    EXPECT_EQ(icon.pixmap(QSize(150, 16), QIcon::Selected).toImage().pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(icon.pixmap(QSize(150, 16), QIcon::Active).toImage().pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(icon.pixmap(QSize(150, 16), QIcon::Normal).toImage().pixelColor(5, 5), QColor(Qt::blue));
}

TEST(ImageList, KeysAreUniqueAndPositionsCountFromOne) {
    ImageList list;
    QImage red(16, 16, QImage::Format_RGB32), green(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    green.fill(Qt::green);
    EXPECT_TRUE(list.add("On", red));
    EXPECT_TRUE(list.add("Off", green));
    EXPECT_FALSE(list.add("On", green));
    EXPECT_TRUE(list.add("", green));
    EXPECT_EQ(list.count(), 3);
    // Positions start at 1, which leaves 0 free to mean an unknown key.
    EXPECT_EQ(list.indexOf("Off"), 2);
    EXPECT_EQ(list.image("On").pixelColor(0, 0), QColor(Qt::red));
    // Removing a picture moves the later ones down, so a position must not be kept across
    // remove(); "Off" goes from 2 to 1.
    list.remove(1);
    EXPECT_EQ(list.indexOf("Off"), 1);
    EXPECT_EQ(list.indexOf("On"), 0);
    EXPECT_TRUE(list.image(9).isNull());
}

// Each node is found by a key that must be unique in the whole tree, and a parent must exist
// before its children are added. A picture key missing from the list does not stop the node from
// being added; its icon stays empty.
TEST(TreeView, NodesByKeyWithPictures) {
    ImageList images;
    QImage folder(16, 16, QImage::Format_RGB32);
    folder.fill(Qt::yellow);
    images.add("root", folder);
    TreeView tree;
    // The tree is given the list's address, so images is declared first and outlives it.
    tree.setImageList(&images);
    tree.resize(300, 300);
    tree.show();
    EXPECT_TRUE(tree.addNode("", "R", "地図", "root"));
    EXPECT_TRUE(tree.addNode("R", "F1", "a.shp", "file"));
    EXPECT_TRUE(tree.addNode("R", "D", "sub", "root"));
    EXPECT_TRUE(tree.addNode("D", "F2", "b.shp", "file"));
    EXPECT_FALSE(tree.addNode("R", "F1", "again", "file"));  // an existing key is refused
    EXPECT_FALSE(tree.addNode("nowhere", "X", "x"));
    EXPECT_EQ(tree.nodeText("F1"), "a.shp");
    EXPECT_EQ(tree.keys(), (QStringList{"R", "F1", "D", "F2"}));
    EXPECT_EQ(tree.childCount("R"), 2);
    EXPECT_FALSE(tree.nodeItem("R")->icon(0).isNull());
    EXPECT_TRUE(tree.nodeItem("F1")->icon(0).isNull());  // no picture under that key

    // Finds the first key without children: R has two, so the search passes it and stops at F1.
    QString firstLeaf;
    for (const QString& k : tree.keys())
        if (tree.childCount(k) == 0) {
            firstLeaf = k;
            break;
        }
    EXPECT_TRUE(tree.selectNode(firstLeaf));
    EXPECT_EQ(tree.selectedKey(), "F1");
    tree.setNodeExpanded("R", true);
    EXPECT_TRUE(tree.isNodeExpanded("R"));

    QSignalSpy click(&tree, &TreeView::NodeClick);
    // F2 lies under D, which the test has not expanded itself, yet the click must reach it and
    // also move the selection.
    EXPECT_TRUE(driver::clickNode(tree, "F2"));
    ASSERT_EQ(click.count(), 1);
    EXPECT_EQ(click[0][0].toString(), "F2");
    EXPECT_EQ(tree.selectedKey(), "F2");
    // Clearing must forget the keys too, or adding "R" again would be refused as a duplicate.
    tree.clearNodes();
    EXPECT_TRUE(tree.addNode("", "R", "again"));
}

// Checks the driver itself, on which the other tests rely for input: it has to act as a user
// would, disabled widgets and edit signals included.
TEST(FormDriver, ClicksButtonsAndTypesIntoBoxes) {
    QWidget form;
    auto* ok = new QPushButton("OK", &form);
    auto* name = new TextBox(&form);
    name->move(0, 40);
    form.resize(200, 100);
    form.show();
    QSignalSpy clicked(ok, &QPushButton::clicked);
    driver::click(*ok);
    EXPECT_EQ(clicked.count(), 1);
    ok->setEnabled(false);
    driver::click(*ok);
    EXPECT_EQ(clicked.count(), 1);  // as for a user: a disabled button does nothing
    // QLineEdit sends textEdited for edits by the user but not for setText(). A count above 0
    // therefore proves that replaceText() went through the input path, even though setText() is
    // called after the spy is attached.
    QSignalSpy edited(name, &QLineEdit::textEdited);
    name->setText("古い名前");
    driver::replaceText(*name, "新しい名前");
    EXPECT_EQ(name->text(), "新しい名前");
    EXPECT_GT(edited.count(), 0);
}
