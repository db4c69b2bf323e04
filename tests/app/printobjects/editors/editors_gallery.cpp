// Not a test: draws each editor dialog of the page objects offscreen into PNG files, for
// looking at them. Usage: printeditors_gallery <folder>
//   QT_QPA_PLATFORM=offscreen build/tests/printeditors_gallery /tmp/shots

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include "app/layers/tree/modLayerTree.h"
#include "app/printobjects/editors/frmPrintLegendEdit.h"
#include "app/printobjects/editors/frmPrintLegendEditChild.h"
#include "app/printobjects/editors/frmPrintMakeLegend.h"
#include "app/printobjects/editors/frmPrintTextEdit.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsText.h"
#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"
#include "common/ui/imagecombo.h"
#include "common/ui/page_document.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
namespace G = modGlobal;
namespace P = printobjects;

namespace {

// Target folder shared by shot and the two list grabs in main, so it has to be set from the
// command line before the first picture is taken.
QString out;

// Showing a widget only queues its layout and paint work, so the event loop is run a few times
// before the grab. The widget stays shown afterwards.
void shot(QWidget& w, const QString& name) {
    w.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w.grab().save(out + "/" + name + ".png");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already taken Qt's own options out of argc, so what is left is the program
    // name and the folder.
    if (argc < 2) return 2;
    out = argv[1];
    QDir().mkpath(out);
    auto ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    ctrl->resize(200, 100);
    ctrl->KvrInit();
    const std::int32_t n = ctrl->KvrReadLineTypeData(std::string(DORN_BIN_DIR) + "/line.dat");
    // One spare element follows the line types: 3 types give 4 codes, and a negative count still
    // gives one zero.
    std::vector<std::int32_t> codes(std::size_t(std::max(0, n)) + 1, 0);
    ctrl->KvrGetLineType(codes);
    // Holds the sample photo and the print folder until main returns, since the legend and the
    // item editor refer to the photo by path.
    QTemporaryDir dir;
    G::PrintImgDir = dir.filePath("print").toStdString() + "/";
    G::MainTitle = "Dorn";
    QImage photo(120, 60, QImage::Format_RGB32);
    photo.fill(QColor(80, 140, 200));
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&photo);
        p.fillRect(10, 30, 100, 20, QColor(60, 160, 60));
        p.setBrush(Qt::yellow);
        p.drawEllipse(80, 5, 20, 20);
    }
    const QString photoPath = dir.filePath("photo.png");
    photo.save(photoPath);

    // The legend editor: one row of each kind, three line types, four fills.
    P::clsLegend legend;
    legend.ClearList();
    // Colours are 0xBBGGRR, so 0x0000FF is red.
    legend.AddList("国道", P::IconLine, 0, 0x0000FF, "");
    legend.AddList("県道", P::IconLine, 1, 0x008000, "");
    // Styles count from 0, so the wanted 5 is capped at the last type read: 3 types give 2, and
    // none gives 0.
    legend.AddList("鉄道", P::IconLine, std::int16_t(std::min<std::int32_t>(5, std::max(0, n - 1))), 0, "");
    legend.AddList("住宅地", P::IconFill, 0, 0x80C0FF, "");
    legend.AddList("農地", P::IconFill, 2, 0x00A000, "");
    legend.AddList("森林", P::IconFill, 6, 0x006000, "");
    legend.AddList("水域", P::IconFill, 7, 0xFF8000, "");
    legend.AddList("標高点", P::IconPoint, 2, 0x0000FF, "");
    legend.AddList("三角点", P::IconPoint, 10, 0x00C0C0, "");
    legend.AddList("写真", P::IconPicture, 0, 0, photoPath.toStdString());
    frmPrintLegendEdit edit(legend, ctrl.get(), codes, {});
    edit.resize(420, 520);
    shot(edit, "legend_edit");

    // The item editor on a line item, its list of line samples, a fill item and a picture.
    frmPrintLegendEditChild child(ctrl.get(), codes);
    // Form_Load carries these fields into the controls, so they are set first. Line style 1
    // selects the second sample.
    child.m_Type = P::IconLine;
    child.m_Style = 1;
    child.m_Color = 0x0000FF;
    child.Form_Load();
    shot(child, "legend_child_line");
    child.cmbLStyle->showPopup();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The open list is a top-level window of its own and would be absent from a grab of the
    // dialog.
    child.cmbLStyle->view()->window()->grab().save(out + "/legend_child_line_list.png");
    child.cmbLStyle->hidePopup();
    // The same dialog is reused; loading it again rebuilds the sample list for fills.
    child.m_Type = P::IconFill;
    child.m_Style = 4;
    child.m_Color = 0x008000;
    child.Form_Load();
    child.cmbLStyle->showPopup();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    child.cmbLStyle->view()->window()->grab().save(out + "/legend_child_fill_list.png");
    child.cmbLStyle->hidePopup();
    shot(child, "legend_child_fill");
    child.m_Type = P::IconPicture;
    child.m_BMP = photoPath.toStdString();
    child.Form_Load();
    shot(child, "legend_child_picture");

    // The builder over a small layer table and panel tree.
    G::Layers.reset();
    // Appends to the global layer table, which is emptied first.
    auto layer = [](const char* code, const char* name, std::int16_t type, bool draw) {
        LayerEntry e;
        e.Code = code;
        e.Name = name;
        e.Type = type;
        e.Draw = draw;
        G::Layers.append(e);
    };
    layer("0001", "道路.国道", 2, true);
    layer("0002", "道路.県道", 2, true);
    layer("0003", "建物", 3, false);
    layer("0004", "標高点", 1, true);
    ui::PageDocument page;
    modLayerTree::LayerTree tree;
    // The builder gets the page and tree by reference and pointer, so both are declared before it
    // and outlive it.
    frmPrintMakeLegend make(page, &tree, {});
    shot(make, "make_legend");

    P::clsText text;
    text.Text = "本文の一行目\n二行目";
    text.BorderWidth = 8;
    frmPrintTextEdit textEdit(text, {});
    shot(textEdit, "text_edit");
    return 0;
}
