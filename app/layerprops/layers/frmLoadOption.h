#pragma once
// What a file dropped on the layer tree needs before it is imported: the coordinate system
// and datum of a data file ("ファイルの座標系を指定してください。"), or the raster layer
// that receives an image ("読み込み先のラスタ種別を指定してください。").

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "app/import/stated_coordsys.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace dorn {

// The coordinate and datum lists for a data kind in the current project. What the file
// states of itself is preselected where the lists hold it; elsewhere the project's own. A
// datum the import takes from the file whatever is chosen is not shown.
struct LoadOptionLists {
    std::vector<std::string> coords;
    bool firstIsLatLon = false;
    int coordSelected = -1;  // -1: nothing chosen yet
    bool coordHidden = false;
    std::vector<std::string> datums;
    int datumSelected = 0;
    bool datumHidden = false;
};
LoadOptionLists MakeLoadOptionLists(const std::string& dataKind, std::int16_t projCoordType, std::int16_t projDatum,
                                    std::int16_t importDatumIsWorld, const modImport::StatedSystem& stated = {});
// The coordinate code of a list position.
std::int16_t CoordCodeOfPosition(const LoadOptionLists& lists, int position);

class frmLoadOption : public QDialog {
    Q_OBJECT
public:
    explicit frmLoadOption(QWidget* owner);

    std::string DataKind;
    std::string FilePath;  // the file asked about; empty when unknown
    bool IsApplied = false;

    QLabel* lblFile;
    QComboBox* cmbCood;
    QComboBox* cmbDatum;
    QPushButton* cmdApply;
    QPushButton* cmdClose;

    void Form_Load();
    void cmdApply_Click();

private:
    LoadOptionLists lists_;
    QLabel* lblFileCaption_;
};

class frmLoadRaster : public QDialog {
    Q_OBJECT
public:
    explicit frmLoadRaster(QWidget* owner);

    std::string SelectedIndex = "-1";

    QComboBox* cmbRst;
    QPushButton* cmdApply;
    QPushButton* cmdClose;

    void Form_Load();
    void cmdApply_Click();
};

// The openers of the file drop: the options of the file at path into ImportCoordType and
// ImportDatumIsWorld, true when the user confirmed or the import takes both from the file
// (the caller presets ImportDatumIsWorld);
// and the 0-based raster layer for dropped images, -1 when the user cancelled.
bool ShowLoadOptions(QWidget* owner, const std::string& dataKind, const std::string& path);
std::int32_t AskRasterLayer(QWidget* owner);

}  // namespace dorn
