/*
 * Asks for the coordinate system and datum of a file to import, or for the raster layer that
 * receives an image. MakeLoadOptionLists decides entries, preselection and visibility without
 * touching a widget; frmLoadOption copies its result into the boxes and on OK writes the choice to
 * ImportDatumIsWorld and ImportCoordType in modGlobal. List positions and coordinate codes differ
 * by one when the latitude/longitude entry is absent, so the lists are kept until OK.
 * ShowLoadOptions and AskRasterLayer build a dialog, load it before showing it, and read the
 * answer from its fields rather than from exec.
 */
#include "app/layerprops/layers/frmLoadOption.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/startup/modGlobal.h"
#include "common/ui/button_row.h"

namespace dorn {

namespace {

namespace G = modGlobal;

constexpr const char* kLatLon = "緯度経度座標系";

bool oneOf(const std::string& s, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* k) { return s == k; });
}

void fill(QComboBox* box, const std::vector<std::string>& items) {
    box->clear();
    for (const auto& s : items) box->addItem(QString::fromStdString(s));
}

}  // namespace

// Code 0 is latitude/longitude and 1 to 19 are the plane zones, so a list with the first entry has
// position equal to code, and one without it has position equal to code less one. Project zone 9
// is position 9 for SHP but position 8 for DXF; both show 第9系.
LoadOptionLists MakeLoadOptionLists(const std::string& kind, std::int16_t projCoordType, std::int16_t projDatum,
                                    std::int16_t importDatumIsWorld, const modImport::StatedSystem& stated) {
    LoadOptionLists l;
    if (!oneOf(kind, {"DM", "SIMA", "SXF", "SIMADM", "DXF"})) l.coords.emplace_back(kLatLon);
    l.firstIsLatLon = !l.coords.empty();
    for (int n = 1; n <= 19; ++n) l.coords.push_back(std::string("平面直角座標系 第").append(std::to_string(n)).append("系"));
    // SHP also has the latitude/longitude entry, so UTM zones 51 to 56 land on positions 20 to 25,
    // which are their codes as well.
    if (kind == "SHP")
        for (int z = 51; z <= 56; ++z) l.coords.push_back(std::string("UTM座標系 第").append(std::to_string(z)).append("系"));
    const int count = static_cast<int>(l.coords.size());
    if (!oneOf(kind, {"S1Km", "S250m", "S50M", "S5M", "S10m", "河川基盤", "HTF"})) {
        const int own = l.firstIsLatLon ? projCoordType : projCoordType - 1;
        // A latitude/longitude project and a list without that entry: no choice is made
        // for the user, OK waits for one.
        if (own >= 0 && own < count) l.coordSelected = own;
        else if (own >= count) l.coordSelected = 8;
        // What the file states overrides the project's system, but only where the list holds it:
        // code 20 for a DXF file would be position 19 of 19 entries and is ignored.
        if (stated.coordCode) {
            const int position = l.firstIsLatLon ? *stated.coordCode : *stated.coordCode - 1;
            if (position >= 0 && position < count) l.coordSelected = position;
        }
    } else {
        // These kinds all have the latitude/longitude entry first, so the hidden box still
        // delivers a valid choice, code 0.
        l.coordSelected = 0;
        l.coordHidden = true;
    }
    l.datums.emplace_back("旧日本測地系(Tokyo_Bessel)");
    // The second datum exists only in a project with datum 1. Otherwise the list has a single
    // entry, there is nothing to choose, and the box is hidden.
    if (projDatum == 1) l.datums.emplace_back("世界測地系(JGD2000_GRS80)");
    l.datumHidden = projDatum != 1;
    // A preset outside the list falls back to the first datum; a preset of 1 in a project without
    // the second entry therefore gives 0.
    l.datumSelected = importDatumIsWorld >= 0 && importDatumIsWorld < static_cast<int>(l.datums.size())
                          ? importDatumIsWorld
                          : 0;
    if (stated.datum && *stated.datum < static_cast<int>(l.datums.size())) l.datumSelected = *stated.datum;
    // A datum the import takes from the file is not asked.
    if (stated.fixed && stated.datum) l.datumHidden = true;
    return l;
}

// Reverses the code-to-position step of MakeLoadOptionLists: position 0 is code 1 in a DXF list
// and code 0 in an SHP list. Both must change together.
std::int16_t CoordCodeOfPosition(const LoadOptionLists& lists, int position) {
    return static_cast<std::int16_t>(lists.firstIsLatLon ? position : position + 1);
}

