#pragma once
// The frame every layer property page shares: the code and name, the colour, the display
// order and scale range, the selectable and editable boxes, and the apply sequence. A page
// adds its own controls to body() and says how they load and store.
//
// An apply reads every box before it writes anything: a box without a usable number shows
// the standard error box and leaves the layer as it was.

#include <QColor>
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/layerprops/pages/page_controls.h"
#include "app/startup/modGlobal.h"

class QCheckBox;
class QFormLayout;
class QRadioButton;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace dorn::mapcontrol {
class IKelvra4;
}
namespace dorn::ui {
class NumberBox;
}

namespace dorn {

class ColorSwatch;

// What the pages need of the main window: by default the installed services; a test may
// stand in for one member.
class PageHost {
public:
    virtual ~PageHost() = default;
    virtual mapcontrol::IKelvra4& Map();
    // The owner of the pages the layer panel opens.
    virtual QWidget* MainWindow();
    // The main window's selection commands follow the selection, which was just cleared.
    virtual void SetSelectionEnabled();
    // The add-figure button "vadd" of the main window's tool band.
    virtual void SetAddFigureEnabled(bool enabled);
};

// What a page has of the shared controls and steps.
struct PageTraits {
    bool selectFlags = true;      // chkActive and chkEdit
    bool addFigureButton = true;  // the apply sets "vadd" from IsEdit
};

class LayerPropertyPage : public QDialog {
    Q_OBJECT
public:
    ~LayerPropertyPage() override;

    // Set before Load; -1: no layer.
    std::int32_t LayerIndex = -1;
    // The display order was changed since the page was filled.
    bool IndexChanged = false;

    // Fills the page from Layers(LayerIndex); nothing for an index off the table.
    void LoadPage();
    // The apply sequence; true when it ran through.
    bool cmdApply_Click();

    QLineEdit* txtLCode;
    QLineEdit* txtLName;
    ColorSwatch* picColor;
    ui::NumberBox* imShowIndex;
    ui::NumberBox* imShowMin;
    ui::NumberBox* imShowMax;
    QCheckBox* chkActive = nullptr;
    QCheckBox* chkEdit = nullptr;
    QGroupBox* fraMisc;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;

protected:
    LayerPropertyPage(PageHost& host, const QString& caption, PageTraits traits, QWidget* parent);

    // The page's own controls from the entry.
    virtual void LoadOwn(const LayerEntry& entry) = 0;
    // The page's own fields into next (before is the entry as stored). Raises vb::Error for
    // a box that cannot give its field; sets treeChanged for a change the tree shows.
    virtual void StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) = 0;
    // After the layer went to the map and the project is about to be marked; errors ignored.
    virtual void AfterApply(const LayerEntry&) {}

    // Rows of the page's own controls, between the name and the shared scale frame.
    QVBoxLayout* body() { return body_; }
    // A labelled row in a form layout.
    static void addRow(QFormLayout* form, const QString& label, QWidget* field);
    // The colour dialog on a swatch: the swatch changes, the layer only on apply.
    void pickColour(ColorSwatch* swatch);
    // "座標点の間引き処理(&C)...": vertex thinning of this layer, modal over this page; the
    // page is not filled again afterwards.
    QPushButton* thinningButton();

    bool validIndex() const;
    LayerEntry& entry() const;
    PageHost& host() { return host_; }

private:
    PageHost& host_;
    PageTraits traits_;
    QVBoxLayout* body_;
};

}  // namespace dorn
