#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/ui/dialogs.h"

using namespace dorn::ui;

TEST(FileFilter, ParsesDescriptionAndPatternPairs) {
    struct Case {
        const char* filter;
        std::vector<FileFilter> expected;
    } cases[] = {
        {"CSV (*.csv)|*.csv|", {{"CSV (*.csv)", {"*.csv"}}}},
        {"画像ファイル (*.bmp,*.jpg,*.gif,*.tif)|*.bmp;*.jpg;*.gif;*.tif|すべて|*.*|",
         {{"画像ファイル (*.bmp,*.jpg,*.gif,*.tif)", {"*.bmp", "*.jpg", "*.gif", "*.tif"}}, {"すべて", {"*.*"}}}},
        {"ﾘﾝｸ元|*.csv;*.mdb;*.mer", {{"ﾘﾝｸ元", {"*.csv", "*.mdb", "*.mer"}}}},  // no closing bar
        {"text|*.txt;;|broken|", {{"text", {"*.txt"}}}},                         // a pair without patterns
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto got = parseFileFilter(QString::fromUtf8(c.filter));
        ASSERT_EQ(got.size(), c.expected.size()) << c.filter;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].description, c.expected[i].description);
            EXPECT_EQ(got[i].patterns, c.expected[i].patterns);
        }
    }
    // The patterns are shown once, in the form the dialog matches by.
    const struct {
        const char* filter;
        const char* shown;
    } shown[] = {
        {"テキスト|*.txt;*.csv|", "テキスト (*.txt *.csv)"},
        {"PDF ファイル (*.pdf)|*.pdf|", "PDF ファイル (*.pdf)"},
        {"ﾌﾟﾛｼﾞｪｸﾄ ﾌｧｲﾙ(*.kvp)|*.kvp", "ﾌﾟﾛｼﾞｪｸﾄ ﾌｧｲﾙ(*.kvp)"},
        {"画像ファイル (*.bmp,*.jpg,*.gif,*.tif)|*.bmp;*.jpg;*.gif;*.tif|", "画像ファイル (*.bmp *.jpg *.gif *.tif)"},
        {"画像ファイル (*.jpg;*.jpeg)|*.jpeg;*.jpg|", "画像ファイル (*.jpeg *.jpg)"},
        {"PDF (Adobe)|*.pdf|", "PDF (Adobe) (*.pdf)"},
        {"CSV (*.txt)|*.csv|", "CSV (*.txt) (*.csv)"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(qtNameFilters(parseFileFilter(QString::fromUtf8(c.filter))), QStringList{QString::fromUtf8(c.shown)});
}

TEST(Dialogs, TheRecorderAnswersAndCancelIsAResult) {
    DialogRecorder rec;
    FileDialogOptions o;
    o.filter = "CSV|*.csv|";
    o.overwritePrompt = true;
    EXPECT_FALSE(showSave(nullptr, o).has_value());  // an empty queue cancels
    rec.answer(DialogAnswer::withPath("/tmp/x.csv"));
    rec.answer(DialogAnswer::withColor(QColor(1, 2, 3)));
    rec.answer(DialogAnswer::withFont({"ＭＳ 明朝", 12, true}));
    EXPECT_EQ(showOpen(nullptr, o), QString("/tmp/x.csv"));
    EXPECT_EQ(chooseColor(nullptr, Qt::red), QColor(1, 2, 3));
    EXPECT_EQ(chooseFont(nullptr, {"ＭＳ Ｐゴシック", 9}), (FontChoice{"ＭＳ 明朝", 12, true}));
    EXPECT_FALSE(browseFolder(nullptr, "フォルダ", "/tmp").has_value());
    ASSERT_EQ(rec.requests().size(), 5u);
    EXPECT_EQ(rec.requests()[0].kind, DialogKind::Save);
    EXPECT_TRUE(rec.requests()[0].file.overwritePrompt);
    EXPECT_EQ(rec.requests()[2].color, QColor(Qt::red));
    EXPECT_EQ(rec.requests()[3].font.name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(rec.requests()[4].file.initialDir, "/tmp");
}

namespace {

// Answers the next modal dialog from inside its own event loop.
template <class D, class F>
void whenShown(F f) {
    QTimer::singleShot(0, [f] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) f(d);
    });
}

// A face of this machine that has a bold italic style, so that the dialog can keep both;
// the test must not hang on one family being installed.
QString boldItalicFamily() {
    for (const QString& family : QFontDatabase::families())
        for (const QString& style : QFontDatabase::styles(family))
            if (QFontDatabase::bold(family, style) && QFontDatabase::italic(family, style)) return family;
    return {};
}

}  // namespace

