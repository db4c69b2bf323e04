// A form holding every widget of common/ui, for looking at them on a real display:
//   xvfb-run -a sh -c 'build/tests/ui_gallery 5 [list|lines] & sleep 2; import -window root gallery.png'
// It closes itself after the number of seconds given (default 5).

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "common/ui/fonts.h"
#include "common/ui/grid.h"
#include "common/ui/imagecombo.h"
#include "common/ui/numberbox.h"
#include "common/ui/tabcontrol.h"
#include "common/ui/textbox.h"

using namespace dorn::ui;

namespace {

// Uses the combo just for the picture size. The pen is black on a white ground and white on any
// other, so the same call can draw an item's normal picture and its dark blue selected one.
QImage lineSample(const ImageCombo& combo, Qt::PenStyle style, int width, const QColor& back) {
    QImage img = combo.blankPicture();
    img.fill(back);
    QPainter p(&img);
    p.setPen(QPen(back == Qt::white ? Qt::black : Qt::white, width, style));
    p.drawLine(4, img.height() / 2, img.width() - 5, img.height() / 2);
    return img;
}

}  // namespace

// form is declared after app, so it is destroyed first, together with the widgets its layouts have
// adopted. The timers are set before exec() but fire once the event loop runs.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installFontSubstitutions();
    QApplication::setFont(QFont(QString::fromStdString(substituteFontFamily("ＭＳ Ｐゴシック")), 10));

    QWidget form;
    form.setWindowTitle(QStringLiteral("属性の設定"));
    auto* layout = new QVBoxLayout(&form);

    auto* tabs = new TabControl;
    auto* grid = new Grid;
    grid->setFontName(QStringLiteral("ＭＳ Ｐゴシック"), 10);
    grid->setRedraw(false);
    grid->setMaxCols(3);
    grid->setMaxRows(8);
    grid->setText(1, 0, QStringLiteral("セルの種類"));
    grid->setText(2, 0, QStringLiteral("値"));
    grid->setText(3, 0, QStringLiteral("参照"));
    grid->setColWidth(1, 14);
    grid->setColWidth(2, 18);
    grid->setColWidth(3, 4);
    grid->setStaticText(CellRange::column(1));
    const char* kinds[] = {"文字(固定)", "文字(編集)", "整数", "小数 (6桁, 0〜150)", "一覧", "ロック", "色付き", "下線(リンク)"};
    // Row 0 holds the headings, so the labels start at row 1. kinds needs one entry for each row:
    // a ninth row means a new entry, a higher loop bound and setMaxRows(9).
    for (int r = 1; r <= 8; ++r) grid->setText(1, r, QString::fromUtf8(kinds[r - 1]));
    grid->setStaticText(CellRange(2, 1));
    grid->setText(2, 1, QStringLiteral("東京都千代田区"));
    grid->setText(2, 2, QStringLiteral("神奈川県横浜市"));
    grid->setInteger(CellRange(2, 3));
    grid->setText(2, 3, QStringLiteral("0012345"));
    grid->setFloat(CellRange(2, 4), 6, 0, 150);
    grid->setText(2, 4, QStringLiteral("35.681236"));
    // Tabs part the five entries. The "list" argument opens this cell: row 5, column 2 here is
    // index (4, 1) in the model, which counts from 0 and leaves out the headings.
    grid->setComboList(CellRange(2, 5), QStringLiteral("＝\t＜\t＞\t≦\t≧"));
    grid->setComboIndex(2, 5, 2);
    grid->setLocked(CellRange(2, 6), true);
    grid->setText(2, 6, QStringLiteral("変更できません"));
    grid->setBackColor(CellRange(2, 7), QColor(192, 255, 255));
    grid->setText(2, 7, QStringLiteral("水色の背景"));
    grid->setForeColor(CellRange(2, 8), QColor(0, 0, 255));
    grid->setUnderline(CellRange(2, 8), true);
    grid->setText(2, 8, QStringLiteral("画像ファイル.bmp"));
    grid->setButton(CellRange::column(3), QStringLiteral("..."));
    grid->setRedraw(true);
    grid->setActiveCell(2, 2);
    tabs->addTab(grid, QStringLiteral("属性"));
    tabs->addTab(new QLabel(QStringLiteral("外部データのリンク")), QStringLiteral("外部データ"));
    tabs->addTab(new QLabel(QStringLiteral("隠しタブ")), QStringLiteral("隠し"));
    tabs->setTabShown(2, false);
    layout->addWidget(tabs, 1);

    auto* fields = new QFormLayout;
    auto* weight = new NumberBox;
    weight->setFormat(QStringLiteral("########0.00"));
    weight->setRange(0, 9999);
    weight->setValue(12.5);
    weight->setSpinButtons(true);
    fields->addRow(QStringLiteral("線の太さ(mm)"), weight);
    auto* title = new TextBox;
    // The limit counts CP932 bytes, not characters: the text below takes 9 of the 20, two for each
    // kanji and one for the digit.
    title->setMaxBytes(20);
    title->setText(QStringLiteral("印刷設定1"));
    fields->addRow(QStringLiteral("名称 (20バイト)"), title);
    auto* lines = new ImageCombo;
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
    // The second picture of each pair is the one shown while the item is highlighted. Line widths
    // alternate between 1 and 2.
    for (int i = 0; i < 4; ++i)
        lines->addPicture(lineSample(*lines, styles[i], 1 + i % 2, Qt::white),
                          lineSample(*lines, styles[i], 1 + i % 2, QColor(0, 0, 128)));
    // Items count from 1, so this picks the dashed line, styles[1].
    lines->setSelectedItem(2);
    fields->addRow(QStringLiteral("線種"), lines);
    layout->addLayout(fields);

    form.resize(560, 460);
    form.move(20, 20);
    form.show();
    // toInt() gives 0 for text that is no number, and the form then closes as soon as the event
    // loop runs. The seconds must therefore come before "list" or "lines".
    const int seconds = argc > 1 ? QString(argv[1]).toInt() : 5;
    // "list" as the second argument opens the list cell as a click of the user does.
    if (argc > 2 && QString(argv[2]) == QStringLiteral("list"))
        QTimer::singleShot(300, grid, [grid] { grid->edit(grid->model()->index(4, 1)); });
    // "lines" opens the list of line samples.
    if (argc > 2 && QString(argv[2]) == QStringLiteral("lines")) QTimer::singleShot(300, lines, &QComboBox::showPopup);
    // The lists open after 300 ms, so at least 1 second is needed to see them.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
