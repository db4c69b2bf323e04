/*
 * Lets the user compute one attribute field of a layer from an expression, with old and new values
 * side by side in a grid. The widgets hold the working state: the opener sets gLayCode, Form_Load
 * fills the boxes and lists, and each newly chosen target field reloads the grid's first column.
 * Fields, functions and operators reach the expression through insertText. Test and run share
 * evaluate, which passes the expression to modFieldCalc::Calculate and puts its results in the
 * second column; only a run that changed rows announces this through Events().
 */
#include "app/analysis/fieldcalc/frmFieldCalc.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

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
using dorn::form_units::px;
using dorn::form_units::q;

// A control at least as large as the form's layout gives it in twips; larger where its
// text needs more room in the font the machine has.
template <class W>
W* sized(W* w, int width, int height) {
    // expandedTo takes the larger width and the larger height separately, so one dimension can
    // come from the form and the other from the font.
    w->setMinimumSize(QSize(px(width), px(height)).expandedTo(w->minimumSizeHint()));
    return w;
}

// A small button of the form's size, or as large as its caption and the style's margins
// need; never the style's least width for a captioned button, which would spread the
// operator row apart.
QPushButton* smallButton(const QString& caption, int width, int height) {
    auto* b = new QPushButton(caption);
    // Measured with TextShowMnemonic, so that an & marking a shortcut key takes no width.
    const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, caption);
    const int margins = 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    b->setFixedSize(std::max(px(width), text.width() + margins), std::max(px(height), text.height() + margins));
    return b;
}

using WaitCursor = Hourglass;
}  // namespace

