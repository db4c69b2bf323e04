/*
 * Runs a cut from the column of typed lengths. CutSelectedLine reads the cells, has modLineCut
 * check first the selection and then the lengths, asks for confirmation and only then changes the
 * map. The selection is looked up afresh on each run, which is what lets the dialog stay open
 * between runs. Refusals and the closing message share one message box style, while exceptions go
 * to ShowErrorMessage.
 */
#include "app/analysis/cut/frmLineCut.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/startup/main_services.h"
#include "app/startup/project_events.h"
#include "app/analysis/cut/modLineCut.h"
#include "app/analysis/cut/wait_feedback.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"

namespace dorn::analysis {

namespace {
namespace G = modGlobal;
void exclaim(const std::string& text) { ui::MsgBox(text, ui::Exclamation, G::MainTitle); }
}  // namespace

frmLineCut::frmLineCut(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ライン分割"));
    auto* top = new QVBoxLayout(this);
    spKukan = new ui::Grid(this);
    spKukan->setMaxCols(1);
    spKukan->setMaxRows(kRows);
    // Row 0 is the heading, so the lengths begin at row 1 and the loops over the cells start
    // there.
    spKukan->setText(1, 0, QStringLiteral("区間延長"));
    spKukan->setColWidth(1, 14);
    top->addWidget(spKukan, 1);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("実行"), this);
    Command2 = new QPushButton(QStringLiteral("シートのクリア"), this);
    Command3 = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    top->addLayout(buttons);
    resize(260, 360);
    connect(Command1, &QPushButton::clicked, this, [this] { CutSelectedLine(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { close(); });
}

void frmLineCut::Command2_Click() {
    spKukan->setActiveCell(1, spKukan->activeRow());
    for (int r = 1; r <= spKukan->maxRows(); ++r) spKukan->setText(1, r, QString());
}

void frmLineCut::CutSelectedLine() {
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(spKukan->maxRows()));
    // Trimming makes a cell of blanks an empty one, which ends the list in ReadLengths.
    for (int r = 1; r <= spKukan->maxRows(); ++r) cells.push_back(spKukan->text(1, r).trimmed().toStdString());
    const std::vector<double> lengths = modLineCut::ReadLengths(cells);

    mapcontrol::IKelvra4& map = Services()->map();
    modLineCut::SelectedLineCheck line;
    {
        // The block ends the wait object's life before any of the message boxes below can open.
        Hourglass wait;
        line = modLineCut::SelectedLine(map);
    }
    if (!line.line) return exclaim(line.message);
    if (const std::string bad = modLineCut::CheckLengths(lengths); !bad.empty()) return exclaim(bad);
    if (ui::MsgBox("選択された図形を分断し、新しい図形として追加します。\r\nよろしいですか？",
                   ui::OkCancel | ui::Information, G::MainTitle) != ui::ResOk)
        return;

    modLineCut::CutResult result;
    try {
        // Destroyed when the try block is left, also by an exception, so it is gone before the
        // error message is shown.
        WaitFeedback feedback(Services()->ownerWindow());
        result = modLineCut::CutLine(map, G::ProjDb.get(), line.layerIndex, *line.line, lengths, feedback);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    // A refusal means that no piece was added, so the change signals below are not sent.
    if (!result.refusal.empty()) return exclaim(result.refusal);
    emit Events().attributesChanged(line.layerIndex);
    emit Events().figuresChanged();
    exclaim("終了しました。");
}

}  // namespace dorn::analysis
