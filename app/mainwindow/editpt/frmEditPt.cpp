/*
 * Edits the vertices of one map figure as numbers in a grid and writes them back to the map. Load
 * converts the stored vertices and fills three arrays parallel to the grid rows: exact_ (full
 * values), shown_ (cell texts) and stored_ (map coordinates). choiceChanged carries the rows over
 * to another zone or datum, with shownZone_ and shownDatum_ as the source of that conversion.
 * cmdOk_Click reads the rows through the same arrays, changes the map, then updates sheet, view
 * and labels. OpenEditPt sets the feature's code, group and id before exec, because Load looks the
 * figure up by them.
 */
#include "app/mainwindow/editpt/frmEditPt.h"

#include <cmath>
#include <memory>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/startup/form_support.h"
#include "app/startup/main_services.h"
#include "app/attributes/sheet/frmSheet.h"
#include "app/layers/bridge/modBridge.h"
#include "app/mainwindow/editpt/modEditPt.h"
#include "app/startup/edit_transformer.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/figure_places.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "app/startup/project_events.h"

namespace dorn {

namespace {

namespace G = modGlobal;
using geodesy::GeoStatus;

using dorn::form_units::px;

// Four decimals are for display: 12.34567 reads 12.3457 in the cell, which is why exact_ keeps the
// full value beside the text.
QString cellText(double v) { return QString::fromStdString(vb::Format(v, "0.0000")); }

using BusyPointer = Hourglass;

}  // namespace

frmEditPt::frmEditPt(EditPtHost& host, EditPtSheet* sheet, QWidget* owner)
    : QDialog(owner), host_(host), sheet_(sheet) {
    setWindowTitle(QStringLiteral("座標の編集"));
    cmbCoordType = new QComboBox(this);
    optCoord[0] = new QRadioButton(QStringLiteral("世界測地系"), this);
    optCoord[1] = new QRadioButton(QStringLiteral("日本測地系"), this);
    auto* datums = new QButtonGroup(this);
    datums->addButton(optCoord[0], 0);
    datums->addButton(optCoord[1], 1);
    ssCoord = new ui::Grid(this);
    ssCoord->setMaxCols(2);
    ssCoord->setText(1, 0, QStringLiteral("X"));
    ssCoord->setText(2, 0, QStringLiteral("Y"));
    ssCoord->setColWidth(1, 16);
    ssCoord->setColWidth(2, 16);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    // QDialog lets Enter press an auto-default button. With both turned off, Enter typed while
    // filling in a cell does not press OK or Cancel.
    cmdOk->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* choice = new QHBoxLayout;
    choice->addWidget(cmbCoordType);
    choice->addSpacing(px(240));
    choice->addWidget(optCoord[0]);
    choice->addWidget(optCoord[1]);
    choice->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(choice);
    v->addWidget(ssCoord, 1);
    v->addLayout(buttons);
    resize(px(5700), px(4800));

    connect(cmbCoordType, &QComboBox::currentIndexChanged, this, [this] { choiceChanged(); });
    // Switching the datum toggles two buttons, one off and one on. Acting on the one that goes on
    // runs choiceChanged once per switch.
    connect(datums, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) choiceChanged();
    });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmEditPt::GetStr(double v) { return QString::fromStdString(modEditPt::GetStr(v)); }

// Load lists the zones from 1, so index 0 is zone 1 and index 18 is zone 19.
int frmEditPt::chosenZone() const { return cmbCoordType->currentIndex() + 1; }
int frmEditPt::chosenDatum() const { return optCoord[0]->isChecked() ? geodesy::kDatumJgd2000 : geodesy::kDatumTokyo; }

void frmEditPt::warn(const std::string& text) { ui::MsgBox(text, ui::Exclamation, G::MainTitle); }

