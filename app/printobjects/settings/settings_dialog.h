#pragma once
// What the page settings dialogs share: the buttons "更新(&A)" and "閉じる(&C)" under their
// frame (closing keeps what was applied), a load once their opener has set them up, and
// number boxes that take a stored value at the nearest bound of their range.

#include <QDialog>
#include <QString>

class QPushButton;

namespace dorn::ui {
class NumberBox;
}

namespace dorn {

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    explicit SettingsDialog(QWidget* parent);
    // Lays the frame out over the two buttons; Apply calls apply.
    void arrange(QWidget* frame);
    // The form's load: at the first showing, when the opener has filled the public members.
    virtual void Form_Load() {}
    virtual void cmdApply_Click() = 0;
    void showEvent(QShowEvent* event) override;

private:
    bool loaded_ = false;
};

namespace settings {

ui::NumberBox* MakeNumberBox(const QString& format, double min, double max, double initial);
// The value, moved into the box's range first; a value that is no number leaves the box.
void SetClamped(ui::NumberBox& box, double value);

}  // namespace settings
}  // namespace dorn
