#pragma once
// The windows of the files registered per feature: frmPicAdd edits the pictures (T_画像),
// frmCallApp the applications (T_APP呼出), frmFilmo shows the pictures as thumbnails. The
// feature is always the attribute sheet's at the moment of a load or a save.

#include <QDialog>

#include "app/startup/form_instance.h"
#include "common/com/comptr.h"
#include "common/com/dispatch.h"

class QPushButton;

namespace dorn {
namespace ui {
class Grid;
}
namespace picturelist {
class IFilmo2;
}

// The editing grid both registration windows share: title, file, and for pictures a "..."
// button per row; rows 1 .. n the feature's rows, then one empty entry row.
class RegistrationForm : public QDialog {
    Q_OBJECT
public:
    ui::Grid* ssFile;
    QPushButton* cmdDel;
    QPushButton* cmdSave;
    QPushButton* cmdQuit;

    // Reads the rows of the sheet's feature into the grid (every load).
    void LoadList();
    void cmdDel_Click();
    void cmdSave_Click();
    void cmdQuit_Click() { close(); }

protected:
    RegistrationForm(const char* table, bool pictures, QWidget* parent);
    void ssFile_Change(int col, int row);
    void ssFile_LeaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    virtual void afterSave() {}

    const char* table_;
    bool pictures_;
};

class frmPicAdd : public RegistrationForm {
    Q_OBJECT
public:
    explicit frmPicAdd(QWidget* parent = nullptr);
    QPushButton* cmdShow;
    void ssFile_ButtonClicked(int col, int row, int down);
    void cmdShow_Click();
};

class frmCallApp : public RegistrationForm {
    Q_OBJECT
public:
    explicit frmCallApp(QWidget* parent = nullptr);

protected:
    void afterSave() override;
};

// The picture list window: one picture-list control created by its ProgID, filling the window.
class frmFilmo : public QDialog {
    Q_OBJECT
public:
    explicit frmFilmo(QWidget* parent = nullptr);
    ~frmFilmo() override;
    // The control; null when it could not be created (the user was told).
    picturelist::IFilmo2* filmo() const { return typed_.get(); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    com::ComPtr<com::IDispatch> object_;
    com::ComPtr<picturelist::IFilmo2> typed_;
};

namespace forms {
inline FormInstance<frmPicAdd> frmPicAdd;
inline FormInstance<frmCallApp> frmCallApp;
inline FormInstance<frmFilmo> frmFilmo;
}  // namespace forms

}  // namespace dorn