bool frmEditPt::Load() {
    QWidget* owner = Services()->ownerWindow();
    const QPoint main = owner ? owner->frameGeometry().topLeft() : QPoint();
    move(main.x() + px(120), main.y() + host_.toolBandHeight() + px(700));

    // Clearing, filling and setting the combo box all signal a change. The flag keeps
    // choiceChanged from converting rows while the list is half built.
    settingChoice_ = true;
    cmbCoordType->clear();
    for (int zone = 1; zone <= 19; ++zone) cmbCoordType->addItem(QStringLiteral("第%1系").arg(zone));
    // A project that is not in a plane zone (type 0, or 20 and above) starts in zone 12. Type 9
    // gives index 8, type 0 gives index 11.
    const int projZone = G::ProjCoordType >= 1 && G::ProjCoordType <= 19 ? G::ProjCoordType : 12;
    cmbCoordType->setCurrentIndex(projZone - 1);
    // The form opens on the Tokyo datum whatever the project's own datum is; StoredToPlane makes
    // the shift where the two differ.
    optCoord[1]->setChecked(true);
    settingChoice_ = false;

    BusyPointer busy;
    QApplication::processEvents();
    const geodesy::CoordTransformer& ct = G::EditTransformer();

    mapcontrol::IKelvra4& map = Services()->map();
    // The place found here stays in EditPlace, so OK writes to the same figure that was loaded.
    if (EditPlace < 0) EditPlace = mapcontrol::PickedPlace(map, EditCode, EditGroup, EditDatID);
    std::vector<double> X, Y;
    // A place is a position in the group, so the id found there has to match EditDatID before the
    // figure is read. A figure without vertices is refused too, which lets cmdOk_Click take the
    // first and last row.
    if (map.KvrGetDatInfo(EditCode, EditGroup, EditPlace) != EditDatID ||
        !mapcontrol::ReadFigure(map, EditCode, EditGroup, EditPlace, X, Y) || X.empty()) {
        warn("座標を編集する図形が見つかりません。");
        return false;
    }
    const auto n = static_cast<std::int32_t>(X.size());

    // The grid is filled in the zone and datum that the form shows, so an OK without any
    // change puts every vertex back where it was.
    shownZone_ = chosenZone();
    shownDatum_ = chosenDatum();
    // All vertices are converted into a local list first. If one is refused, the grid and its
    // three arrays have not been changed yet.
    std::vector<std::array<double, 2>> rows(n);
    for (std::int32_t i = 0; i < n; ++i) {
        const GeoStatus s = modEditPt::StoredToPlane(ct, X[i], Y[i], shownZone_, shownDatum_, rows[i][0], rows[i][1]);
        if (s != GeoStatus::Ok) {
            warn(geodesy::statusMessage(s));
            return false;
        }
    }
    ssCoord->setMaxRows(0);
    ssCoord->setMaxRows(n);
    // The arrays get their full length before the loop, as putRow writes into exact_ and shown_ by
    // index and does not grow them.
    exact_.assign(n, {});
    shown_.assign(n, {});
    stored_.assign(n, std::nullopt);
    for (std::int32_t i = 0; i < n; ++i) {
        putRow(i + 1, rows[i][0], rows[i][1]);
        stored_[i] = std::array<double, 2>{X[i], Y[i]};
    }
    return true;
}

int frmEditPt::exec() {
    if (!Load()) return Rejected;
    return QDialog::exec();
}

// Sets the full value, its text and the two cells together, since untouched and cellValue compare
// the cells with shown_. Rows count from 1 and the arrays from 0. stored_ is left to the caller,
// who knows whether the stored vertex still applies.
void frmEditPt::putRow(int row, double x, double y) {
    const std::size_t i = static_cast<std::size_t>(row - 1);
    exact_[i] = {x, y};
    shown_[i] = {cellText(x), cellText(y)};
    ssCoord->setText(1, row, shown_[i][0]);
    ssCoord->setText(2, row, shown_[i][1]);
}

// Judged by text, not by keystrokes: typing 12.3457 over a shown 12.3457 still counts as
// untouched. Blanks around the text are ignored, and a row beyond shown_ counts as touched.
bool frmEditPt::untouched(int row) const {
    const std::size_t i = static_cast<std::size_t>(row - 1);
    return i < shown_.size() && ssCoord->text(1, row).trimmed() == shown_[i][0] &&
           ssCoord->text(2, row).trimmed() == shown_[i][1];
}

// Works cell by cell: if the user changes X alone, Y still comes from exact_ with all its digits
// instead of the four shown. Other text has to parse to a finite number; on failure v keeps its
// value.
bool frmEditPt::cellValue(int row, int col, double& v) const {
    const std::size_t i = static_cast<std::size_t>(row - 1);
    const QString text = ssCoord->text(col, row).trimmed();
    if (i < shown_.size() && text == shown_[i][col - 1]) {
        v = exact_[i][col - 1];
        return true;
    }
    const auto parsed = vb::parseNumber(text.toStdString());
    if (!parsed || !std::isfinite(*parsed)) return false;
    v = *parsed;
    return true;
}

