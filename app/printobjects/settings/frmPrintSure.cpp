/*
 * Asks whether to print and how many copies, and leaves the answer in m_isOk and m_Copies. exec
 * resets the answer through Form_Load and then blocks; OK records the number and closes, while
 * cancelling or closing the window leaves m_isOk false. Openers should test m_isOk before they use
 * m_Copies, which may date from an earlier showing.
 */
#include "app/printobjects/settings/frmPrintSure.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/printobjects/settings/settings_dialog.h"
#include "app/startup/modGlobal.h"
#include "common/ui/numberbox.h"
#include "common/vb/numbers.h"

namespace dorn {

namespace {
// Printing no copy at all is no print: the box starts at one and goes no lower.
constexpr double kMinCopies = 1, kMaxCopies = 255;
}  // namespace

frmPrintSure::frmPrintSure(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    Picture1 = new QLabel(this);
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("印刷を開始します。"), this);
    Label2 = new QLabel(QStringLiteral("よろしいですか？"), this);
    const QFont question(QStringLiteral("MS UI Gothic"));
    Label1->setFont(question);
    Label2->setFont(question);
    Label4 = new QLabel(QStringLiteral("印刷部数"), this);
    imCopies = settings::MakeNumberBox(QStringLiteral("##0"), kMinCopies, kMaxCopies, 1);
    // The box was made without a parent, so it is given to the dialog here.
    imCopies->setParent(this);
    imCopies->setMinimumWidth(60);
    Label3 = new QLabel(QStringLiteral("部"), this);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdOk->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Picture1, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 1, 1, 3);
    auto* copies = new QHBoxLayout;
    copies->addWidget(Label4);
    copies->addWidget(imCopies);
    copies->addWidget(Label3);
    copies->addStretch();
    grid->addLayout(copies, 2, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 4);

    // OK goes through cmdOk_Click and not straight to accept, so that it can refuse an emptied
    // box.
    connect(cmdOk, &QPushButton::clicked, this, &frmPrintSure::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int frmPrintSure::exec() {
    // Must run before each showing: a dialog used twice would otherwise report the earlier OK
    // after a cancel. The number in the box is not reset and stands as it was left.
    Form_Load();
    return QDialog::exec();
}

void frmPrintSure::Form_Load() {
    m_isOk = false;
    setWindowTitle(QString::fromStdString(modGlobal::MainTitle));
}

void frmPrintSure::cmdOk_Click() {
    // An emptied box is no number of copies: the question stays.
    const auto copies = imCopies->value();
    if (!copies || *copies < kMinCopies) return;
    // Both results are stored before accept closes the dialog, so they are ready when exec
    // returns. With at most 255 copies the number fits the 16-bit field.
    m_isOk = true;
    m_Copies = vb::CInt(*copies);
    accept();
}

}  // namespace dorn
