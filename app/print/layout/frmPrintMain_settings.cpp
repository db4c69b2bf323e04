/*
 * Connects the layout editor's page settings menu to its commands and carries out what their
 * dialogs ask for. A dialog command wraps the editor in a PrintMainSettings on its own stack frame
 * and runs the dialog modally, so the wrapper outlives the dialog. The dialog's calls go through
 * it straight to the editor's m_Layout, redraws and dirty mark, and no copy of the layout is kept.
 * The scale and north commands first make sure that the layout holds such an object, while
 * EditObjectSettings works on one already at hand.
 */
#include "app/print/layout/frmPrintMain_settings.h"

#include <QAction>
#include <optional>

#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/kind_editors.h"
#include "app/print/layout/modPrint.h"
#include "app/printobjects/document/object_kinds.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/settings/frmPrintLayer.h"
#include "app/printobjects/settings/frmPrintMargin.h"
#include "app/printobjects/settings/frmPrintNorth.h"
#include "app/printobjects/settings/frmPrintScale.h"
#include "app/startup/form_support.h"
#include "common/ui/page_document.h"

namespace dorn {

void PrintMainSettings::ClearRect() { f_.ClearRect(); }
bool PrintMainSettings::RedrawMap() { return f_.RedrawMap(); }
bool PrintMainSettings::RedrawObject(bool force) { return f_.RedrawObject(force); }
void PrintMainSettings::SetDirty() { f_.SetDirty(); }
vb::Currency PrintMainSettings::Zoom() const { return f_.m_Layout.Zoom; }

// Only stores the six values: the redraw and the dirty mark are separate calls, left to whoever
// calls this.
void PrintMainSettings::SetMargins(const PageMargins& m) {
    f_.m_Layout.MLeft = m.Left;
    f_.m_Layout.MRight = m.Right;
    f_.m_Layout.MTop = m.Top;
    f_.m_Layout.MBottom = m.Bottom;
    f_.m_Layout.MarginType = m.MarginType;
    f_.m_Layout.MarginShow = m.MarginShow;
}

// The last valid position, not a count to loop below: entries start at 1. The accessors that
// follow pass their index on unchecked.
std::int32_t PrintMainSettings::LayerUBound() const { return f_.m_Layout.Visibility.Layers.UBound(); }
// Refers to the text inside the layout's own table, so it must not be held across a change of that
// table.
const std::string& PrintMainSettings::LayerCode(std::int32_t i) const {
    return f_.m_Layout.Visibility.Layers[static_cast<std::size_t>(i)].Code;
}
bool PrintMainSettings::LayerDraw(std::int32_t i) const { return f_.m_Layout.Visibility.Layers[static_cast<std::size_t>(i)].Draw; }
void PrintMainSettings::SetLayerDraw(std::int32_t i, bool draw) {
    f_.m_Layout.Visibility.Layers[static_cast<std::size_t>(i)].Draw = draw;
}
std::int32_t PrintMainSettings::RasterUBound() const { return f_.m_Layout.Visibility.Rasters.UBound(); }
bool PrintMainSettings::RasterDraw(std::int32_t j) const {
    return f_.m_Layout.Visibility.Rasters[static_cast<std::size_t>(j)].Draw;
}
void PrintMainSettings::SetRasterDraw(std::int32_t j, bool draw) {
    f_.m_Layout.Visibility.Rasters[static_cast<std::size_t>(j)].Draw = draw;
}

namespace modPageSettings {

void mnuFileSetting_Click(frmPrintMain& f) {
    // The device, paper and orientation the page then holds are what the next save stores.
    if (ui::ShowPrintSetup(&f, f.Page())) f.SetDirty();
    // Runs after a cancelled setup too; only the dirty mark depends on the result.
    f.Redraw();
}

void mnuViewRef_Click(frmPrintMain& f) { f.Redraw(); }

void mnuSettingLayer_Click(frmPrintMain& f) {
    PrintMainSettings host(f);
    // Held in an optional so that it can end before exec, which blocks until the dialog closes and
    // would otherwise keep the wait cursor over it.
    std::optional<Hourglass> hourglass(std::in_place);
    frmPrintLayer dialog(host, &f);  // its load builds the tree
    hourglass.reset();
    dialog.exec();
}

void mnuSettingMargin_Click(frmPrintMain& f) {
    PrintMainSettings host(f);
    frmPrintMargin dialog(host, &f);
    // The starting values must be in place before exec. They are copied by hand because
    // PrintMainSettings can set margins but has no call to read them.
    dialog.m_Left = f.m_Layout.MLeft;
    dialog.m_Right = f.m_Layout.MRight;
    dialog.m_Top = f.m_Layout.MTop;
    dialog.m_Bottom = f.m_Layout.MBottom;
    dialog.m_MarginType = f.m_Layout.MarginType;
    dialog.m_MarginShow = f.m_Layout.MarginShow;
    dialog.exec();
}

// Positions start at 1, which leaves 0 free to mean that no object of this class could be made. A
// second call with the same name finds the object the first one appended.
std::int32_t FindOrAddObject(frmPrintMain& f, const std::string& className) {
    for (std::int32_t p = 1; p <= f.m_Layout.Objects.UBound(); ++p) {
        const auto& o = f.m_Layout.Objects[static_cast<std::size_t>(p)];
        // Slots can be empty, so the pointer is tested before its class name is asked for.
        if (o && o->ClassName() == className) return p;
    }
    std::unique_ptr<printobjects::PrintObject> fresh = printobjects::MakeObject(className);
    if (!fresh) return 0;
    // It keeps the place its class gives a new object.
    fresh->Initialize(&f, &f.Page());
    return f.m_Layout.Objects.append(std::move(fresh));
}

namespace {

template <class Dialog, class Object>
void editOne(frmPrintMain& f, const std::string& className, Object* Dialog::*member) {
    f.DeselectObj();
    const std::int32_t p = FindOrAddObject(f, className);
    PrintMainSettings host(f);
    ShowSettingsDialog(host, &f, static_cast<Object&>(*f.m_Layout.Objects[static_cast<std::size_t>(p)]), member);
}

}  // namespace

void mnuSettingScale_Click(frmPrintMain& f) {
    editOne<frmPrintScale, printobjects::clsScale>(f, "Scale", &frmPrintScale::m_Scale);
}

void mnuSettingNorth_Click(frmPrintMain& f) {
    editOne<frmPrintNorth, printobjects::clsNorth>(f, "North", &frmPrintNorth::m_North);
}

// True means that the editor was run, not that the object changed: its own result is dropped and
// the redraw follows either way. The three lookups are tested before anything is touched, so a
// refusal leaves the layout as it was.
bool EditObjectSettings(frmPrintMain& f, printobjects::PrintObject& object) {
    const printobjects::ObjectKind* kind = printobjects::KindOf(object);
    const printobjects::KindEditor* edit = printobjects::KindEditorOf(object.ClassName());
    if (!kind || !kind->Fixed || !edit) return false;
    PrintMainSettings host(f);
    // Only the owner and the settings are filled in; form, map, lineTypes and changed keep their
    // empty defaults, so an editor reached from here must manage without them.
    printobjects::KindEditContext context;
    context.owner = &f;
    context.settings = &host;
    (*edit)(context, object);
    f.RedrawObject(false);
    return true;
}

// To be called once for an editor, after its actions exist: a second call would connect each
// action again and run its command twice per click.
void ConnectCommands(frmPrintMain& f) {
    const std::pair<QAction*, void (*)(frmPrintMain&)> items[] = {
        {f.mnuFileSetting, mnuFileSetting_Click},     {f.mnuViewRef, mnuViewRef_Click},
        {f.mnuSettingLayer, mnuSettingLayer_Click},   {f.mnuSettingMargin, mnuSettingMargin_Click},
        {f.mnuSettingScale, mnuSettingScale_Click},   {f.mnuSettingNorth, mnuSettingNorth_Click},
    };
    for (const auto& [action, command] : items) {
        action->setEnabled(true);
        // The function pointer is copied into the lambda, which therefore does not depend on the
        // local array. The editor is also the connection's context, so the connection ends with it
        // and the captured reference is not used afterwards.
        QObject::connect(action, &QAction::triggered, &f, [&f, command = command] { command(f); });
    }
    f.mnuViewRef->setShortcut(QKeySequence(Qt::Key_F5));
}

}  // namespace modPageSettings
}  // namespace dorn
