/*
 * Edits a photo sheet: its label and text rows, two titled texts, colours, font and picture.
 * Form_Load copies the sheet into the controls, the buttons change just those controls, the
 * dialog's own font and the picture path in ltPicTag, and WriteObject copies everything back. The
 * preview and ltPicTag are separate, so a path whose picture can't be shown still survives an
 * edit. Whenever the number of rows or the label colour changes, the delete button or the colour
 * of the label column has to be brought up to date by hand.
 */
#include "app/printobjects/objectedit/frmPrintPicReportEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/picture_cache.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn {

namespace {

const QSize kPreview(200, 150);

// A ready-made set of row labels and titles. The number of labels is also the number of rows the
// grid gets, and show2 tells whether the second text is switched on.
struct Preset {
    const char* name;
    std::vector<const char*> labels;
    const char* title1;
    const char* title2;
    bool show2;
};

const Preset kPresets[] = {
    {"河川環境関連施設", {"施設名", "施設分類", "完成年度"}, "施設の目的、概要", "主要な河川環境構造物", true},
    {"文化財、景勝地", {"施設名", "市町村", "所在地", "指定"}, "概要", "", false},
    {"空間利用実態", {"地点名", "調査年度", "調査日時"}, "利用状況", "", false},
};

// The sheet's own test for a picture to draw: a file the system finds, no folder.
bool namesPictureFile(const std::string& path) {
    // A path ending in a separator names a folder, so it is turned down before the disk is asked.
    if (path.empty() || path.back() == '\\' || path.back() == '/') return false;
    std::error_code ec;
    // With the error code, a path that can't be looked up counts as no picture instead of
    // throwing.
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

frmPrintPicReportEdit::frmPrintPicReportEdit(QWidget* parent) : ObjectEditDialog(parent) {
    setWindowTitle("写真票の編集 ");
    // The dialog works on a font of its own, so choosing one and then cancelling leaves the
    // sheet's font alone.
    EditFont_ = std::make_shared<printobjects::PrintFont>();

    Frame1 = new QGroupBox("ツール");
    cmbPreset = new QComboBox;
    cmbPreset->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbPreset->setMinimumContentsLength(9);
    Label2 = new QLabel("の設定を");
    cmdFill = new QPushButton("入力(&F)");
    auto* tools = new QHBoxLayout(Frame1);
    tools->addWidget(cmbPreset);
    tools->addWidget(Label2);
    tools->addWidget(cmdFill);
    tools->addStretch();

    Frame3 = new QGroupBox("設定");
    Label1 = new QLabel("文字色(&T)");
    picTextColor = new ColorSwatch;
    picTextColor->setColor(0);
    Label3 = new QLabel("見出し背景色(&B)");
    picBackColor = new ColorSwatch;
    auto* colours = new QHBoxLayout(Frame3);
    colours->addWidget(Label1);
    colours->addWidget(picTextColor);
    colours->addWidget(Label3);
    colours->addWidget(picBackColor);
    colours->addStretch();
    // A label shows its "&" unless it names the control it belongs to.
    Label1->setBuddy(picTextColor);
    Label3->setBuddy(picBackColor);

    Frame2 = new QGroupBox("項目の編集");
    ssHeader = new ui::Grid;
    ssHeader->setFontName("ＭＳ Ｐゴシック", 9);
    ssHeader->setMaxCols(2);
    ssHeader->setText(1, 0, "見出し");
    ssHeader->setText(2, 0, "内容");
    ssHeader->setColWidth(1, 12);
    ssHeader->setColWidth(2, 22);
    ssHeader->setMinimumSize(340, 130);
    cmdAdd = new QPushButton("行の追加(&A)");
    cmdDel = new QPushButton("行の削除(&D)");
    txtTitle1 = new QLineEdit;
    txtText1 = new QPlainTextEdit;
    txtTitle2 = new QLineEdit;
    txtText2 = new QPlainTextEdit;
    for (QPlainTextEdit* t : {txtText1, txtText2}) t->setFixedHeight(60);
    chkShow2 = new QCheckBox("テキスト2を表示する");
    cmdPic = new QPushButton("画像の選択(&P)...");
    ltPic = new QLabel;
    ltPic->setFixedSize(kPreview);
    ltPic->setFrameShape(QFrame::Box);
    ltPic->setAlignment(Qt::AlignCenter);
    cmdFont = printobjects::MakeFontButton();
    auto* items = new QGridLayout(Frame2);
    items->addWidget(ssHeader, 0, 0, 3, 2);
    items->addWidget(cmdAdd, 3, 0);
    items->addWidget(cmdDel, 3, 1);
    items->addWidget(new QLabel("タイトル1"), 4, 0);
    items->addWidget(txtTitle1, 4, 1);
    items->addWidget(new QLabel("テキスト1"), 5, 0);
    items->addWidget(txtText1, 5, 1);
    items->addWidget(new QLabel("タイトル2"), 6, 0);
    items->addWidget(txtTitle2, 6, 1);
    items->addWidget(new QLabel("テキスト2"), 7, 0);
    items->addWidget(txtText2, 7, 1);
    items->addWidget(chkShow2, 8, 1);
    items->addWidget(ltPic, 0, 2, 1, 2);
    items->addWidget(cmdPic, 1, 2);
    items->addWidget(cmdFont, 1, 3);

    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Frame1);
    column->addWidget(Frame3);
    column->addWidget(Frame2);
    arrange(frame);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdFill, &QPushButton::clicked, this, [this] { cmdFill_Click(); });
    connect(cmdPic, &QPushButton::clicked, this, [this] { cmdPic_Click(); });
    connect(cmdFont, &QToolButton::clicked, this, [this] { printobjects::ChooseFontInto(this, *EditFont_); });
    connect(picTextColor, &ColorSwatch::Click, this, [this] { objectedit::PickColor(this, *picTextColor); });
    // The swatch and the label column show the same colour, so a new choice repaints the column at
    // once; a cancelled one doesn't.
    connect(picBackColor, &ColorSwatch::Click, this, [this] {
        if (objectedit::PickColor(this, *picBackColor)) PaintLabelColumn();
    });
}

