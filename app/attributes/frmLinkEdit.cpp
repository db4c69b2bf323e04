/*
 * Keeps a link key expression in two editable forms that rebuild each other: raw text such as
 * 1"-"2, and a one-row grid of alternating field and separator columns. A change to the text runs
 * ParseRawText, which recreates the columns; a grid change, an added column or a deletion runs
 * BuildRawText, whose new text comes back through textChanged and is parsed in turn. fieldNo_ runs
 * parallel to the grid columns with index 0 unused, so code that adds or removes a column must
 * adjust it too.
 */
#include "app/attributes/frmLinkEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/attributes/modLinkKeys.h"
#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"

namespace dorn {
namespace {
const QString kFieldHeader = QStringLiteral("ﾌｨｰﾙﾄﾞ名");
const QString kSeparatorHeader = QStringLiteral("区切り文字");
}  // namespace

frmLinkEdit::frmLinkEdit(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("リンク定義編集"));
    spDat = new ui::Grid(this);
    spDat->setObjectName("spDat");
    spDat->setMaxRows(1);
    spDat->setMaxCols(1);
    spDat->setColWidth(1, 14);  // the designed width of a field column
    txtRaw = new QLineEdit(this);
    txtRaw->setObjectName("txtRaw");
    cmdAdd = new QPushButton(QStringLiteral("追加(&A)"), this);
    cmdAdd->setToolTip(QStringLiteral("列を最後に追加します。"));
    cmdDel = new QPushButton(QStringLiteral("削除(&D)"), this);
    cmdDel->setToolTip(QStringLiteral("選択列を削除します。"));
    cmdUndo = new QPushButton(QStringLiteral("やり直し(&U)"), this);
    cmdSet = new QPushButton(QStringLiteral("設定して戻る(&S)"), this);
    cmdClose = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    // Buttons in a QDialog are auto-default, so without this Enter in txtRaw would also click one
    // of them.
    for (auto* b : {cmdAdd, cmdDel, cmdUndo, cmdSet, cmdClose}) b->setAutoDefault(false);

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(cmdAdd);
    editRow->addWidget(cmdDel);
    editRow->addStretch();
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(cmdUndo);
    endRow->addStretch();
    endRow->addWidget(cmdSet);
    endRow->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spDat, 1);
    layout->addLayout(editRow);
    layout->addWidget(txtRaw);
    layout->addLayout(endRow);
    resize(520, 220);
    // Read while column 1 still exists; Load removes the columns and hands this width to each
    // field column built later.
    designWidth_ = spDat->colWidth(1);

    connect(txtRaw, &QLineEdit::textChanged, this, [this] { txtRaw_Change(); });
    connect(spDat, &ui::Grid::Change, this, &frmLinkEdit::spDat_Change);
    connect(cmdAdd, &QPushButton::clicked, this, &frmLinkEdit::cmdAdd_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmLinkEdit::cmdDel_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &frmLinkEdit::cmdUndo_Click);
    connect(cmdSet, &QPushButton::clicked, this, &frmLinkEdit::cmdSet_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmLinkEdit::cmdClose_Click);
}

void frmLinkEdit::Load() {
    FieldColWidth = designWidth_;
    spDat->setMaxCols(0);
    fieldNo_.assign(1, 0);
    cmdDel->setEnabled(false);
    const QString text = QString::fromStdString(KeyText);
    if (txtRaw->text() == text) txtRaw_Change();  // no change event for the same text
    else txtRaw->setText(text);
}

std::string frmLinkEdit::Edit(QWidget* owner, const LinkKeyFieldSource& opener, const std::string& keyText) {
    // The flags are passed because setParent with a parent alone clears them, and the form would
    // then be embedded in the owner instead of being a window.
    if (owner && parentWidget() != owner) setParent(owner, windowFlags() | Qt::Dialog);
    // Kept as a pointer and read again for each field column built, so the opener must stay alive
    // while the dialog is being edited.
    setOpener(&opener);
    KeyText = keyText;
    Load();
    exec();
    return KeyText;
}

void frmLinkEdit::updateDelButton() { cmdDel->setEnabled(spDat->maxCols() > 0); }

void frmLinkEdit::txtRaw_Change() {
    ParseRawText(txtRaw->text());
    updateDelButton();
}

QString frmLinkEdit::FieldListText() const {
    QStringList names;
    if (opener_) {
        if (opener_->KeyColumn() == 1) names = opener_->AttributeFieldNames();
        else if (opener_->KeyColumn() == 2) names = opener_->LinkedFieldNames();
    }
    // One tab-separated string, the entries in field order, so that list index 0 stands for field
    // 1. Without an opener, or with another key column, the list is empty.
    return names.join('\t');
}

bool frmLinkEdit::isFieldColumn(int col) const { return spDat->cellKind(col, 1) == ui::CellKind::ComboList; }

void frmLinkEdit::addFieldColumn(int number) {
    const int c = spDat->maxCols() + 1;
    spDat->setMaxCols(c);
    spDat->setColWidth(c, FieldColWidth);
    spDat->setText(c, 0, kFieldHeader);
    spDat->setComboList(ui::CellRange(c, 1), FieldListText());
    // A number beyond the list has no entry to select; fieldNo_ below still holds it, and
    // BuildRawText writes from there.
    spDat->setComboIndex(c, 1, number - 1);
    fieldNo_.resize(std::size_t(c) + 1, 0);
    fieldNo_[std::size_t(c)] = number;
}

