#pragma once
// frmPrintDocument: the layout list. It opens a stored layout, starts a new one or one from
// a template, gives the editor's layout a new number and name (save as), and deletes
// layouts and templates. It hands its opener the chosen layout and tells it through m_isOk;
// it never shows the editor itself nor changes the layout the editor holds.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <utility>
#include <string>

#include "app/print/layout/layout_choice.h"
#include "app/startup/table.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace dorn::ui {
class TextBox;
}
namespace dorn::dao {
class Value;
}

namespace dorn {

class frmPrintMain;

class frmPrintDocument : public QDialog {
    Q_OBJECT
public:
    // The whole list (from the main window), or one group of it for the editor's commands.
    enum class Arrangement { Full, New, Open, SaveAs };

    explicit frmPrintDocument(frmPrintMain& editor, QWidget* owner = nullptr);

    // Shows only what the arrangement needs, with its captions and height.
    void Arrange(Arrangement arrangement);
    // The load, then the modal showing.
    int exec() override;
    // The load: both lists and number lists read again, the name proposed, m_isOk false.
    void Form_Load();

    // True once the user confirmed; the choice is then waiting for the editor.
    bool m_isOk = false;
    // The confirmed choice, once; nothing before a confirmation.
    std::optional<LayoutChoice> TakeChoice() { return std::exchange(choice_, std::nullopt); }
    // The numbers behind the list rows: element k + 1 for row k.
    const Table<std::int32_t>& PrnNoList() const { return m_PrnNoList; }
    const Table<std::int32_t>& TemplateNoList() const { return m_TemplateNoList; }

    void cmdOk_Click();
    void cmdNew_Click();
    void cmdSave_Click();
    void cmdTemplate_Click();
    void cmdDel_Click();
    void cmdDelTemplate_Click();
    void cmdExit_Click();
    // Enter in the name box: the button shown under it.
    void txtTitle_Enter();

    QGroupBox *fraNew, *fraOpen, *Frame1;
    QLabel *LabelTitle, *Label2, *Label1;
    ui::TextBox *txtTitle, *txtTitle2;
    QPushButton *cmdNew, *cmdSave, *cmdOk, *cmdDel, *cmdTemplate, *cmdDelTemplate, *cmdExit;
    QListWidget *lstFiles, *lstTemplateFiles;

protected:
    void reject() override;

private:
    // The main map taken from the main window when the editor does not hold it yet.
    void takeOverMainMap();
    // The centre and scale of the main map.
    void takeMainView(printobjects::PrintLayout& layout);
    void finish(LayoutChoice choice);
    // Deletes the selected row of a list after the question.
    void deleteSelected(QListWidget* list, Table<std::int32_t>& numbers, const char* question);

    frmPrintMain& f_;
    Table<std::int32_t> m_PrnNoList, m_TemplateNoList;
    bool tookMap_ = false;
    std::optional<LayoutChoice> choice_;
};

// The layout number a T_印刷 row's No gives; none for a Null, a text that is no number
// or a value beyond a Long.
std::optional<std::int32_t> LayoutNumberOf(const dao::Value& no);

// The default-name rule: the counter after a stored name ("印刷設定" and one digit d
// raise it to d + 1 when it is not above d).
std::string NextDefaultCounter(const std::string& counter, const std::string& name);

}  // namespace dorn
