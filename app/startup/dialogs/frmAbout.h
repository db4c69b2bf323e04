#pragma once
// frmAbout: the version window. The web and mail addresses behave like links: the pointer
// becomes a hand over them, a double click opens them, and their text cannot be changed.

#include <functional>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace dorn {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    static const QString kUrl;
    static const QString kMail;

    // Opens a target with the desktop's handler; tests replace it.
    static std::function<void(const QString&)>& shellOpen();

    QLabel* Picture1;
    QLabel* lblApp;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Image1;
    QLabel* Label2;
    QLineEdit* txtURL;
    QLabel* Label4;
    QLineEdit* txtMail;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCursor handCursor_;
};

}  // namespace dorn
