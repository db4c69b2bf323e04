/*
 * Presents a finished measurement in a modeless window that keeps the main window disabled until
 * it closes. SetData has modMeasure turn the points into texts and fills the labels and the grid;
 * showOverMain then blocks the main window. Closing by button, key or frame runs unloadOnce, which
 * undoes that block and restarts the mode SetData stored, so SetData has to come before the
 * closing.
 */
#include "app/mainwindow/measures/frmCalcDsp.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/mainwindow/measures/main_host.h"
#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "common/vb/format.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {

frmCalcDsp::frmCalcDsp(IMainHost& host) : QDialog(Services()->ownerWindow()), host_(host) {
    setWindowTitle(QStringLiteral("結果表示"));
    setModal(false);
    Fra_Calc = new QFrame(this);
    Fra_Calc->setFrameShape(QFrame::StyledPanel);
    Label2 = new QLabel(QStringLiteral("距  離 ："), Fra_Calc);
    lblValue = new QLabel(Fra_Calc);
    lblValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lab_Calc = new QLabel(QStringLiteral("㎡"), Fra_Calc);
    Label1 = new QLabel(QStringLiteral("ポイント数 ："), Fra_Calc);
    imPnt = new QLineEdit(Fra_Calc);
    imPnt->setReadOnly(true);
    imPnt->setAlignment(Qt::AlignRight);
    auto* g = new QGridLayout(Fra_Calc);
    g->addWidget(Label2, 0, 0);
    g->addWidget(lblValue, 0, 1);
    g->addWidget(Lab_Calc, 0, 2);
    g->addWidget(Label1, 1, 0);
    g->addWidget(imPnt, 1, 1);
    g->setColumnStretch(1, 1);

    spCalc = new QTableWidget(0, 2, this);
    spCalc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    spCalc->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    const bool latLon = modGlobal::ProjCoordType == 0;
    spCalc->setHorizontalHeaderLabels({latLon ? QStringLiteral("緯度") : QStringLiteral("X"),
                                       latLon ? QStringLiteral("経度") : QStringLiteral("Y")});
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* v = new QVBoxLayout(this);
    v->addWidget(Fra_Calc);
    v->addWidget(spCalc, 1);
    v->addWidget(cmdOk, 0, Qt::AlignRight);
    resize(360, 320);
}

void frmCalcDsp::SetData(std::int16_t mode, std::vector<double>& x, std::vector<double>& y) {
    measureMode_ = mode;
    // The grid is emptied before the points are worked out, so a refused conversion leaves no rows
    // of an earlier measurement.
    spCalc->setRowCount(0);
    display_ = modMeasure::MeasureDrawing(mode, x, y);
    // An empty label means there is nothing to show for this mode; the grid stays empty and the
    // labels keep their texts.
    if (display_.label.empty()) return;
    // The rows must exist before setItem, which ignores cells outside the table. The table owns
    // the items it is given.
    spCalc->setRowCount(static_cast<int>(display_.rows.size()));
    for (int r = 0; r < spCalc->rowCount(); ++r) {
        const auto& [c1, c2] = display_.rows[static_cast<std::size_t>(r)];
        spCalc->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(c1)));
        spCalc->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(c2)));
    }
    imPnt->setText(QString::fromStdString(vb::Format(static_cast<double>(display_.points), "####0")));
    lblValue->setText(QString::fromStdString(display_.value));
    Lab_Calc->setText(QString::fromStdString(display_.unit));
    Label2->setText(QString::fromStdString(display_.label));
}

void frmCalcDsp::showOverMain() {
    if (QWidget* main = Services()->ownerWindow()) main->setEnabled(false);
    // The window is owned by the main window but must stay usable while it is disabled.
    setEnabled(true);
    show();
    raise();
}

void frmCalcDsp::closeEvent(QCloseEvent* event) {
    unloadOnce();
    QDialog::closeEvent(event);
}

void frmCalcDsp::done(int result) {
    // The cleanup precedes QDialog::done, which emits finished, so a slot on that signal finds the
    // main window enabled again.
    unloadOnce();
    QDialog::done(result);
}

void frmCalcDsp::unloadOnce() {
    // One closing can pass through both closeEvent and done, since QDialog rejects a visible
    // dialog on close. The flag is set before the work and never reset, so the cleanup runs once
    // in the life of the object.
    if (unloaded_) return;
    unloaded_ = true;
    mapcontrol::IKelvra4& ctrl = Services()->map();
    // The layer has to go before the redraw, or the measurement would be painted once more.
    ctrl.KvrDelLayDat("DUMMY");
    ctrl.KvrReDraw();
    if (QWidget* main = Services()->ownerWindow()) main->setEnabled(true);
    Services()->SetRunMode(measureMode_);
}

}  // namespace dorn
