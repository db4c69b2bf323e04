#pragma once
// frmScale: the denominator N of the scale 1/N typed by the user. It checks nothing: the
// caller sets ScaleText, shows it modally and reads Accepted and ScaleText afterwards.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorn {

class frmScale : public QDialog {
    Q_OBJECT
public:
    explicit frmScale(QWidget* owner = nullptr);

    // Puts ScaleText into the box and clears Accepted, as the form's load does.
    int exec() override;

    bool Accepted = false;
    QString ScaleText;

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* xText;
    QPushButton* xOK;
    QPushButton* xCancel;
};

}  // namespace dorn
