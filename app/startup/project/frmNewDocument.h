#pragma once
// frmNewDocument: what the main window works on next. A new project (name, folder,
// coordinate system, datum), a project of the recent list, or a project file picked on
// disk. It creates and opens nothing: the caller reads the result members after it closed.

#include <QDialog>

#include <cstdint>
#include <string>

#include "app/startup/project/project_host.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace dorn {

class frmNewDocument : public QDialog {
    Q_OBJECT
public:
    explicit frmNewDocument(QWidget* parent = nullptr);

    void SetOpenFrom(std::int16_t index);
    void SetCtrlEnable(std::int16_t index);

    // Results, kept between uses.
    bool m_IsNew = false;
    std::string m_Name;
    std::string m_Path;
    std::int16_t m_Cood = 0;
    std::int16_t m_Datum = 0;

    QRadioButton* optProj[2];
    QGroupBox* fraNew;
    QLabel* lblName;
    QLineEdit* txtName;
    QLabel* lblDir;
    QLineEdit* txtDir;
    QPushButton* cmdRef;
    QLabel* lblCood;
    QComboBox* cmbCood;
    QComboBox* cmbDatum;
    QCheckBox* chkMkDir;
    QGroupBox* fraOpen;
    QRadioButton* optList[2];
    QWidget* fraList;
    QTreeWidget* xListView;
    QPushButton* xDelete;
    QWidget* fraIni;
    QLabel* lblOpen;
    QLineEdit* txtIni;
    QPushButton* cmdRefIni;
    QCheckBox* chkList;
    QWidget* SnPic1;
    QLabel* SnImg;
    QLabel* Snlbl2;
    QLabel* SnLbl;
    QLabel* SnLbl3;
    QPushButton* cmdOk;
    QPushButton* xCancel;

    void cmdOk_Click();
    void xDelete_Click();
    void cmdRef_Click();
    void cmdRefIni_Click();
    void xListView_Click();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadRecentList();
    void ShowProjectPreview(const std::string& projectFile);
    void showPreviewPanel(bool shown);
    std::string selectedPath() const;
    int selectedRow() const;  // from 1, 0 for none
};

// Runs the dialog as the new/open road asks: mode selected, the list checked, the result
// read back. An empty Path: nothing chosen.
NewDocumentChoice RunNewDocumentDialog(QWidget* owner, std::int16_t mode);

}  // namespace dorn
