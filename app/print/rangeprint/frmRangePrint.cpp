/*
 * Asks for the title, paper and orientation of a range print in a small modal dialog of fixed
 * size. exec resets the fields and lists, centres the window and runs it. The OK handler copies
 * the widgets into the public members before it closes the dialog. AskRangePrintOptions reads
 * those members without looking at exec's result, so a cancelled dialog is known only by its size
 * of 0.
 */
#include "app/print/rangeprint/frmRangePrint.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "app/startup/form_support.h"
#include "app/print/rangeprint/range_print.h"
#include "common/ui/paper_size.h"

namespace dorn {

namespace {

using dorn::form_units::px;

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), px(width), px(height));
}

struct PaperItem {
    const char* text;
    std::int32_t code;
};
// The text is both the list entry and the key by which cmdOk_Click finds the code, so each must be
// unique. Load selects by position and relies on A4 being second.
constexpr PaperItem kPapers[] = {
    {"A3", ui::kPaperA3}, {"A4", ui::kPaperA4}, {"A5", ui::kPaperA5},
    {"B4", ui::kPaperB4}, {"B5", ui::kPaperB5},
};

}  // namespace

frmRangePrint::frmRangePrint(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("範囲印刷設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(5025), px(720));

    Label1 = new QLabel(QStringLiteral("タイトル"), this);
    txtTitle = new QLineEdit(this);
    Label2 = new QLabel(QStringLiteral("用紙"), this);
    cmbSize = new QComboBox(this);
    cmbOri = new QComboBox(this);
    cmdOk = new QPushButton(QStringLiteral("印刷開始"), this);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    place(Label1, 90, 45, 1050, 240);
    place(txtTitle, 855, 0, 4155, 330);
    place(Label2, 90, 405, 645, 240);
    place(cmbSize, 855, 360, 1095, 300);
    place(cmbOri, 1935, 360, 960, 300);
    place(cmdOk, 2925, 360, 1050, 330);
    place(cmdCancel, 4005, 360, 1005, 330);
    // QDialog makes its push buttons auto-default, so without these two calls Enter in the title
    // field would press one of them.
    cmdOk->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    setTabOrder(cmbSize, cmbOri);
    setTabOrder(cmbOri, txtTitle);
    setTabOrder(txtTitle, cmdOk);
    setTabOrder(cmdOk, cmdCancel);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    // Esc and the close box reject as the cancel button does: the reset values stay.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRangePrint::Load() {
    m_Size = 0;
    m_Orientation = 0;
    m_Title.clear();
    // The lists are cleared first because a second exec on the same dialog would otherwise add
    // every entry again.
    cmbSize->clear();
    for (const PaperItem& p : kPapers) cmbSize->addItem(QString::fromLatin1(p.text));
    cmbSize->setCurrentIndex(1);
    cmbOri->clear();
    cmbOri->addItem(QStringLiteral("縦"));
    cmbOri->addItem(QStringLiteral("横"));
    cmbOri->setCurrentIndex(0);
    txtTitle->clear();
}

int frmRangePrint::exec() {
    Load();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    cmbSize->setFocus();
    return QDialog::exec();
}

void frmRangePrint::cmdOk_Click() {
    const QString chosen = cmbSize->currentText();
    // Without a match m_Size keeps the 0 that Load gave it, which callers read as nothing to
    // print.
    for (const PaperItem& p : kPapers)
        if (chosen == QLatin1String(p.text)) m_Size = p.code;
    // The list counts from 0 and the orientation code from 1: index 1, the second entry, becomes 2
    // for landscape.
    m_Orientation = static_cast<std::int16_t>(cmbOri->currentIndex() + 1);
    m_Title = txtTitle->text();
    accept();
}

namespace mainwindow {

RangePrintChoice AskRangePrintOptions(QWidget* owner) {
    frmRangePrint dialog(owner);
    dialog.exec();
    return {dialog.m_Size, dialog.m_Orientation, dialog.m_Title};
}

}  // namespace mainwindow

}  // namespace dorn
