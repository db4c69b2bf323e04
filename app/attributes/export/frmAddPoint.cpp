/*
 * Runs a modeless dialog that turns typed or pasted coordinates and attribute texts into one new
 * figure of an editable layer. Choosing the target empties the coordinate grid and lists the
 * fields of the layer's attribute table; adding converts the points, stores the figure in the map
 * under a free id, redraws and then inserts the attribute row under the same id. For lines and
 * polygons the last coordinate row is an open entry row and no point, which the change, paste and
 * add handlers count on. The target is held by layer code and looked up again at each use.
 */
#include "app/attributes/export/frmAddPoint.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/startup/main_services.h"
#include "app/startup/form_support.h"
#include "app/attributes/export/export_host.h"
#include "app/attributes/export/modExport.h"
#include "app/attributes/export/save_dialog.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/edit_transformer.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/geodesy/ellipsoid.h"
#include "common/rings/polygon_rings.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "app/startup/project_events.h"

namespace dorn {

namespace {

namespace G = modGlobal;

using dorn::form_units::px;

}  // namespace

frmAddPoint::frmAddPoint(ExportDialogHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle(QStringLiteral("図形の追加"));
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("追加先:"), this), 0, 0);
    cmbAtr = new QComboBox(this);
    form->addWidget(cmbAtr, 0, 1, 1, 2);
    optCoord[0] = new QRadioButton(QStringLiteral("世界測地系"), this);
    optCoord[1] = new QRadioButton(QStringLiteral("日本測地系"), this);
    auto* datum = new QButtonGroup(this);
    datum->addButton(optCoord[0], 0);
    datum->addButton(optCoord[1], 1);
    optCoord[0]->setChecked(true);
    form->addWidget(optCoord[0], 1, 0);
    form->addWidget(optCoord[1], 1, 1);
    cmbCoordType = new QComboBox(this);
    form->addWidget(cmbCoordType, 1, 2);
    top->addLayout(form);

    auto* grids = new QHBoxLayout;
    ssCoord = new ui::Grid(this);
    ssCoord->setMaxCols(2);
    ssCoord->setText(1, 0, QStringLiteral("X座標"));
    ssCoord->setText(2, 0, QStringLiteral("Y座標"));
    ssCoord->setColWidth(1, 14);
    ssCoord->setColWidth(2, 14);
    ssAtr = new ui::Grid(this);
    ssAtr->setMaxCols(2);
    ssAtr->setText(1, 0, QStringLiteral("属性項目"));
    ssAtr->setText(2, 0, QStringLiteral("内容"));
    ssAtr->setStaticText(ui::CellRange::column(1));
    ssAtr->setColWidth(1, 12);
    ssAtr->setColWidth(2, 18);
    grids->addWidget(ssCoord, 1);
    grids->addWidget(ssAtr, 1);
    top->addLayout(grids, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdAdd = new QPushButton(QStringLiteral("追加(&A)"), this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    resize(560, 320);
    resetCoordGrid();

    connect(cmbAtr, &QComboBox::currentIndexChanged, this, [this] { cmbAtr_Click(); });
    connect(ssCoord, &ui::Grid::Change, this, [this](int col, int row) { ssCoord_Change(col, row); });
    connect(ssCoord, &ui::Grid::KeyDown, this, [this](int key, int shift) { ssCoord_KeyDown(key, shift); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Back to a single row of zeros. On a point layer it is the point itself; on other layers it is
// the open last row, and editing it makes ssCoord_Change append the next.
void frmAddPoint::resetCoordGrid() {
    ssCoord->setMaxRows(1);
    ssCoord->setText(1, 1, QStringLiteral("0"));
    ssCoord->setText(2, 1, QStringLiteral("0"));
}

void frmAddPoint::Form_Load() {
    // Asked for again while open: brought forward, its choices and values kept.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    optCoord[0]->setChecked(true);
    if (QWidget* main = Services()->ownerWindow()) {
        const QRect f = main->frameGeometry();
        move(f.left() + px(120), f.top() + px(host_.MapHeightTwips() + 700));
    }
    {
        // Clearing and filling the box changes its index, which would run cmbAtr_Click while
        // TargetLayerCodes is only half filled. The signals stay blocked here and the handler is
        // called once by hand afterwards.
        const QSignalBlocker block(cmbAtr);
        cmbAtr->clear();
        TargetLayerCodes.assign(1, std::string());
        for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
            const LayerEntry& l = G::Layers[std::size_t(i)];
            if (!l.IsEdit || l.Type >= 4) continue;
            cmbAtr->addItem(QString::fromStdString(l.Name));
            TargetLayerCodes.push_back(l.Code);
        }
        cmbAtr->setCurrentIndex(cmbAtr->count() > 0 ? 0 : -1);
    }
    // Nothing editable to add to.
    cmdAdd->setEnabled(cmbAtr->count() > 0);
    if (cmbAtr->count() > 0) cmbAtr_Click();

    cmbCoordType->clear();
    cmbCoordType->addItem(QStringLiteral("緯度経度"));
    for (int n = 1; n <= 19; ++n) cmbCoordType->addItem(QStringLiteral("第%1系").arg(n));
    // Item 0 is latitude and longitude and items 1 to 19 are the zones, so a zone number is its
    // own item index: 9 selects 第9系. A project value outside 1 to 19 falls back to item 0.
    cmbCoordType->setCurrentIndex(G::ProjCoordType >= 1 && G::ProjCoordType <= 19 ? G::ProjCoordType : 0);

    show();
    Hourglass wait;
    // Paints the dialog before the transformer is asked for. Waiting input is delivered here too,
    // so the lists and the button state must be complete by this line.
    QApplication::processEvents();
    G::EditTransformer();
}

// Combo item k belongs to element k + 1, so item 0 reads TargetLayerCodes[1]. The code is searched
// in the layer table on each call, because the table can change while the dialog stays open. No
// choice gives -1, and callers take anything below 1 as no layer.
std::int32_t frmAddPoint::targetIndex() const {
    const int k = cmbAtr->currentIndex();
    if (k < 0 || std::size_t(k + 1) >= TargetLayerCodes.size()) return -1;
    return modFunc::FindLayerIndexByCode(TargetLayerCodes[std::size_t(k + 1)]);
}

void frmAddPoint::cmbAtr_Click() {
    resetCoordGrid();
    ssAtr->setMaxRows(0);
    const std::int32_t idx = targetIndex();
    if (idx < 1 || !G::ProjDb) return;
    try {
        auto rs = G::ProjDb->OpenRecordset(
            "SELECT * FROM " + dao::bracketName("A_" + G::Layers[std::size_t(idx)].Code) + " WHERE 1=0",
            dao::RecordsetType::ForwardOnly);
        ssAtr->setRedraw(false);
        // Columns 0 and 1 are skipped, since cmdAdd_Click sets the id and group by name; column k
        // goes to grid row k - 1. A table of five columns fills rows 1 to 3 with the names of
        // columns 2 to 4.
        for (int k = 2; k < rs->FieldCount(); ++k) {
            ssAtr->setMaxRows(k - 1);
            ssAtr->setText(1, k - 1, QString::fromStdString(rs->FieldName(k)));
        }
        ssAtr->setRedraw(true);
    } catch (const std::exception&) {
        ssAtr->setRedraw(true);  // no table: no attribute rows
    }
}

// Keeps an open row at the end: a change in the last row, say row 3 of 3, appends row 4 with
// zeros, while a change further up appends nothing. A point layer keeps its single row.
void frmAddPoint::ssCoord_Change(int, int row) {
    const std::int32_t idx = targetIndex();
    if (idx < 1 || row != ssCoord->maxRows() || G::Layers[std::size_t(idx)].Type == 1) return;
    ssCoord->appendRows();
    ssCoord->setText(1, ssCoord->maxRows(), QStringLiteral("0"));
    ssCoord->setText(2, ssCoord->maxRows(), QStringLiteral("0"));
}

void frmAddPoint::ssCoord_KeyDown(int keyCode, int shift) {
    if (keyCode != 86 || shift != 2) return;
    const std::int32_t idx = targetIndex();
    if (idx < 1 || G::Layers[std::size_t(idx)].Type == 1) return;
    // The grid pastes the cells itself, within the rows set here.
    const QString text = QGuiApplication::clipboard()->text();
    // Text of three lines that ends in a line break splits into four parts, so the points fill
    // rows 1 to 3 and row 4 is the open row that cmdAdd_Click leaves out.
    ssCoord->setMaxRows(int(text.split(QStringLiteral("\r\n")).size()));
}

void frmAddPoint::cmdAdd_Click() {
    try {
        const std::int32_t idx = targetIndex();
        if (idx < 1) return;
        const LayerEntry layer = G::Layers[std::size_t(idx)];
        const std::int16_t kind = layer.Type;
        const int rows = ssCoord->maxRows();
        // The open row counts in rows, so a line (2) needs three rows for two points and a polygon
        // (3) four rows for three.
        if (kind > 1 && rows < kind + 1) {
            ui::MsgBox("座標点数が足りません。", ui::Exclamation, G::MainTitle);
            return;
        }
        // Every point is read and converted before the map changes, so a bad cell adds nothing.
        const int coordType = cmbCoordType->currentIndex();
        const int datum = optCoord[0]->isChecked() ? geodesy::kDatumJgd2000 : geodesy::kDatumTokyo;
        const int last = kind == 1 ? 1 : rows - 1;
        std::vector<double> X, Y;
        for (int r = 1; r <= last; ++r) {
            const double x = vb::CDbl(ssCoord->text(1, r).toStdString());
            const double y = vb::CDbl(ssCoord->text(2, r).toStdString());
            double sx = 0, sy = 0;
            const auto s = modExport::TypedPointToStored(G::EditTransformer(), coordType, datum, x, y, sx, sy);
            if (s != geodesy::GeoStatus::Ok) throw std::runtime_error(geodesy::statusMessage(s));
            X.push_back(sx);
            Y.push_back(sy);
        }
        if (kind == 3) {
            // Written by the ring rule, so that the map reads back the ring that was typed.
            const std::vector<double> typedX = std::move(X), typedY = std::move(Y);
            X.clear();
            Y.clear();
            rings::AppendRing(X, Y, typedX, typedY);
            if (X.empty()) {  // fewer than three places: the ring bounds nothing
                ui::MsgBox("座標点数が足りません。", ui::Exclamation, G::MainTitle);
                return;
            }
        }
        // Sized after the ring step, which may leave another number of points than was typed.
        const std::vector<double> Z(X.size(), 0.0);

        mapcontrol::IKelvra4& map = Services()->map();
        // A count of 0 is taken to mean that the map has no such layer yet; it is added before an
        // id is asked for and the figure stored.
        if (map.KvrGetLayDatCnt(layer.Code, 0) == 0) map.KvrAddLayer(layer.Code, 0, kind, 0);
        const std::int32_t newID = map.KvrGetFreeDatID(layer.Code, 0, 0);
        map.KvrAddDatEx(layer.Code, 0, newID, 0, X, Y, Z);
        if (!X.empty()) map.KvrMapJumpToXY(X.front(), Y.front());
        modBridge::ApplyLayerSettings(map, 0, true);
        Services()->SetMap();
        emit Events().contentChanged();

        if (G::ProjDb) {
            std::unique_ptr<dao::Recordset> rs;
            try {
                rs = G::ProjDb->OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + layer.Code) + " WHERE 1=0",
                                              dao::RecordsetType::Dynaset);
            } catch (const std::exception&) {
                rs.reset();  // no attribute table: no row
            }
            if (rs) {
                rs->AddNew();
                rs->Set("DatID", newID);
                rs->Set("Group", 0);
                // The reverse of cmbAtr_Click: grid row 1 goes to column 2, row 2 to column 3. The
                // grid must still show the fields of this same table.
                for (int r = 1; r <= ssAtr->maxRows(); ++r) rs->Set(r + 1, ssAtr->text(2, r).toStdString());
                rs->Update();
                rs->Close();
                if (ssAtr->maxRows() > 0) ssAtr->setText(2, ssAtr->maxRows(), QString());
            }
        }
        resetCoordGrid();
        ssCoord->setActiveCell(1, 1);
        if (ssAtr->maxRows() > 0) ssAtr->setActiveCell(2, 1);
        ssCoord->setFocus();
        // Last, so that the new attribute row is already stored when the labels are built.
        if (layer.AtrLabNo != 0) modBridge::BuildLabelLayer(map, layer.Code, layer.AtrLabNo);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

}  // namespace dorn
