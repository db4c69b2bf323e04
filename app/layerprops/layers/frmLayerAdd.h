#pragma once
// "レイヤの追加" and "レイヤの複製": a new empty layer (or raster layer) in the group the
// user opened the dialog on, and a copy of a layer in its own group.

#include <QDialog>

#include <cstdint>
#include <string>

#include "app/layerprops/pages/frmLayerPropertyPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorn {

class frmLayerAdd : public QDialog {
    Q_OBJECT
public:
    frmLayerAdd(PageHost& host, QWidget* owner);

    // Set before Form_Load: a layer's full name, a group path and ".", or "ラスタ.".
    std::string NodePath;

    QComboBox* cmbLayType;
    QLineEdit* txtLName;
    QLineEdit* txtLCode;
    QLineEdit* txtNewName;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    void Form_Load();
    // True when the layer was made and the dialog closed.
    bool cmdOk_Click();

    bool rasterMode() const;
    std::int32_t CodeNumber = 0;
    std::string GroupPrefix;

private:
    PageHost& host_;
};

class frmLayerCopy : public QDialog {
    Q_OBJECT
public:
    frmLayerCopy(PageHost& host, QWidget* owner);

    std::string LayerFullName;
    std::int32_t LayerIndex = 0;

    QLineEdit* txtLayType;
    QLineEdit* txtLName;
    QLineEdit* txtLCode;
    QLineEdit* txtNewName;
    QLabel* lblNote;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    void Form_Load();
    bool cmdOk_Click();

    std::string GroupPrefix;

private:
    PageHost& host_;
};

// The kind text of the copy dialog: 1 "点" ... 5 "文字", "" for other kinds.
std::string CopyKindText(std::int16_t type);

}  // namespace dorn