frmPrintPicReportEdit::~frmPrintPicReportEdit() = default;

void frmPrintPicReportEdit::Form_Load() {
    if (!m_PicReport) throw vb::Error(91, "オブジェクト変数または With ブロック変数が設定されていません。");
    const printobjects::clsPicReport& s = *m_PicReport;
    LoadStep("font");
    // A sheet without a font opens on a new sheet's.
    modFunc::CopyFont(s.TextFont ? s.TextFont.get() : printobjects::clsPicReport().TextFont.get(), EditFont_);
    LoadStep("headers");
    const int rows = std::max(s.HeaderCount(), 0);
    // The grid gets its rows before the loop writes into them, and a sheet without headers opens
    // with none.
    ssHeader->setMaxRows(rows);
    for (int i = 1; i <= rows; ++i) {
        ssHeader->setText(1, i, QString::fromStdString(s.GetHeader(i)));
        ssHeader->setText(2, i, QString::fromStdString(s.GetHeaderText(i)));
    }
    LoadStep("picture");
    // A picture that is gone or cannot be read leaves the preview empty; the path stays.
    if (namesPictureFile(s.ImgFileName)) ShowPicture(s.ImgFileName);
    // Kept whether or not the preview worked. WriteObject stores this path, so opening and
    // confirming the dialog doesn't lose a picture that is missing at the moment.
    ltPicTag = s.ImgFileName;
    LoadStep("texts");
    txtTitle1->setText(QString::fromStdString(s.Title1));
    txtText1->setPlainText(QString::fromStdString(s.Text1));
    txtTitle2->setText(QString::fromStdString(s.Title2));
    txtText2->setPlainText(QString::fromStdString(s.Text2));
    chkShow2->setChecked(s.ShowText2);
    picTextColor->setColor(s.TextColor);
    picBackColor->setColor(s.HeaderColor);
    LoadStep("presets");
    // Cleared first, so that loading again wouldn't list the presets twice.
    cmbPreset->clear();
    for (const Preset& p : kPresets) cmbPreset->addItem(p.name);
    cmbPreset->setCurrentIndex(0);
    // These two calls come last because they depend on the row count and the background colour set
    // above.
    EnableDelete();
    PaintLabelColumn();
}