// The real dialogs: cancel gives no value, accept gives the choice.
TEST(Dialogs, RealDialogsReturnCancelAsNoValue) {
    whenShown<QColorDialog>([](QColorDialog* d) { d->reject(); });
    EXPECT_FALSE(chooseColor(nullptr, Qt::green).has_value());
    whenShown<QColorDialog>([](QColorDialog* d) { d->accept(); });
    EXPECT_EQ(chooseColor(nullptr, QColor(10, 20, 30)), QColor(10, 20, 30));

    // A font kept as shown comes back under its stored name.
    whenShown<QFontDialog>([](QFontDialog* d) { d->accept(); });
    const auto font = chooseFont(nullptr, {"ＭＳ Ｐゴシック", 11, false, false, true, true});
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(*font, (FontChoice{"ＭＳ Ｐゴシック", 11, false, false, true, true}));
    // The six attributes pass through a face that has bold and italic styles.
    const QString face = boldItalicFamily();
    if (!face.isEmpty()) {
        whenShown<QFontDialog>([](QFontDialog* d) { d->accept(); });
        const auto styled = chooseFont(nullptr, {face, 14, true, true, false, true});
        ASSERT_TRUE(styled.has_value());
        EXPECT_EQ(*styled, (FontChoice{face, 14, true, true, false, true}));
    }
    whenShown<QFontDialog>([](QFontDialog* d) { d->reject(); });
    EXPECT_FALSE(chooseFont(nullptr, {"ＭＳ 明朝", 9}).has_value());

    QTemporaryDir dir;
    const QString path = dir.filePath("layer.csv");
    whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    FileDialogOptions o;
    o.filter = "CSV|*.csv|";
    o.initialDir = dir.path();
    EXPECT_FALSE(showSave(nullptr, o).has_value());
    whenShown<QFileDialog>([path](QFileDialog* d) {
        EXPECT_EQ(d->nameFilters(), QStringList{"CSV (*.csv)"});
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(showSave(nullptr, o), path);
    whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(browseFolder(nullptr, "フォルダの選択", dir.path()).has_value());
}

// The real save dialog writes to the name typed, whatever it holds: quoted text is no
// list of names. An existing file is replaced only when the user says so.
TEST(Dialogs, TheSavedNameIsTheNameTyped) {
    QTemporaryDir dir;
    struct Case {
        const char* typed;
        bool exists;
        QMessageBox::StandardButton replace;  // the answer to the overwrite question
        bool chosen;
    } cases[] = {
        {"都市計画図'A\";テスト.pdf", false, QMessageBox::NoButton, true},
        {"a;b.csv", false, QMessageBox::NoButton, true},
        {"\"引用\".kvp", false, QMessageBox::NoButton, true},
        {"\"a\" \"b\".png", true, QMessageBox::Yes, true},
        {"\"a\" \"b\".png", true, QMessageBox::No, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString name = QString::fromUtf8(c.typed);
        const QString path = dir.filePath(name);
        if (c.exists) QFile(path).open(QIODevice::WriteOnly);
        FileDialogOptions o;
        o.filter = "PDF ファイル (*.pdf)|*.pdf|全てのファイル (*.*)|*.*|";
        o.initialDir = dir.path();
        o.fileName = name;
        o.overwritePrompt = true;
        bool asked = false;
        whenShown<QFileDialog>([&](QFileDialog* d) {
            EXPECT_EQ(d->findChild<QLineEdit*>("fileNameEdit")->text(), name);
            if (c.exists) {
                QTimer::singleShot(0, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    ASSERT_NE(box, nullptr);
                    asked = true;
                    box->button(c.replace)->click();
                    // Kept open after "no": the user may type another name or cancel.
                    if (c.replace == QMessageBox::No) QTimer::singleShot(0, [d] { d->reject(); });
                });
            }
            QMetaObject::invokeMethod(d, "accept");
        });
        const auto got = showSave(nullptr, o);
        EXPECT_EQ(asked, c.exists);
        if (c.chosen) EXPECT_EQ(got, path);
        else EXPECT_FALSE(got.has_value());
    }
}