void frmEditPt::choiceChanged() {
    if (settingChoice_) return;
    const int zone = chosenZone(), datum = chosenDatum();
    // Without this, picking the present choice again would send each row through latitude and
    // longitude and back for nothing.
    if (zone == shownZone_ && datum == shownDatum_) return;
    const geodesy::CoordTransformer& ct = G::EditTransformer();
    // Every readable row is re-expressed in the new zone and datum; a row that is not
    // (yet) a pair of numbers stays as typed. One refusal keeps the old choice and rows.
    struct Moved {
        int row;
        double x, y;
        bool untouched;
    };
    // Results are gathered here and reach the grid after the last row has converted, so a refusal
    // halfway cannot leave rows in two different zones.
    std::vector<Moved> moved;
    GeoStatus failed = GeoStatus::Ok;
    for (int row = 1; row <= ssCoord->maxRows() && failed == GeoStatus::Ok; ++row) {
        double x = 0, y = 0;
        if (!cellValue(row, 1, x) || !cellValue(row, 2, y)) continue;
        // The untouched state has to be taken now: putRow replaces the shown text, and after it an
        // edited row looks untouched as well.
        Moved m{row, 0, 0, untouched(row)};
        failed = modEditPt::ChangePlane(ct, x, y, shownZone_, shownDatum_, zone, datum, m.x, m.y);
        if (failed != GeoStatus::Ok) break;
        moved.push_back(m);
    }
    if (failed != GeoStatus::Ok) {
        warn(geodesy::statusMessage(failed));
        // Putting the controls back signals a change again, so the handler is held off while zone
        // and datum are restored.
        settingChoice_ = true;
        cmbCoordType->setCurrentIndex(shownZone_ - 1);
        optCoord[shownDatum_ == geodesy::kDatumJgd2000 ? 0 : 1]->setChecked(true);
        settingChoice_ = false;
        return;
    }
    for (const Moved& m : moved) {
        putRow(m.row, m.x, m.y);
        // An edited row gives up its stored vertex. Its new text now equals shown_, so with the
        // vertex still there OK would write the old position and lose the edit.
        if (!m.untouched) stored_[static_cast<std::size_t>(m.row - 1)].reset();
    }
    // Updated last, because ChangePlane above needs the old zone and datum as its source.
    shownZone_ = zone;
    shownDatum_ = datum;
}

