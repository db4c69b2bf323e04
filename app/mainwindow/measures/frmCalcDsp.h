#pragma once
// frmCalcDsp: the result of one distance or area measurement, its points listed in a grid.
// Closing it, however it is closed, removes the drawing and restarts the measuring mode.

#include <cstdint>
#include <vector>

#include <QDialog>

#include "app/mainwindow/measures/modMeasure.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dorn {

class IMainHost;

class frmCalcDsp : public QDialog {
    Q_OBJECT
public:
    explicit frmCalcDsp(IMainHost& host);

    // mode 2 distance, 3 area, anything else shows nothing. The arrays hold exactly the
    // drawing's points; latitude/longitude points are converted in place. Raises vb::Error
    // when a conversion is refused.
    void SetData(std::int16_t mode, std::vector<double>& x, std::vector<double>& y);
    // Disables the main window and shows this window modeless over it.
    void showOverMain();

    std::int16_t MeasureMode() const { return measureMode_; }
    const modMeasure::MeasureDisplay& display() const { return display_; }

    QFrame* Fra_Calc;
    QLabel* Label2;
    QLabel* lblValue;
    QLabel* Lab_Calc;
    QLabel* Label1;
    QLineEdit* imPnt;
    QTableWidget* spCalc;
    QPushButton* cmdOk;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void unloadOnce();

    IMainHost& host_;
    std::int16_t measureMode_ = 0;
    modMeasure::MeasureDisplay display_;
    bool unloaded_ = false;
};

}  // namespace dorn