frmFieldCalc::frmFieldCalc(mapcontrol::IKelvra4& map, QWidget* parent) : QDialog(parent), map_(map) {
    setWindowTitle("フィールド演算");
    Text2 = sized(new QLineEdit, 4815, 270);
    Text2->setReadOnly(true);
    Text2->setStyleSheet("background-color: palette(button);");
    cmbAtrFld = sized(new QComboBox, 2955, 300);
    vaSpread1 = sized(new ui::Grid, 5895, 2055);
    // Row 0 holds the column headings and is not counted by setMaxRows; values start at row 1.
    vaSpread1->setMaxCols(2);
    vaSpread1->setMaxRows(0);
    vaSpread1->setText(1, 0, "変更前");
    vaSpread1->setText(2, 0, "変更後");
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    LstAtrFld = sized(new QListWidget, 3015, 1860);
    // The order is the category number that FunctionList and FunctionInsertText switch on: 0 to 3,
    // with 3 the category whose names are inserted without parentheses.
    const char* categories[] = {"数値", "文字", "日付", "ＧＩＳ"};
    for (int i = 0; i < 4; ++i) {
        Option1[static_cast<std::size_t>(i)] = sized(new QRadioButton(categories[i]), 735, 255);
        // clicked comes from the user's action and not from setChecked, so Option1_Click can set
        // the button itself without being called again.
        connect(Option1[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    Option1[0]->setChecked(true);
    List1 = sized(new QListWidget, 3375, 1860);
    Command2 = smallButton("▼", 375, 375);
    Command3 = smallButton("▼", 375, 375);
    Command2->setToolTip("項目を計算式にセットします。");
    Command3->setToolTip("項目を計算式にセットします。");
    // The position is the index OperatorInsertText expects. The last caption is the full-width
    // sign because a plain & in a button caption would be taken as a shortcut mark; the text
    // inserted for it is the plain " & ".
    const char* ops[] = {"*", "/", "+", "-", "＆"};
    for (int i = 0; i < 5; ++i) {
        cmdCalc[static_cast<std::size_t>(i)] = smallButton(ops[i], 300, 300);
        connect(cmdCalc[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdCalc_Click(i); });
    }
    txtCalc = sized(new QPlainTextEdit, 6615, 1335);
    Command4 = sized(new QPushButton("テスト"), 1335, 375);
    Command1 = sized(new QPushButton("実行"), 1335, 375);
    cmdExit = sized(new QPushButton("終了(&X)"), 1395, 375);
    StatusBar1 = new QStatusBar;
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setMinimumHeight(px(255));

    // The form's arrangement in bands, laid out by the font: the layer and the target field,
    // the preview, the field and function lists with their insert buttons, the expression,
    // the commands, the status bar.
    auto* head = new QGridLayout;
    head->addWidget(new QLabel("演算対象のレイヤ"), 0, 0);
    head->addWidget(Text2, 0, 1, 1, 2);
    head->addWidget(new QLabel("演算結果をセットする項目"), 1, 0);
    head->addWidget(cmbAtrFld, 1, 1);
    head->setColumnStretch(2, 1);
    auto* note = new QLabel("※最大100件分の計算結果を参照することができます。");
    note->setAlignment(Qt::AlignRight);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel("項目リスト"), 0, 0);
    auto* functions = new QHBoxLayout;
    functions->addWidget(new QLabel("関数"));
    for (QRadioButton* o : Option1) functions->addWidget(o);
    functions->addStretch();
    lists->addLayout(functions, 0, 1);
    lists->addWidget(LstAtrFld, 1, 0);
    lists->addWidget(List1, 1, 1);
    auto* fieldInsert = new QHBoxLayout;
    fieldInsert->addWidget(new QLabel("計算式"), 0, Qt::AlignBottom);
    fieldInsert->addStretch();
    fieldInsert->addWidget(Command2);
    lists->addLayout(fieldInsert, 2, 0);
    auto* functionInsert = new QHBoxLayout;
    functionInsert->addWidget(Command3);
    functionInsert->addSpacing(px(285));
    for (QPushButton* b : cmdCalc) functionInsert->addWidget(b);
    functionInsert->addStretch();
    lists->addLayout(functionInsert, 2, 1);
    // Stretch factors count only relative to each other: spare width is shared between the two
    // lists in the ratio of their form widths.
    lists->setColumnStretch(0, 3015);
    lists->setColumnStretch(1, 3375);

    auto* commands = new QHBoxLayout;
    commands->addStretch(2);
    commands->addWidget(Command4);
    commands->addWidget(Command1);
    commands->addStretch(1);
    commands->addWidget(cmdExit);

    auto* body = new QVBoxLayout;
    // The form's edges and gaps: 120 twips at the sides, 75 to 90 between the bands.
    body->setContentsMargins(px(120), px(75), px(120), px(75));
    body->setSpacing(px(90));
    body->addLayout(head);
    body->addWidget(vaSpread1, 1);
    body->addWidget(note);
    body->addWidget(line);
    body->addLayout(lists, 1);
    body->addWidget(txtCalc, 1);
    body->addLayout(commands);
    // The widgets and inner layouts were made without a parent. Joining them to the dialog's own
    // layout makes the dialog their parent, and it deletes them with itself.
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addLayout(body);
    whole->addWidget(StatusBar1);
    // Fixed, at the form's size unless the contents need more.
    setFixedSize(whole->minimumSize().expandedTo(QSize(px(6915), px(8295))));

    // Index -1 means that no field is chosen, as after clear(), and there is nothing to load then.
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

// Needs gLayCode to be set. Without an open project or attribute fields, the target box and the
// field list stay empty and only the function list is filled.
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
            // The first addItem would make index 0 current and load the preview at once. With
            // signals blocked and the index put back to -1, the setCurrentIndex(0) after this
            // block is a real change, and the preview is read exactly once.
            const QSignalBlocker quiet(cmbAtrFld);
            for (const auto& f : *fields) cmbAtrFld->addItem(q(f));
            cmbAtrFld->setCurrentIndex(-1);
        }
        cmbAtrFld->setCurrentIndex(0);
        // ID is added here as an operand for expressions only, not as a target in cmbAtrFld.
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
    // Value i goes to row i + 1, below the headings: the first value to row 1, the hundredth to
    // row 100.
    for (std::size_t i = 0; i < current->values.size(); ++i)
        vaSpread1->setText(1, static_cast<int>(i) + 1, q(current->values[i]));
    vaSpread1->setRedraw(true);
    vaSpread1->widenColumnsToTexts();
}

int frmFieldCalc::category() const {
    for (int i = 0; i < 4; ++i)
        if (Option1[static_cast<std::size_t>(i)]->isChecked()) return i;
    return 0;
}

// Form_Load calls this directly, without a click, so the button has to be checked here for
// category() to agree with the list shown.
void frmFieldCalc::Option1_Click(int index) {
    Option1[static_cast<std::size_t>(index)]->setChecked(true);
    List1->clear();
    for (const auto& f : modFieldCalc::FunctionList(index)) List1->addItem(f.name);
}

void frmFieldCalc::List1_Click() {
    const int row = List1->currentRow();
    // List1 was filled from the same category in the same order, so its row is the index into the
    // list. The row is -1 when there is no current item.
    const auto list = modFieldCalc::FunctionList(category());
    if (row >= 0 && row < static_cast<int>(list.size()))
        StatusBar1->showMessage(list[static_cast<std::size_t>(row)].syntax);
}

// Inserts at the start of a selection and leaves the selected text in place. With "[A]" and the
// caret at 3, inserting " + " gives "[A] + " with the caret at 6.
void frmFieldCalc::insertText(const QString& ins) {
    const auto r = modFieldCalc::InsertAtCaret(txtCalc->toPlainText(), txtCalc->textCursor().selectionStart(), ins);
    // setPlainText replaces the whole document, which resets the undo history and the cursor; the
    // caret must therefore be set again afterwards.
    txtCalc->setPlainText(r.text);
    txtCalc->setFocus();
    // textCursor() returns a copy, so the new position takes effect only through setTextCursor.
    QTextCursor c = txtCalc->textCursor();
    c.setPosition(r.caret);
    txtCalc->setTextCursor(c);
}

void frmFieldCalc::Command3_Click() {
    QListWidgetItem* item = List1->currentItem();
    // Qt keeps the current item apart from the selection, and an item can be current without being
    // highlighted. Only a highlighted one is inserted.
    if (!item || !item->isSelected()) return;
    insertText(modFieldCalc::FunctionInsertText(category(), item->text()));
}

void frmFieldCalc::Command2_Click() {
    QListWidgetItem* item = LstAtrFld->currentItem();
    if (!item || !item->isSelected()) return;
    insertText(modFieldCalc::FieldInsertText(item->text()));
}

void frmFieldCalc::cmdCalc_Click(int index) { insertText(modFieldCalc::OperatorInsertText(index)); }

// A test (true) computes the first rows and writes nothing; a run (false) updates the whole layer.
void frmFieldCalc::evaluate(bool test) {
    if (!G::ProjDb) return;
    modFieldCalc::CalcResult r;
    {
        // The wait cursor and the feedback live only in this block, so both are gone before a
        // message box opens.
        WaitCursor wait;
        Feedback feedback;
        r = modFieldCalc::Calculate(*G::ProjDb, map_, gLayCode, cmbAtrFld->currentText().toStdString(),
                                    txtCalc->toPlainText().toStdString(), test, feedback);
        vaSpread1->setRedraw(false);
        // Done before r.ok is looked at: after an error, the results hold the values reached up to
        // the failing row, and the grid shows them beside the message.
        for (std::size_t i = 0; i < r.results.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            // The grid may have fewer rows than there are results, as when no current values could
            // be read for the field; it grows row by row and never shrinks here.
            if (row > vaSpread1->maxRows()) vaSpread1->setMaxRows(row);
            vaSpread1->setText(2, row, q(r.results[i]));
        }
        vaSpread1->setRedraw(true);
        vaSpread1->widenColumnsToTexts();
    }
    if (!r.ok) {
        ui::MsgBox(r.error, ui::OkOnly);
        return;
    }
    // A test changed no data, so there is no count to report and nobody to notify.
    if (test) return;
    // A run over an empty layer succeeds with 0 rows: it raises no change events but still shows
    // the count.
    if (r.rows > 0) {
        emit Events().contentChanged();
        // A pane or sheet that lists the layer's rows shows the new values.
        emit Events().attributesChanged(modFunc::FindLayerIndexByCode(gLayCode));
    }
    ui::MsgBox(modFieldCalc::UpdatedMessage(r.rows), ui::OkOnly);
}

// The layer code must be in place before Form_Load, which looks up the name and the fields by it.
// exec() returns when the dialog closes, so map only has to outlive this call.
void ShowFieldCalc(mapcontrol::IKelvra4& map, QWidget* owner, const std::string& layerCode) {
    frmFieldCalc dialog(map, owner);
    dialog.gLayCode = layerCode;
    dialog.Form_Load();
    dialog.exec();
}

}  // namespace dorn
