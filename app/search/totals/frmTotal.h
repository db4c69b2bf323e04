#pragma once
// The totals result window "集計": the grid the totals write into, saved as CSV or copied
// to the clipboard, and the entry to the totals. It opens the conditions dialog over
// itself as it loads; a first dialog that ends without a result closes the window again.

#include <QDialog>
#include <string>

class QAction;
class QMenu;
class QMenuBar;

namespace dorn {
namespace ui {
class Grid;
}
class frmConditions;

// The main window's totals command: the result window over the owner (its position and
// size taken from it), modal; returns when the window is closed.
void ShowTotals(QWidget* owner);

class frmTotal : public QDialog {
    Q_OBJECT
public:
    // The least size, in twips.
    static constexpr int kMinWidthTwips = 10950;
    static constexpr int kMinHeightTwips = 8895;

    explicit frmTotal(QWidget* owner = nullptr);
    ~frmTotal() override;

    // The target of the last run, "code,name"; the first line of a saved CSV file.
    std::string TargetText;

    ui::Grid* ssTotal;
    QMenuBar* menuBar;
    QMenu* mnuFile;
    QAction* mnuFileSave;
    QAction* mnuFileSep0;
    QAction* mnuFileClose;
    QMenu* mnuEdit;
    QAction* mnuCopy;
    QAction* mnuCopyAll;
    QMenu* mnuTotalmenu;
    QAction* mnuShow;

    // Load (the first dialog), the check of its outcome, then the modal showing; returns
    // when the window closes, at once when the first dialog gave no result.
    void Open();
    // The dialog, made on first use and made afresh after it was closed by its frame.
    frmConditions& Conditions();

    void mnuFileSave_Click();
    void mnuCopy_Click();
    void mnuCopyAll_Click();
    void mnuShow_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Load();
    void showConditions();
    void ssTotal_MouseDown(int button, int shift, int x, int y);

    QWidget* owner_;
    frmConditions* conditions_ = nullptr;
    bool IsFirstDialog = true;
};

}  // namespace dorn