// Returns false when the file can't be decoded, and the preview then still shows what it showed
// before. The path in ltPicTag is left to the caller.
bool frmPrintPicReportEdit::ShowPicture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // Photos that carry an orientation mark are turned upright when read.
    reader.setAutoTransform(true);
    // A large photo is read at the preview's size: read whole it may pass the reader's limit.
    const QSize box = kPreview - QSize(4, 4);
    // A photo of 4000 x 3000 is read at 194 x 146, which fits the 196 x 146 box. A very long strip
    // such as 10000 x 10 would come out 0 high, so each side is kept at 1 or more. A file whose
    // size isn't known beforehand is read whole.
    if (const QSize native = reader.size(); native.isValid() && (native.width() > box.width() || native.height() > box.height()))
        reader.setScaledSize(native.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage img = reader.read();
    if (img.isNull()) return false;
    // The second scaling is needed because turning a photo upright swaps its sides: 194 x 146
    // becomes 146 x 194, too high for the box, and is brought down to 109 x 146. It also enlarges
    // small pictures to the box.
    ltPic->setPixmap(QPixmap::fromImage(img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void frmPrintPicReportEdit::PaintLabelColumn() {
    // Covers column 1 from the first data row to the last; the heading in row 0 isn't touched. The
    // range follows the current row count, so it has to be painted again after rows are added.
    ssHeader->setBackColor(ui::CellRange(1, 1, 1, ssHeader->maxRows()),
                           printobjects::ToQColor(picBackColor->color()));
}

// Deleting needs two rows or more, so the delete button can't empty the table.
void frmPrintPicReportEdit::EnableDelete() { cmdDel->setEnabled(ssHeader->maxRows() >= 2); }

void frmPrintPicReportEdit::cmdAdd_Click() {
    ssHeader->appendRows();
    EnableDelete();
    // Brings the appended row's label cell to the same background as the others.
    PaintLabelColumn();
}

void frmPrintPicReportEdit::cmdDel_Click() {
    const int rows = ssHeader->maxRows(), row = ssHeader->activeRow();
    // The same limit as for the button, and a guard against an active row outside the data, such
    // as the heading row.
    if (rows < 2 || row < 1 || row > rows) return;
    const std::string question = std::to_string(row) + "行目を削除します。\r\nよろしいですか？";
    if (ui::MsgBox(question, ui::OkCancel | ui::Exclamation) != ui::ResOk) return;
    ssHeader->deleteRows(row);
    // Uses the count taken before the deletion, so five rows become exactly four, whichever count
    // the grid holds after deleteRows.
    ssHeader->setMaxRows(rows - 1);
    EnableDelete();
}

void frmPrintPicReportEdit::cmdFill_Click() {
    if (ui::MsgBox("設定を上書きします。\r\nよろしいですか？", ui::OkCancel | ui::Exclamation) == ui::ResOk) {
        for (const Preset& p : kPresets) {
            // The preset is found by the name shown in the list, so each name in kPresets has to
            // be unique.
            if (cmbPreset->currentText() != QString::fromUtf8(p.name)) continue;
            // The labels only: the texts of the rows that remain stay.
            ssHeader->setMaxRows(int(p.labels.size()));
            // Labels count from 0 and grid rows from 1. The second preset has four labels, so rows
            // 1 to 4 get new ones in column 1 while column 2 is left as it is.
            for (std::size_t i = 0; i < p.labels.size(); ++i) ssHeader->setText(1, int(i) + 1, QString::fromUtf8(p.labels[i]));
            txtTitle1->setText(QString::fromUtf8(p.title1));
            txtTitle2->setText(QString::fromUtf8(p.title2));
            chkShow2->setChecked(p.show2);
        }
    }
    // A preset may change the number of rows in either direction, so button and column are brought
    // up to date; after a cancelled question this changes nothing.
    EnableDelete();
    PaintLabelColumn();
}

void frmPrintPicReportEdit::cmdPic_Click() {
    ui::FileDialogOptions options;
    options.filter = printobjects::kPictureFileFilter;
    const auto chosen = ui::showOpen(this, options);
    // Cancelling the file dialog keeps the present picture and its path.
    if (!chosen) return;
    // The sheet refers to a copy of its own in the temp folder, made at once; a file there
    // is never replaced.
    const auto copy = printobjects::CopyPictureToTemp(std::filesystem::path(chosen->toStdString()));
    // Without a copy there is nothing to refer to, so the sheet's former picture stays.
    if (!copy) {
        modFunc::ShowErrorMessage(vb::Error(vb::PathFileAccess));
        return;
    }
    // The copy is tried in the preview before its path is taken over, so an unreadable file never
    // replaces the path of the present picture.
    if (!ShowPicture(copy->string())) {
        // The problem is looked up for the file the user chose, so the message speaks of that file
        // and not of the temporary copy; a general text stands in when no specific problem is
        // found.
        std::string problem = printobjects::PictureProblem(chosen->toStdString());
        if (problem.empty()) problem = "画像ファイルとして読み込めません。\r\n" + chosen->toStdString();
        ui::MsgBox(problem, ui::Exclamation, modGlobal::MainTitle);
        std::error_code ec;
        // The rejected copy isn't used by anything. If it can't be deleted, the error is ignored,
        // as the user has already been told about the picture.
        std::filesystem::remove(*copy, ec);
        return;
    }
    ltPicTag = copy->string();
}

bool frmPrintPicReportEdit::WriteObject() {
    if (!m_PicReport) return false;
    // The rows are gathered from the grid before the sheet is changed, so its old headers are
    // cleared only when the new ones are complete.
    std::vector<std::pair<std::string, std::string>> headers;
    for (int i = 1; i <= ssHeader->maxRows(); ++i)
        headers.emplace_back(ssHeader->text(1, i).toStdString(), ssHeader->text(2, i).toStdString());
    printobjects::clsPicReport& s = *m_PicReport;
    modFunc::CopyFont(EditFont_.get(), s.TextFont);
    // The grid holds the complete list, so the sheet's headers are rebuilt from nothing in grid
    // order. Rows with an empty label or text are written as well.
    s.ClearHeader();
    for (const auto& [label, text] : headers) s.AddHeader(label, text);
    // Takes the path from ltPicTag, since the preview holds nothing but a scaled picture.
    s.ImgFileName = ltPicTag;
    s.Text1 = txtText1->toPlainText().toStdString();
    s.Text2 = txtText2->toPlainText().toStdString();
    s.Title1 = txtTitle1->text().toStdString();
    s.Title2 = txtTitle2->text().toStdString();
    s.ShowText2 = chkShow2->isChecked();
    s.HeaderColor = picBackColor->color();
    s.TextColor = picTextColor->color();
    return true;
}

bool EditPicReport(QWidget* owner, printobjects::clsPicReport& sheet) {
    // The member pointer tells the shared opener which field of the dialog receives the sheet;
    // Form_Load raises an error if that field is still null.
    return EditObject(owner, sheet, &frmPrintPicReportEdit::m_PicReport);
}

}  // namespace dorn
