#include "app/analysis/fieldcalc/frmFieldCalc.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextCursor>

#include "app/startup/form_support.h"
#include "app/analysis/fieldcalc/modFieldCalc.h"
#include "app/analysis/tally/modTally.h"
#include "app/startup/feedback.h"
#include "app/startup/modGlobal.h"
#include "app/startup/modFunc.h"
#include "app/startup/project_events.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"

namespace dorn {

namespace {
namespace G = modGlobal;
using dorn::form_units::q;

// Twips of the layout, 15 to a pixel.
template <class W>
W* place(W* w, QWidget* parent, int left, int top, int width, int height) {
    w->setParent(parent);
    w->setGeometry(left / 15, top / 15, width / 15, height / 15);
    return w;
}

using WaitCursor = Hourglass;
}  // namespace

frmFieldCalc::frmFieldCalc(mapcontrol::IKelvra4& map, QWidget* parent) : QDialog(parent), map_(map) {
    setWindowTitle("フィールド演算");
    setFixedSize(6915 / 15, 8295 / 15);
    place(new QLabel("演算対象のレイヤ"), this, 120, 120, 1575, 255);
    Text2 = place(new QLineEdit, this, 2280, 75, 4815, 270);
    Text2->setReadOnly(true);
    Text2->setStyleSheet("background-color: palette(button);");
    place(new QLabel("演算結果をセットする項目"), this, 120, 480, 2295, 255);
    cmbAtrFld = place(new QComboBox, this, 2280, 420, 2955, 300);
    vaSpread1 = place(new ui::Grid, this, 840, 840, 5895, 2055);
    vaSpread1->setMaxCols(2);
    vaSpread1->setMaxRows(0);
    vaSpread1->setText(1, 0, "変更前");
    vaSpread1->setText(2, 0, "変更後");
    place(new QLabel("※最大100件分の計算結果を参照することができます。"), this, 2280, 2940, 4455, 255);
    auto* line = place(new QFrame, this, 0, 3240, 7200, 30);
    line->setFrameShape(QFrame::HLine);
    place(new QLabel("項目リスト"), this, 120, 3480, 1575, 255);
    LstAtrFld = place(new QListWidget, this, 120, 3720, 3015, 1860);
    place(new QLabel("関数"), this, 3360, 3480, 615, 255);
    const char* categories[] = {"数値", "文字", "日付", "ＧＩＳ"};
    const int lefts[] = {3945, 4650, 5355, 6060};
    for (int i = 0; i < 4; ++i) {
        Option1[static_cast<std::size_t>(i)] = place(new QRadioButton(categories[i]), this, lefts[i], 3435, 735, 255);
        connect(Option1[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    Option1[0]->setChecked(true);
    List1 = place(new QListWidget, this, 3360, 3720, 3375, 1860);
    Command2 = place(new QPushButton("▼"), this, 2760, 5700, 375, 375);
    Command3 = place(new QPushButton("▼"), this, 3360, 5700, 375, 375);
    Command2->setToolTip("項目を計算式にセットします。");
    Command3->setToolTip("項目を計算式にセットします。");
    const char* ops[] = {"*", "/", "+", "-", "＆"};
    const int opLefts[] = {4020, 4380, 4740, 5100, 5490};
    for (int i = 0; i < 5; ++i) {
        cmdCalc[static_cast<std::size_t>(i)] = place(new QPushButton(ops[i]), this, opLefts[i], 5730, 300, 300);
        connect(cmdCalc[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdCalc_Click(i); });
    }
    place(new QLabel("計算式"), this, 240, 5880, 735, 300);
    txtCalc = place(new QPlainTextEdit, this, 120, 6120, 6615, 1335);
    Command4 = place(new QPushButton("テスト"), this, 1920, 7560, 1335, 375);
    Command1 = place(new QPushButton("実行"), this, 3360, 7560, 1335, 375);
    cmdExit = place(new QPushButton("終了(&X)"), this, 5280, 7560, 1395, 375);
    StatusBar1 = place(new QStatusBar, this, 0, 8040, 6915, 255);
    StatusBar1->setSizeGripEnabled(false);

    connect(cmbAtrFld, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) SetCmdAtrFld();
    });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Command3_Click(); });
    connect(LstAtrFld, &QListWidget::itemDoubleClicked, this, [this] { Command2_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
}

void frmFieldCalc::Form_Load() {
    Text2->clear();
    for (const LayerEntry& l : G::Layers)
        if (l.Code == gLayCode) {
            Text2->setText(q(l.Name));
            break;
        }
    {
        const QSignalBlocker quiet(cmbAtrFld);
        cmbAtrFld->clear();
    }
    LstAtrFld->clear();
    const auto fields = G::ProjDb ? modTally::AttributeFields(*G::ProjDb, gLayCode) : std::nullopt;
    if (fields && !fields->empty()) {
        {
            const QSignalBlocker quiet(cmbAtrFld);
            for (const auto& f : *fields) cmbAtrFld->addItem(q(f));
            cmbAtrFld->setCurrentIndex(-1);
        }
        cmbAtrFld->setCurrentIndex(0);
        LstAtrFld->addItem("ID");
        for (const auto& f : *fields) LstAtrFld->addItem(q(f));
        LstAtrFld->setCurrentRow(0);
    }
    Option1_Click(0);
}

void frmFieldCalc::SetCmdAtrFld() {
    if (!G::ProjDb) return;
    const auto current = modFieldCalc::ReadCurrentValues(*G::ProjDb, gLayCode, cmbAtrFld->currentText().toStdString());
    if (!current) return;
    vaSpread1->setRedraw(false);
    vaSpread1->setMaxRows(0);
    vaSpread1->setMaxRows(static_cast<int>(current->values.size()));
    for (std::size_t i = 0; i < current->values.size(); ++i)
        vaSpread1->setText(1, static_cast<int>(i) + 1, q(current->values[i]));
    vaSpread1->setRedraw(true);
}

int frmFieldCalc::category() const {
    for (int i = 0; i < 4; ++i)
        if (Option1[static_cast<std::size_t>(i)]->isChecked()) return i;
    return 0;
}

void frmFieldCalc::Option1_Click(int index) {
    Option1[static_cast<std::size_t>(index)]->setChecked(true);
    List1->clear();
    for (const auto& f : modFieldCalc::FunctionList(index)) List1->addItem(f.name);
}

void frmFieldCalc::List1_Click() {
    const int row = List1->currentRow();
    const auto list = modFieldCalc::FunctionList(category());
    if (row >= 0 && row < static_cast<int>(list.size()))
        StatusBar1->showMessage(list[static_cast<std::size_t>(row)].syntax);
}

void frmFieldCalc::insertText(const QString& ins) {
    const auto r = modFieldCalc::InsertAtCaret(txtCalc->toPlainText(), txtCalc->textCursor().selectionStart(), ins);
    txtCalc->setPlainText(r.text);
    txtCalc->setFocus();
    QTextCursor c = txtCalc->textCursor();
    c.setPosition(r.caret);
    txtCalc->setTextCursor(c);
}

void frmFieldCalc::Command3_Click() {
    QListWidgetItem* item = List1->currentItem();
    if (!item || !item->isSelected()) return;
    insertText(modFieldCalc::FunctionInsertText(category(), item->text()));
}

void frmFieldCalc::Command2_Click() {
    QListWidgetItem* item = LstAtrFld->currentItem();
    if (!item || !item->isSelected()) return;
    insertText(modFieldCalc::FieldInsertText(item->text()));
}

void frmFieldCalc::cmdCalc_Click(int index) { insertText(modFieldCalc::OperatorInsertText(index)); }

void frmFieldCalc::evaluate(bool test) {
    if (!G::ProjDb) return;
    modFieldCalc::CalcResult r;
    {
        WaitCursor wait;
        Feedback feedback;
        r = modFieldCalc::Calculate(*G::ProjDb, map_, gLayCode, cmbAtrFld->currentText().toStdString(),
                                    txtCalc->toPlainText().toStdString(), test, feedback);
        vaSpread1->setRedraw(false);
        for (std::size_t i = 0; i < r.results.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            if (row > vaSpread1->maxRows()) vaSpread1->setMaxRows(row);
            vaSpread1->setText(2, row, q(r.results[i]));
        }
        vaSpread1->setRedraw(true);
    }
    if (!r.ok) {
        ui::MsgBox(r.error, ui::OkOnly);
        return;
    }
    if (test) return;
    if (r.rows > 0) {
        emit Events().contentChanged();
        // A pane or sheet that lists the layer's rows shows the new values.
        emit Events().attributesChanged(modFunc::FindLayerIndexByCode(gLayCode));
    }
    ui::MsgBox(modFieldCalc::UpdatedMessage(r.rows), ui::OkOnly);
}

void ShowFieldCalc(mapcontrol::IKelvra4& map, QWidget* owner, const std::string& layerCode) {
    frmFieldCalc dialog(map, owner);
    dialog.gLayCode = layerCode;
    dialog.Form_Load();
    dialog.exec();
}

}  // namespace dorn