// Runs in stages: convert all rows, check the figure again, move its vertices, then update sheet,
// view and labels. A return before accept leaves the form open with the user's rows in it.
void frmEditPt::cmdOk_Click() {
    const geodesy::CoordTransformer& ct = G::EditTransformer();
    const int zone = chosenZone(), datum = chosenDatum();
    const int n = ssCoord->maxRows();
    mapcontrol::IKelvra4& map = Services()->map();

    // Every row is read and converted before the map is touched.
    std::vector<modEditPt::VertexValues> values(n);
    std::vector<double> X(n), Y(n);
    for (int i = 0; i < n; ++i) {
        const int row = i + 1;
        double a = 0, b = 0;
        for (int col : {1, 2}) {
            // The conditional picks the variable that cellValue fills: a for column 1, b for
            // column 2. A bad cell becomes the active one and is named in the message by row and
            // column.
            if (!cellValue(row, col, col == 1 ? a : b)) {
                ssCoord->setActiveCell(col, row);
                warn(std::to_string(row) + "行目の" + (col == 1 ? "X" : "Y") + "座標が数値ではありません。");
                return;
            }
        }
        // Untouched rows are converted as well, because the sheet needs the values of the first
        // and last vertex even if nobody edited them.
        GeoStatus s = modEditPt::VertexFromPlane(ct, a, b, zone, datum, values[i]);
        const auto& kept = stored_[static_cast<std::size_t>(i)];
        // Matching text is not enough here. A row edited before a change of zone matches its text
        // but has no stored vertex, so it goes through VertexToStored.
        if (s == GeoStatus::Ok && untouched(row) && kept) {
            X[i] = (*kept)[0];
            Y[i] = (*kept)[1];
        } else if (s == GeoStatus::Ok) {
            s = modEditPt::VertexToStored(ct, values[i], X[i], Y[i]);
        }
        if (s != GeoStatus::Ok) {
            ssCoord->setActiveCell(1, row);
            warn(std::to_string(row) + "行目：" + geodesy::statusMessage(s));
            return;
        }
    }

    // The vertices are moved where the figure lies: deleted and added again it would lose
    // what the control keeps of it (sub-layer class, selection, label, place in the group).
    // Z values (heights, or a circle's radius) stay; a refusal puts the old vertices back.
    std::vector<double> oldX, oldY, Z;
    // The map is asked again, as the figure must still be at its place with as many vertices as
    // the grid has rows: X, Y and Z are indexed together below.
    if (map.KvrGetDatInfo(EditCode, EditGroup, EditPlace) != EditDatID ||
        !mapcontrol::ReadFigure(map, EditCode, EditGroup, EditPlace, oldX, oldY, &Z) ||
        static_cast<int>(oldX.size()) != n) {
        warn("座標を編集する図形が見つかりません。");
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (map.KvrEditDatPntAt(EditCode, EditGroup, EditPlace, i, X[i], Y[i], Z[i])) continue;
        // If vertex 2 is refused, vertices 0 and 1 get their old coordinates back and the form
        // stays open.
        for (int k = 0; k < i; ++k) map.KvrEditDatPntAt(EditCode, EditGroup, EditPlace, k, oldX[k], oldY[k], Z[k]);
        warn("図形の座標を変更できませんでした。");
        return;
    }

    if (sheet_) {
        const int rows = sheet_->rowCount();
        auto write = [&](const modEditPt::VertexValues& v, bool first) {
            for (int r = 1; r <= rows; ++r)
                if (const auto which = modEditPt::SheetRowValue(sheet_->caption(r).toStdString(), first))
                    sheet_->setValue(r, QString::fromStdString(modEditPt::SheetValueText(v, *which)));
        };
        write(values.front(), true);
        // With a single vertex the end-point rows of the sheet are left as they are.
        if (n > 1) write(values.back(), false);
    }

    const std::int32_t edited[1] = {EditPlace};
    mapcontrol::JumpToFigures(map, EditCode, EditGroup, edited, false);
    map.KvrReDraw();
    // The vertices have already moved, so an exception in here is reported and the form still
    // closes as accepted. A throw skips the steps after it, including the sheet's save.
    try {
        const std::int32_t layer = modFunc::FindLayerIndexByCode(EditCode);
        // Labels are rebuilt for a layer whose index lies within 1 to UBound and whose AtrLabNo is
        // not 0.
        if (layer >= 1 && layer <= G::Layers.UBound() && G::Layers[layer].AtrLabNo != 0)
            modBridge::BuildLabelLayer(map, EditCode, G::Layers[layer].AtrLabNo);
        Services()->SetMap();
        emit Events().contentChanged();
        // Comes after the sheet rows were rewritten above, so that the save finds the new
        // coordinates in the grid.
        if (sheet_ && !sheet_->editing()) sheet_->SaveData(EditCode, EditGroup, EditDatID);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
    accept();
}

// ---- the editor as the attribute sheet opens it ----

int SheetRows::rowCount() { return sheet_.ssAtr->maxRows(); }
QString SheetRows::caption(int row) { return sheet_.ssAtr->text(1, row); }
void SheetRows::setValue(int row, const QString& value) { sheet_.ssAtr->setText(2, row, value); }
bool SheetRows::editing() { return sheet_.chkEdit->isChecked(); }

void SheetRows::SaveData(const std::string& code, std::int32_t group, std::int32_t datId) {
    if (modGlobal::ProjDb) sheet_.SaveData(*modGlobal::ProjDb, code, group, datId);
}

// Without a band the editor is placed by its fixed offsets alone.
int MainEditPtHost::toolBandHeight() { return band_ ? band_->height() : 0; }

void OpenEditPt(EditPtHost& host, QWidget* owner, const std::string& code, std::int32_t group, std::int32_t datId) {
    // Declared before the editor, which keeps a bare pointer to it, and so destroyed after it. An
    // owner that is not a frmSheet leaves it null, and no sheet is updated.
    std::unique_ptr<SheetRows> rows;
    if (auto* sheet = qobject_cast<frmSheet*>(owner)) rows = std::make_unique<SheetRows>(*sheet);
    frmEditPt editor(host, rows.get(), owner);
    editor.EditCode = code;
    editor.EditGroup = group;
    // EditPlace stays at -1 here, so Load looks for the figure the user picked.
    editor.EditDatID = datId;
    editor.exec();
}

}  // namespace dorn
