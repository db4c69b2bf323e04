/*
 * Builds a small dialog around one text box and hands its text back through two public fields.
 * exec loads the box from ScaleText and runs the dialog; only the OK button sets Accepted and
 * writes the box back, so a cancelled dialog leaves ScaleText as the caller set it.
 */
#include "app/mainwindow/measures/frmScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dorn {

frmScale::frmScale(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("縮尺指定"));
    Label1 = new QLabel(QStringLiteral("縮尺:"), this);
    Label2 = new QLabel(QStringLiteral("1/"), this);
    xText = new QLineEdit(this);
    xOK = new QPushButton(QStringLiteral("OK"), this);
    xCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    xOK->setDefault(true);
    xOK->setAutoDefault(true);
    xCancel->setAutoDefault(false);
    connect(xOK, &QPushButton::clicked, this, [this] {
        // Inside this class the name means the bool field, which hides the result code
        // QDialog::Accepted.
        Accepted = true;
        ScaleText = xText->text();
        accept();
    });
    // Esc and the title bar's close box reject, as xCancel does.
    connect(xCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Label2);
    row->addWidget(xText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(xOK);
    buttons->addWidget(xCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addLayout(buttons);
}

int frmScale::exec() {
    Accepted = false;
    xText->setText(ScaleText);
    return QDialog::exec();
}

}  // namespace dorn
