#pragma once
// What the dialogs that make polygons into a chosen layer share: their controls, laid out
// (target layer, source figure and its copy button, the attribute grid of field names and
// values, the delete option, OK and cancel), and the lists those controls show.

#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace dorn {

namespace ui {
class Grid;
}

// The dialog with those controls, modal, each button and the layer list wired to its handler;
// "ｷｬﾝｾﾙ" closes it.
class PolygonForm : public QDialog {
    Q_OBJECT
public:
    QComboBox* cmbLayer;  // each item keeps its layer index as its data
    QComboBox* cmbAtr;
    QPushButton* cmdFill;
    ui::Grid* ssAtr;
    QCheckBox* chkOpt;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    virtual void cmbLayer_Click() = 0;
    virtual void cmdFill_Click() = 0;
    virtual void cmdOk_Click() = 0;
    void cmdCancel_Click() { reject(); }

protected:
    explicit PolygonForm(QWidget* parent);
};

// The editable polygon layers by name, each item keeping its Layers index as its data
// (names need not be unique); the first item of preferCode's layer current when listed,
// else the first item. Gives the current item, -1 for an empty list. Raises no change
// signal.
int FillTargetLayers(QComboBox& box, const std::string& preferCode);
// The Layers index of the current item; 0 for none.
std::int32_t ChosenLayer(const QComboBox& box);

// The grid emptied, then one row a field of the layer's table after [Group] and [DatID], its
// name in column 1. A layer without its table gives no rows.
void FillFieldRows(ui::Grid& grid, std::int32_t layerIndex);

}  // namespace dorn
