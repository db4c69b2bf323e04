#pragma once
// frmEditPt: the vertices of one feature as plane rectangular coordinates of a chosen zone
// on a chosen datum. The grid always shows the figure in the zone and datum chosen: a new
// choice re-expresses the rows. OK reads and converts every row first and replaces the
// figure only when all of them are good, so a bad cell changes nothing; then the view
// moves to the figure, its layer's labels are rebuilt and the attribute sheet's
// coordinate rows are rewritten (and saved while the sheet is not being edited).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QPoint>
#include <QString>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace dorn::mapcontrol {
class IKelvra4;
}
namespace dorn::ui {
class Grid;
}

namespace dorn {

// The main window's tool band, below which the editor places itself (from the corner of the
// services' owner window).
class EditPtHost {
public:
    virtual ~EditPtHost() = default;
    // In pixels.
    virtual int toolBandHeight() = 0;
};

// What the editor needs of the attribute sheet that opened it.
class EditPtSheet {
public:
    virtual ~EditPtSheet() = default;
    // The rows of the sheet's grid: caption (column 1) and value (column 2), from 1.
    virtual int rowCount() = 0;
    virtual QString caption(int row) = 0;
    virtual void setValue(int row, const QString& value) = 0;
    // The sheet's edit box is ticked: its row is left to the sheet's own saving.
    virtual bool editing() = 0;
    // Writes the sheet's row of the feature to its attribute table in the project database.
    virtual void SaveData(const std::string& code, std::int32_t group, std::int32_t datId) = 0;
};

class frmEditPt : public QDialog {
    Q_OBJECT
public:
    // sheet may be null: nothing of a sheet is then updated.
    frmEditPt(EditPtHost& host, EditPtSheet* sheet, QWidget* owner = nullptr);

    // Set by the opener before exec.
    std::string EditCode;
    std::int32_t EditGroup = 0;
    std::int32_t EditDatID = 0;
    // The figure's place in its group: an id may name several figures. Below 0, Load takes
    // the figure of the id that the user picked.
    std::int32_t EditPlace = -1;

    // Loads the form and shows it modally. A feature the map does not hold, or one that
    // cannot be shown in the zone, is reported and the form is not shown (Rejected).
    int exec() override;
    // The load step alone; false as exec describes.
    bool Load();

    // Degrees, minutes and seconds text of an angle in degrees.
    static QString GetStr(double v);

    QComboBox* cmbCoordType;
    std::array<QRadioButton*, 2> optCoord;  // 0 JGD2000, 1 Tokyo datum
    ui::Grid* ssCoord;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

private:
    int chosenZone() const;
    int chosenDatum() const;
    // A cell as a number: the value put there when its text is untouched.
    bool cellValue(int row, int col, double& v) const;
    // Both cells of the row still show what the form put there.
    bool untouched(int row) const;
    void putRow(int row, double x, double y);
    void choiceChanged();
    void cmdOk_Click();
    void warn(const std::string& text);

    EditPtHost& host_;
    EditPtSheet* sheet_;
    std::vector<std::array<double, 2>> exact_;
    std::vector<std::array<QString, 2>> shown_;
    // The stored vertex of each row the user has not changed: kept exactly at OK, so a
    // vertex nobody touched never drifts through the conversions.
    std::vector<std::optional<std::array<double, 2>>> stored_;
    int shownZone_ = 12;
    int shownDatum_ = 0;
    bool settingChoice_ = false;
};

// ---- the editor as the attribute sheet opens it: the sheet's grid ssAtr (caption in column 1,
// value in column 2), its edit box and its SaveData, served to the editor ----
class frmSheet;

class SheetRows : public EditPtSheet {
public:
    explicit SheetRows(frmSheet& sheet) : sheet_(sheet) {}
    int rowCount() override;
    QString caption(int row) override;
    void setValue(int row, const QString& value) override;
    bool editing() override;
    // Into the project database; nothing without one.
    void SaveData(const std::string& code, std::int32_t group, std::int32_t datId) override;

private:
    frmSheet& sheet_;
};

// The main window's tool band.
class MainEditPtHost : public EditPtHost {
public:
    explicit MainEditPtHost(QWidget* toolBand) : band_(toolBand) {}
    int toolBandHeight() override;

private:
    QWidget* band_;
};

// The editor on a feature, modal over its owner; the owner's rows are updated when it is
// the attribute sheet. What the sheet's OpenEditPt hook is set to.
void OpenEditPt(EditPtHost& host, QWidget* owner, const std::string& code, std::int32_t group, std::int32_t datId);

}  // namespace dorn