int frmLinkEdit::addSeparatorColumn() {
    const int c = spDat->maxCols() + 1;
    spDat->setMaxCols(c);
    spDat->setText(c, 0, kSeparatorHeader);
    spDat->setEditText(ui::CellRange(c, 1));
    spDat->setAlignment(ui::CellRange(c, 1), ui::CellAlign::Center);
    spDat->setLocked(ui::CellRange(c, 1), false);
    fieldNo_.resize(std::size_t(c) + 1, 0);
    // A separator has no field number; the 0 only keeps later columns at their own index.
    fieldNo_[std::size_t(c)] = 0;
    return c;
}

// Splits at the quotes: in 1"-"2 the first quote turns the pending 1 into column 1, the dash
// creates separator column 2, and the 2 left at the end becomes column 3. Each early return leaves
// the columns built so far on show and TextVerified false.
void frmLinkEdit::ParseRawText(const QString& raw) {
    TextVerified = false;
    const std::string text = modLinkKeys::NormalizeKeyExpression(raw.toStdString());
    spDat->setMaxCols(0);
    spDat->setMaxRows(1);
    fieldNo_.assign(1, 0);
    std::string pending;
    std::string separator;  // text of the separator in progress (UTF-8 bytes)
    bool inSeparator = false;
    int separatorCol = 0;  // the column made for the separator in progress, 0 when none yet
    for (char c : text) {
        if (c == '"' && !inSeparator) {
            const auto n = modLinkKeys::ReadFieldNumber(pending);
            if (!n || *n < 1) return;
            addFieldColumn(int(*n));
            pending.clear();
            separator.clear();
            separatorCol = 0;
            inSeparator = true;
        } else if (c == '"') {
            // Nothing stood between the quotes, so the column for the empty separator is still to
            // be made.
            if (!separatorCol) separatorCol = addSeparatorColumn();
            spDat->setText(separatorCol, 1, QString::fromStdString(separator));
            inSeparator = false;
        } else if (inSeparator) {
            if (!separatorCol) separatorCol = addSeparatorColumn();
            separator += c;
        } else {
            pending += c;
        }
    }
    // Covers a separator whose closing quote has not been typed yet, so the grid shows what has
    // been entered of it.
    if (separatorCol) spDat->setText(separatorCol, 1, QString::fromStdString(separator));
    if (inSeparator) return;
    const auto n = modLinkKeys::ReadFieldNumber(pending);
    if (!n) return;
    addFieldColumn(int(*n));
    // A last number below 1 still gets its column but leaves the text unverified, which makes
    // cmdSet_Click ask first.
    if (*n >= 1) TextVerified = true;
}

void frmLinkEdit::BuildRawText() {
    QString result;
    for (int c = 1; c <= spDat->maxCols(); ++c) {
        if (isFieldColumn(c)) result += QString::number(fieldNo_[std::size_t(c)]);
        else result += '"' + spDat->text(c, 1) + '"';
    }
    // An empty separator comes out as two adjacent quotes and is written as a plus: fields 2 and 1
    // with nothing between them give 2+1.
    result.replace(QLatin1String("\"\""), QLatin1String("+"));
    if (result != txtRaw->text()) txtRaw->setText(result);
}

void frmLinkEdit::spDat_Change(int col, int row) {
    if (row == 1 && isFieldColumn(col)) {
        const int picked = spDat->comboIndex(col, 1);
        // With no entry selected the old number stays, so one beyond the list is not lost.
        if (picked >= 0) fieldNo_[std::size_t(col)] = picked + 1;
    }
    BuildRawText();
}

void frmLinkEdit::cmdAdd_Click() {
    if (spDat->maxCols() > 0) addSeparatorColumn();
    addFieldColumn(1);
    BuildRawText();
}

// Removes a field together with one neighbouring separator so that the alternation holds. With
// five columns, deleting field 3 also drops separator 2; deleting field 1 or a separator drops the
// column that moves into its place.
void frmLinkEdit::cmdDel_Click() {
    const int count = spDat->maxCols();
    if (count < 1) return;
    const int c = std::clamp(spDat->activeCol(), 1, count);
    auto drop = [&](int col) {
        spDat->deleteCols(col, 1);
        fieldNo_.erase(fieldNo_.begin() + col);
        // Padding keeps the vector's length, so the second drop still finds an entry at its index;
        // the resize below trims it.
        fieldNo_.push_back(0);
    };
    drop(c);
    if (count > 1) {
        if (c % 2 == 1 && c != 1) drop(c - 1);
        else drop(c);
    }
    // Must come before BuildRawText, which walks every column up to maxCols.
    spDat->setMaxCols(count > 1 ? count - 2 : 0);
    fieldNo_.resize(std::size_t(spDat->maxCols()) + 1);
    updateDelButton();
    BuildRawText();
}

void frmLinkEdit::cmdUndo_Click() {
    const QString text = QString::fromStdString(KeyText);
    if (txtRaw->text() != text) txtRaw->setText(text);  // parsed by its change handler
    else ParseRawText(text);
    updateDelButton();
}

void frmLinkEdit::cmdSet_Click() {
    if (!TextVerified) {
        const int answer = ui::MsgBox("編集した文字列は正しくリンクされない可能性がありますが、\nこのまま登録しますか？",
                                      ui::OkCancel | ui::Exclamation, modGlobal::MainTitle);
        if (answer == ui::ResCancel) return;
    }
    // Stored exactly as typed, not in the normalized form that ParseRawText works on.
    KeyText = txtRaw->text().toStdString();
    accept();
}

void frmLinkEdit::cmdClose_Click() { reject(); }

}  // namespace dorn
