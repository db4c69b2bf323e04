#pragma once
// The polygon difference ("DIFF"): the figures of the chosen layer lose the area of the
// polygons selected when the dialog was loaded. Modal over the main window.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace dorn::analysis {

class frmPolygonBuf2 : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog from the selection of this moment.
    explicit frmPolygonBuf2(QWidget* parent = nullptr);

    // Set by the opener: 2 from the menu, 3 from the "diff" key; both take the difference.
    std::int16_t m_BufMode = 0;
    std::vector<std::string> SelectedCodes;
    std::vector<std::int32_t> SelectedGroups;
    std::vector<std::int32_t> SelectedDatIDs;
    std::vector<std::int32_t> SelectedPlaces;  // each figure's place in its group: an id may name several

    QLabel* Label2;
    QLabel* Label1;
    QComboBox* cmbAtr;  // the editable polygon layers, each item keeping its Layers index
    QPushButton* cmdOk;
    QPushButton* cmdExit;

    void Form_Load();
    void cmdOk_Click();

private:
};

}  // namespace dorn::analysis