frmLoadOption::frmLoadOption(QWidget* owner) : QDialog(owner) {
    setWindowTitle("ファイルの座標系を指定してください。");
    setModal(true);
    lblFile = new QLabel;
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmbCood = new QComboBox;
    cmbDatum = new QComboBox;
    cmdApply = new QPushButton("OK");
    cmdClose = new QPushButton("キャンセル");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lblFileCaption_ = new QLabel("ファイル");
    form->addRow(lblFileCaption_, lblFile);
    form->addRow("座標系", cmbCood);
    form->addRow(cmbDatum);
    top->addLayout(form);
    top->addLayout(ui::ButtonRow({cmdApply, cmdClose}));
    // Position -1 means nothing is chosen yet, and OK stays off until the user picks a system.
    connect(cmbCood, &QComboBox::currentIndexChanged, this, [this](int i) { cmdApply->setEnabled(i >= 0); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The title bar also holds the window's buttons; the caption must not be cut.
    setMinimumWidth(QFontMetrics(font()).horizontalAdvance(windowTitle()) + 160);
}

void frmLoadOption::Form_Load() {
    IsApplied = false;
    lblFile->setText(QString::fromStdString(std::filesystem::path(FilePath).filename().string()));
    lblFile->setToolTip(QString::fromStdString(FilePath));
    lblFile->setVisible(!FilePath.empty());
    lblFileCaption_->setVisible(!FilePath.empty());
    // Kept as a member because cmdApply_Click needs firstIsLatLon to turn the position back into a
    // code.
    lists_ = MakeLoadOptionLists(DataKind, G::ProjCoordType, G::ProjDatum, G::ImportDatumIsWorld,
                                 modImport::StatedSystemOfFile(FilePath, DataKind));
    fill(cmbCood, lists_.coords);
    // Needed even for -1: a QComboBox selects its first item by itself when filled from empty,
    // which would look like a choice the user never made.
    cmbCood->setCurrentIndex(lists_.coordSelected);
    cmbCood->setVisible(!lists_.coordHidden);
    fill(cmbDatum, lists_.datums);
    cmbDatum->setVisible(!lists_.datumHidden);
    cmbDatum->setCurrentIndex(lists_.datumSelected);
    // The change signal fires only when the position changes, so the button is set here once from
    // the final state.
    cmdApply->setEnabled(cmbCood->currentIndex() >= 0);
}

void frmLoadOption::cmdApply_Click() {
    if (cmbCood->currentIndex() < 0) return;
    // A hidden datum box still carries its preselected position, so this value is written whether
    // or not the user was asked.
    G::ImportDatumIsWorld = static_cast<std::int16_t>(std::max(0, cmbDatum->currentIndex()));
    G::ImportCoordType = CoordCodeOfPosition(lists_, cmbCood->currentIndex());
    // The only sign of a confirmed choice; Cancel and closing the window leave it false, and the
    // import settings untouched.
    IsApplied = true;
    accept();
}

frmLoadRaster::frmLoadRaster(QWidget* owner) : QDialog(owner) {
    setWindowTitle("読み込み先のラスタ種別を指定してください。");
    setModal(true);
    cmbRst = new QComboBox;
    cmdApply = new QPushButton("OK");
    cmdClose = new QPushButton("キャンセル");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("種別", cmbRst);
    top->addLayout(form);
    top->addLayout(ui::ButtonRow({cmdApply, cmdClose}));
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmLoadRaster::Form_Load() {
    SelectedIndex = "-1";
    cmbRst->clear();
    for (const auto& r : G::RasterSettings) cmbRst->addItem(QString::fromStdString(r.Name));
    if (cmbRst->count() > 0) cmbRst->setCurrentIndex(0);
}

void frmLoadRaster::cmdApply_Click() {
    // With no raster layers the box is empty and its position is -1, so OK then gives the same
    // answer as a cancel.
    SelectedIndex = std::to_string(cmbRst->currentIndex());
    accept();
}

// On the early return neither ImportCoordType nor ImportDatumIsWorld is written; the caller gets
// true with both as they were.
bool ShowLoadOptions(QWidget* owner, const std::string& dataKind, const std::string& path) {
    // Nothing is asked of a file whose system and datum the import takes from it.
    if (const auto stated = modImport::StatedSystemOfFile(path, dataKind); stated.fixed && stated.coordCode && stated.datum)
        return true;
    frmLoadOption dialog(owner);
    dialog.DataKind = dataKind;
    dialog.FilePath = path;
    dialog.Form_Load();
    dialog.exec();
    return dialog.IsApplied;
}

std::int32_t AskRasterLayer(QWidget* owner) {
    frmLoadRaster dialog(owner);
    dialog.Form_Load();
    dialog.exec();
    // The text is "-1" from Form_Load or a number written by cmdApply_Click, so the conversion
    // finds a number in each case.
    return std::stoi(dialog.SelectedIndex);
}

}  // namespace dorn
