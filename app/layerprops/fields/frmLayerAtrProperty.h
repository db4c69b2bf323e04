#pragma once
// "属性設定": the attribute fields of one layer's table A_<code>, renamed, deleted and added
// at the end, or defined for a layer without a table; and "属性項目の追加", the box that
// asks for one item name.
//
// An apply checks every name first, then changes the table in one step: on a database
// error nothing of it stays, the error is shown and the grid keeps the edits. A field that
// labels, class conditions or link keys still use cannot be deleted; the ones after a
// deleted field are renumbered in all three, so each keeps its field.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/layerprops/fields/field_names.h"

class QLineEdit;
class QPushButton;

namespace dorn {

namespace dao {
class Database;
}
namespace ui {
class Grid;
}
class PageHost;

// Lists the fields of a layer table in the first column of grid, one a row, and gives
// their names; nothing when the table cannot be read.
std::optional<std::vector<std::string>> ListFieldNames(ui::Grid& grid, const std::string& table);

class frmLayerLinkAdd : public QDialog {
    Q_OBJECT
public:
    explicit frmLayerLinkAdd(QWidget* owner);

    std::string ItemName;
    std::string ItemBoxMode;  // "EDIT": edit mode

    QLineEdit* txtName;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOk_Click();
    void cmdCancel_Click();
};

class frmLayerAtrProperty : public QDialog {
    Q_OBJECT
public:
    explicit frmLayerAtrProperty(QWidget* owner);

    std::int32_t LayerIndex = 0;
    std::vector<std::string> DeletedFieldNames;

    QLineEdit* txtLCode;
    QLineEdit* txtLName;
    ui::Grid* ssLay;
    QPushButton* cmdEdit;
    QPushButton* cmdDel;
    QPushButton* cmdAdd;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;

    // The item box: mode "EDIT" or "", the name to edit; gives the confirmed name or "".
    // The default shows frmLayerLinkAdd modally.
    std::function<std::string(const std::string& mode, const std::string& name)> AskItemName;

    void Form_Load();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    // True when the table was changed or created.
    bool cmdApply_Click();

    bool RefreshFieldList();
    bool ListTableFields(const std::string& table);
    bool ValidateFieldNames();
    bool RebuildAttributeTable(const std::string& code);

private:
    // The name each row's field had when the grid was filled; "" for an added row.
    std::vector<std::string> storedNames_;
};

// What the layer's labels, class conditions (of a class list that tests the attribute
// table) and link keys hold of its fields, as stored now.
fieldNames::FieldReferences ReadFieldReferences(dao::Database& db, std::int32_t layerIndex);

// The field changes of one apply on the table A_<code> (which exists): the queued
// deletions by name, then per row an added field (added true) or a rename of the row's
// field. The stored class conditions follow the deletions. Raises the database error;
// the caller holds the savepoint. Gives the renumbering of the deletions.
struct FieldRow {
    std::string name;  // trimmed
    bool added = false;
};
fieldNames::FieldRenumbering ChangeAttributeFields(dao::Database& db, const std::string& code,
                                                   const std::vector<std::string>& deleted,
                                                   const std::vector<FieldRow>& rows);


// Opens the field editor modally over the main window.
void ShowAttributeFieldEditor(PageHost& host, std::int32_t layerIndex);

}  // namespace dorn
