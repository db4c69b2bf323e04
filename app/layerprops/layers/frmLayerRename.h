#pragma once
// The three rename dialogs of the layer tree (a layer, a group, a raster layer) and the
// move of a layer to another group. Each refusal keeps the dialog open.

#include <QDialog>

#include <cstdint>
#include <string>

#include "app/layerprops/pages/frmLayerPropertyPage.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace dorn {

class RenameDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* txtLCode = nullptr;  // the layer rename only
    QLineEdit* txtLName;
    QLineEdit* txtNewName;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    // Fills the boxes from what the opener set.
    virtual void Form_Load() = 0;
    // True when the dialog closed (renamed, or nothing to do).
    bool cmdOk_Click();

protected:
    RenameDialog(PageHost& host, QWidget* owner, const QString& caption, const QString& nameLabel,
                 const QString& newLabel, bool withCode);
    // The refusal, or "" once renamed.
    virtual std::string rename(const std::string& newName) = 0;
    PageHost& host_;
};

class frmLayerRename : public RenameDialog {
    Q_OBJECT
public:
    frmLayerRename(PageHost& host, QWidget* owner);
    std::int32_t LayerIndex = 0;
    void Form_Load() override;

private:
    std::string rename(const std::string& newName) override;
};

class frmLayerGrpRename : public RenameDialog {
    Q_OBJECT
public:
    frmLayerGrpRename(PageHost& host, QWidget* owner);
    std::string NodeKey;
    void Form_Load() override;

private:
    std::string rename(const std::string& newName) override;
};

class frmLayerRasterRename : public RenameDialog {
    Q_OBJECT
public:
    frmLayerRasterRename(PageHost& host, QWidget* owner);
    std::string NodeKey;
    void Form_Load() override;

private:
    std::string rename(const std::string& newName) override;
};

class frmLayerGrpMove : public QDialog {
    Q_OBJECT
public:
    frmLayerGrpMove(PageHost& host, QWidget* owner);

    std::string LayerFullName;
    std::int32_t LayerIndex = 0;

    QLineEdit* txtNewName;
    QLineEdit* txtLName;
    QLineEdit* txtLCode;
    QComboBox* cmbLayType;
    QPushButton* cmdGrpAdd;
    QGroupBox* Frame1;
    QLineEdit* txtAddGrp;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdGrpAdd_Click();
    bool cmdOk_Click();

private:
    void FillGroupList();
    PageHost& host_;
};

}  // namespace dorn
