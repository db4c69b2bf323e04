#pragma once
// The link key editor: one key expression shown as grid columns (field columns with a
// list of field names, separator columns of free text) and as its raw text, each rebuilt
// from the other. The raw text is the master copy.

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "app/startup/form_instance.h"

class QLineEdit;
class QPushButton;

namespace dorn {
namespace ui {
class Grid;
}

// What the editor reads of the dialog that opens it: which side of the key pair is being
// edited and the field names of both sides, field n in row n.
class LinkKeyFieldSource {
public:
    virtual ~LinkKeyFieldSource() = default;
    // The active column of the key-definition grid: 1 attribute side, 2 linked side.
    virtual int KeyColumn() const = 0;
    // The fields of A_<code> after [Group] and [DatID], in table order.
    virtual QStringList AttributeFieldNames() const = 0;
    // The columns of the linked table, in table order.
    virtual QStringList LinkedFieldNames() const = 0;
};

class frmLinkEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmLinkEdit(QWidget* parent = nullptr);

    // Set by the opener before Load; the confirmed raw text after "設定して戻る(&S)",
    // the opening text after "ｷｬﾝｾﾙ" or the close box.
    std::string KeyText;
    bool TextVerified = false;
    double FieldColWidth = 0;

    ui::Grid* spDat;
    QLineEdit* txtRaw;
    QPushButton* cmdAdd;
    QPushButton* cmdDel;
    QPushButton* cmdUndo;
    QPushButton* cmdSet;
    QPushButton* cmdClose;

    void setOpener(const LinkKeyFieldSource* opener) { opener_ = opener; }
    // Builds the grid from KeyText; run on every opening.
    void Load();
    // The opening protocol: Load, then modal over the owner; KeyText afterwards.
    std::string Edit(QWidget* owner, const LinkKeyFieldSource& opener, const std::string& keyText);

private:
    void txtRaw_Change();
    void spDat_Change(int col, int row);
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdUndo_Click();
    void cmdSet_Click();
    void cmdClose_Click();
    void ParseRawText(const QString& text);
    void BuildRawText();
    QString FieldListText() const;
    void addFieldColumn(int number);
    int addSeparatorColumn();
    bool isFieldColumn(int col) const;
    void updateDelButton();

    const LinkKeyFieldSource* opener_ = nullptr;
    double designWidth_ = 0;
    // The field number of each field column (index = column), kept apart from the list so
    // that a number beyond the list survives a rebuild.
    std::vector<int> fieldNo_;
};

namespace forms {
inline FormInstance<frmLinkEdit> frmLinkEdit;
}

}  // namespace dorn
