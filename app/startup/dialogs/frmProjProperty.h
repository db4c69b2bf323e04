#pragma once
// frmProjProperty: the open project's name, coordinate system and datum; the name can be
// changed. The new name reaches the project file at the next save.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorn {

// The main window's caption, which applying a new name changes; the owner is the services'.
class IProjPropertyHost {
public:
    virtual ~IProjPropertyHost() = default;
    virtual void SetMainCaption(const QString& caption) = 0;
};

class frmProjProperty : public QDialog {
    Q_OBJECT
public:
    explicit frmProjProperty(IProjPropertyHost& host);

    void cmdApply_Click();

    QLabel* Label2;
    QLineEdit* txtName;
    QLabel* Label1;
    QLineEdit* txtCoord;
    QPushButton* cmdApply;
    QPushButton* cmdClose;

private:
    IProjPropertyHost& host_;
};

}  // namespace dorn
