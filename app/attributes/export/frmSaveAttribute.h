#pragma once
// "CSVデータの出力": one layer's attribute rows (or a linked table's rows) as the pane lists
// them, or the coordinates of a layer's features, written to a CSV file the user names.

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace dorn {

class AttributeRows;
class ExportDialogHost;

class frmSaveAttribute : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveAttribute(ExportDialogHost& host, QWidget* parent = nullptr);

    // Non-zero when the attribute pane is not shown; set before every showing.
    std::int16_t PaneHidden = 0;

    QGroupBox* Frame1;
    std::array<QRadioButton*, 2> optData;
    std::array<QRadioButton*, 2> xOption;
    QListWidget* xList;
    QPushButton* xOK;
    QPushButton* xCancel;

    // Loads the form (lists and options) and shows it modally.
    void Open();
    void Form_Load();
    void optData_Click(int index);
    void xList_Click();
    void xOK_Click();
    void xCancel_Click() { close(); }

    // Asks for a file and writes the rows as CSV with the header as line 1.
    void Expdat(const AttributeRows& rows, const std::string& header);
    // Asks for a file and writes the coordinates of the layer chosen in xList.
    void Expdat2();

    // What an xList entry stands for.
    enum EntryKind { LayerEntryKind = 0, LinkEntryKind = 1 };
    static constexpr int KindRole = Qt::UserRole;
    static constexpr int IndexRole = Qt::UserRole + 1;

private:
    void fillFromPane();
    void setOptionsByPane();
    std::int32_t chosenLayerIndex() const;

    ExportDialogHost& host_;
};

}  // namespace dorn
