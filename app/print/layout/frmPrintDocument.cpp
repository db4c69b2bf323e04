/*
 * Lets the user open a stored print layout, start a new one, begin from a template or name a
 * save-as, and hands the result back as one LayoutChoice. exec fills two lists from T_印刷, each
 * running parallel to a table of layout numbers; a button handler then builds the choice, and
 * finish stores it and closes the dialog. The handlers for opening, creating and using a template
 * borrow the main map on the way: accepting leaves it borrowed, while reject gives it back.
 */
#include "app/print/layout/frmPrintDocument.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <exception>
#include <optional>

#include "app/startup/form_support.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/modPrint.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "common/ui/textbox.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {
namespace G = modGlobal;

namespace {

using form_units::kTwipsPerPixel;
constexpr const char* kNothingChosen = "印刷設定が選択されていません。";

// Positions in this dialog are written in twips; the integer division drops any fraction of a
// pixel.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

QPushButton* button(QWidget* parent, const char* caption, QRect where) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setGeometry(where);
    // Enter runs what the name box says, never a default button of the dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QListWidget* listBox(QWidget* parent) {
    auto* l = new QListWidget(parent);
    l->setGeometry(twips(180, 360, 6870, 1680));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

QLabel* label(QWidget* parent, const char* caption, QRect where) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setGeometry(where);
    return l;
}

// Goes by the selection, not the current row, because a list can have a current row that is not
// selected. The result counts from 0, while the number tables count from 1, so callers add 1.
int selectedRow(const QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) return i;
    return -1;
}

void nothingChosen() { ui::MsgBox(kNothingChosen, ui::Exclamation, G::MainTitle); }

}  // namespace

// Turns a stored number of any column type into a layout number, or nullopt when it is Null,
// non-numeric text or out of range.
std::optional<std::int32_t> LayoutNumberOf(const dao::Value& v) {
    if (v.IsNull()) return std::nullopt;
    if (v.isText() && !vb::IsNumeric(v.toString())) return std::nullopt;
    const double d = v.toDouble();
    // The limits allow for rounding half to even: -2147483648.5 still rounds to the lowest 32-bit
    // value, while 2147483647.5 would round up past the highest. Written as a negated test, it
    // also turns away NaN, which fails both comparisons.
    if (!(d >= -2147483648.5 && d < 2147483647.5)) return std::nullopt;
    return vb::CLng(d);
}

// Works out the number offered in the next default name, fed with one stored name after another.
// Starting from "1", the name 印刷設定3 gives "4", and a later 印刷設定2 leaves it at "4". Only names with
// exactly one character after the prefix count: 印刷設定9 gives "10", but 印刷設定10 has six characters
// and changes nothing.
std::string NextDefaultCounter(const std::string& counter, const std::string& name) {
    if (vb::Len(name) != 5 || vb::Left(name, 4) != "印刷設定") return counter;
    const std::string last = vb::Right(name, 1);
    if (!vb::IsNumeric(last)) return counter;
    const double d = vb::Val(last);
    if (vb::Val(counter) > d) return counter;
    return std::to_string(vb::CLng(d + 1));
}

frmPrintDocument::frmPrintDocument(frmPrintMain& editor, QWidget* owner) : QDialog(owner), f_(editor) {
    setWindowTitle(QStringLiteral("印刷設定の選択"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(7320 / kTwipsPerPixel, 8130 / kTwipsPerPixel);

    fraNew = new QGroupBox(QStringLiteral("新規帳票作成"), this);
    fraNew->setGeometry(twips(90, 135, 7125, 1275));
    LabelTitle = label(fraNew, "帳票名称", twips(135, 315, 1575, 255));
    txtTitle = new ui::TextBox(fraNew);
    txtTitle->setGeometry(twips(210, 540, 6855, 285));
    txtTitle->setMaxBytes(255);
    cmdNew = button(fraNew, "作成(&N)", twips(5715, 855, 1305, 345));
    // Shares its place with cmdNew; Arrange swaps the two for a save-as, so only one of them shows
    // at a time.
    cmdSave = button(fraNew, "保存(&A)", twips(5715, 855, 1305, 345));
    cmdSave->hide();

    fraOpen = new QGroupBox(QStringLiteral("既存帳票を開く"), this);
    fraOpen->setGeometry(twips(90, 1530, 7125, 2535));
    lstFiles = listBox(fraOpen);
    cmdOk = button(fraOpen, "決定(&M)", twips(4365, 2070, 1305, 375));
    cmdDel = button(fraOpen, "削除(&D)", twips(5715, 2070, 1308, 375));

    Frame1 = new QGroupBox(QStringLiteral("テンプレートを選択して帳票を作成"), this);
    Frame1->setGeometry(twips(120, 4200, 7125, 3375));
    lstTemplateFiles = listBox(Frame1);
    Label2 = label(Frame1, "帳票名称", twips(240, 2160, 1575, 255));
    txtTitle2 = new ui::TextBox(Frame1);
    txtTitle2->setGeometry(twips(1140, 2100, 5895, 285));
    txtTitle2->setMaxBytes(255);
    cmdTemplate = button(Frame1, "決定(&M)", twips(4365, 2430, 1305, 375));
    cmdDelTemplate = button(Frame1, "削除(&D)", twips(5715, 2430, 1308, 375));
    Label1 = label(Frame1,
                   "※ﾃﾝﾌﾟﾚｰﾄを作成するには、帳票作成画面で編集した後に、[ﾌｧｲﾙ]-[ﾃﾝﾌﾟﾚｰﾄとして名前を付けて保存]を選択"
                   "して保存してください。以降は呼び出すことが可能となります。",
                   twips(240, 2850, 6615, 480));
    Label1->setWordWrap(true);
    // The note takes three lines in the substitute fonts; it stays inside its frame.
    QFont small = Label1->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Label1->setFont(small);
    cmdExit = button(this, "閉じる(&C)", twips(5940, 7680, 1308, 375));

    connect(cmdOk, &QPushButton::clicked, this, &frmPrintDocument::cmdOk_Click);
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, [this] { cmdOk_Click(); });
    connect(cmdNew, &QPushButton::clicked, this, &frmPrintDocument::cmdNew_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmPrintDocument::cmdSave_Click);
    connect(txtTitle, &QLineEdit::returnPressed, this, &frmPrintDocument::txtTitle_Enter);
    connect(cmdTemplate, &QPushButton::clicked, this, &frmPrintDocument::cmdTemplate_Click);
    // Row -1 is reported when the list is cleared or loses its last item; there is no item to read
    // then.
    connect(lstTemplateFiles, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) txtTitle2->setText(lstTemplateFiles->item(row)->text());
    });
    // A click on the row that is already current does not change the row, so this connection puts
    // the template's name back after the user has edited it.
    connect(lstTemplateFiles, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { txtTitle2->setText(item->text()); });
    connect(cmdDel, &QPushButton::clicked, this, &frmPrintDocument::cmdDel_Click);
    connect(cmdDelTemplate, &QPushButton::clicked, this, &frmPrintDocument::cmdDelTemplate_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmPrintDocument::cmdExit_Click);
}

// Cuts the dialog down to one task: one of the two upper frames moves to the top and the other is
// hidden and disabled. Nothing here undoes that, so a dialog once narrowed does not return to the
// full form.
void frmPrintDocument::Arrange(Arrangement a) {
    if (a == Arrangement::Full) return;
    QGroupBox* kept = a == Arrangement::Open ? fraOpen : fraNew;
    QGroupBox* hidden = a == Arrangement::Open ? fraNew : fraOpen;
    kept->move(kept->x(), 135 / kTwipsPerPixel);
    hidden->hide();
    hidden->setEnabled(false);
    cmdExit->setText(QStringLiteral("キャンセル(&C)"));
    const int exitTop = a == Arrangement::Open ? 2745 : 1530;
    cmdExit->move(cmdExit->x(), exitTop / kTwipsPerPixel);
    // The template frame is not hidden but starts at 4200 twips, below both reduced heights, so it
    // falls outside the window.
    setFixedSize(width(), (a == Arrangement::Open ? 3585 : 2370) / kTwipsPerPixel);
    switch (a) {
    case Arrangement::New: setWindowTitle(QStringLiteral("新規印刷設定名を入力してください。")); break;
    case Arrangement::Open: setWindowTitle(QStringLiteral("既存印刷設定を選択してください。")); break;
    case Arrangement::SaveAs:
        setWindowTitle(QStringLiteral("保存する設定名を入力してください。"));
        fraNew->setTitle(QStringLiteral("名前を付けて保存"));
        cmdSave->show();
        cmdNew->hide();
        break;
    case Arrangement::Full: break;
    }
}

// Loads the lists before the window appears, so a failed read shows its message and ends as a
// cancelled dialog instead of opening with half-filled lists.
int frmPrintDocument::exec() {
    try {
        Form_Load();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// Resets what an earlier run left behind, then fills the lists and their number tables from the
// database and proposes a name for a new layout.
void frmPrintDocument::Form_Load() {
    std::string counter = "1";
    m_isOk = false;
    tookMap_ = false;
    m_PrnNoList = {};
    m_TemplateNoList = {};
    lstFiles->clear();
    lstTemplateFiles->clear();
    txtTitle2->clear();
    // One read; the loader's rule puts every row in exactly one of the two lists.
    auto rs = G::ProjDb->OpenRecordset("SELECT [No], [Name], [X], [Y] FROM [T_印刷] ORDER BY [No]",
                                       dao::RecordsetType::ForwardOnly);
    // Collects the rows that are passed over, so that one message after the loop names them all
    // instead of one message per row.
    std::string unreadable;
    for (; !rs->Eof(); rs->MoveNext()) {
        const std::string name = rs->Get(1).IsNull() ? std::string() : rs->Get(1).toString();
        // A row without a number a layout can carry is passed over: the others stay open.
        const std::optional<std::int32_t> no = LayoutNumberOf(rs->Get(0));
        if (!no) {
            unreadable += "\r\n" + name + " (" + (rs->Get(0).IsNull() ? std::string("Null") : rs->Get(0).toString()) + ")";
            continue;
        }
        const bool isTemplate = modPrint::IsTemplateRow(rs->Get(2), rs->Get(3));
        (isTemplate ? lstTemplateFiles : lstFiles)->addItem(QString::fromStdString(name));
        (isTemplate ? m_TemplateNoList : m_PrnNoList).append(*no);
        // Templates count towards the proposed name as well as layouts. Rows passed over above do
        // not reach this line.
        counter = NextDefaultCounter(counter, name);
    }
    rs->Close();
    if (!unreadable.empty())
        ui::MsgBox("次の印刷設定は番号を読み取れないため一覧に表示しません。" + unreadable, ui::Exclamation,
                   G::MainTitle);
    const bool layouts = lstFiles->count() > 0, templates = lstTemplateFiles->count() > 0;
    cmdOk->setEnabled(layouts);
    cmdDel->setEnabled(layouts);
    if (layouts) lstFiles->setCurrentRow(0);
    cmdTemplate->setEnabled(templates);
    cmdDelTemplate->setEnabled(templates);
    txtTitle2->setEnabled(templates);
    // Selecting the first template fires currentRowChanged, which also fills txtTitle2 with its
    // name.
    if (templates) lstTemplateFiles->setCurrentRow(0);
    txtTitle->setText(QString::fromStdString("印刷設定" + counter));
}

// Borrows the main map at most once for each run of the dialog. An editor that is already open
// needs no second loan, and a retry after a failed read finds tookMap_ set. Without main services
// nothing is borrowed and the flag stays false, so reject has nothing to return.
void frmPrintDocument::takeOverMainMap() {
    if (f_.m_isOpen || tookMap_) return;
    if (MainServices* s = Services()) {
        modPrint::BorrowMainMap(*s);
        tookMap_ = true;
    }
}

// Starts a layout at the main map's present view: the pixel at the middle of the map widget is
// converted to map coordinates, and the zoom is taken as a whole number. A map without a widget
// uses pixel (0, 0); without main services the layout keeps its initial view.
void frmPrintDocument::takeMainView(printobjects::PrintLayout& layout) {
    MainServices* s = Services();
    if (!s) return;
    mapcontrol::IKelvra4& map = s->map();
    const QWidget* w = map.widget();
    const std::int32_t cx = w ? vb::CLng(w->width() / 2.0) : 0, cy = w ? vb::CLng(w->height() / 2.0) : 0;
    layout.X = map.KvrGetScreenPosX(cx);
    layout.Y = map.KvrGetScreenPosY(cy);
    layout.Zoom = vb::Currency::fromDouble(vb::CLng(map.get_Zoom()));
}

// The one way to a successful end: the choice must be complete before this call, because accept
// closes the dialog. It does not go through reject, so a borrowed map stays with the editor.
void frmPrintDocument::finish(LayoutChoice choice) {
    choice_ = std::move(choice);
    m_isOk = true;
    accept();
}

namespace {

// The stored layout `no`; nothing, and the reason told once, when it cannot be read.
std::optional<printobjects::LayoutRead> readLayout(std::int32_t no) {
    try {
        if (auto read = printobjects::LoadLayout(*G::ProjDb, no)) return read;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return std::nullopt;
    }
    // The list's own word is only for a layout gone.
    nothingChosen();
    return std::nullopt;
}

}  // namespace

// Opens the selected layout. If it cannot be read, the dialog stays open with the map still
// borrowed, so the user can pick another layout or cancel, which returns the map.
void frmPrintDocument::cmdOk_Click() {
    const int i = selectedRow(lstFiles);
    if (i < 0) return nothingChosen();
    takeOverMainMap();
    QApplication::processEvents();
    QApplication::processEvents();
    LayoutChoice c;
    c.kind = LayoutChoice::Kind::Opened;
    // List row 0 belongs to entry 1 of the number table.
    c.layout.Number = m_PrnNoList[static_cast<std::size_t>(i + 1)];
    c.read = readLayout(c.layout.Number);
    if (!c.read) return;
    ShowRefusedObjects(c.read->Refused);
    finish(std::move(c));
}

void frmPrintDocument::cmdNew_Click() {
    // A number first: without one the layout would share 0 with another.
    const std::int32_t no = modPrint::NewPrintNo();
    if (no == 0) return;
    takeOverMainMap();
    LayoutChoice c;
    c.kind = LayoutChoice::Kind::New;
    c.layout.Number = no;
    // Needs the map borrowed above only in its order of steps; the view is read from the main map
    // itself.
    takeMainView(c.layout);
    c.layout.Name = txtTitle->text().toStdString();
    // The margins a new layout starts with, white and framed.
    c.layout.MLeft = 10, c.layout.MRight = 10, c.layout.MTop = 15, c.layout.MBottom = 13;
    c.layout.MarginShow = true;
    c.layout.MarginType = true;
    // Its layers and rasters start as the main map shows them.
    c.layout.Visibility = printobjects::VisibilityOfMap();
    finish(std::move(c));
}

// Hands over only a new number and the typed name. It neither borrows the map nor reads a layout,
// since the content to be saved is already in the editor.
void frmPrintDocument::cmdSave_Click() {
    const std::int32_t no = modPrint::NewPrintNo();
    if (no == 0) return;
    LayoutChoice c;
    c.kind = LayoutChoice::Kind::Renamed;
    c.layout.Number = no;
    c.layout.Name = txtTitle->text().toStdString();
    finish(std::move(c));
}

void frmPrintDocument::txtTitle_Enter() {
    // Under a save-as name, Enter saves: 作成 there would empty the layout about to be saved.
    if (!cmdSave->isHidden()) cmdSave_Click();
    else cmdNew_Click();
}

// Starts a new layout from a template. Two numbers are in play: Number is the fresh one the layout
// will carry, and TemplateNo only says which stored layout to read, so the two must not be
// swapped. The view comes from the main map and the name from the text box.
void frmPrintDocument::cmdTemplate_Click() {
    const int i = selectedRow(lstTemplateFiles);
    if (i < 0) return nothingChosen();
    const std::int32_t no = modPrint::NewPrintNo();
    if (no == 0) return;
    takeOverMainMap();
    LayoutChoice c;
    c.kind = LayoutChoice::Kind::FromTemplate;
    c.layout.Number = no;
    c.layout.TemplateNo = m_TemplateNoList[static_cast<std::size_t>(i + 1)];
    takeMainView(c.layout);
    c.layout.Name = txtTitle2->text().toStdString();
    c.read = readLayout(*c.layout.TemplateNo);
    // A template that cannot be read leaves the dialog open for another choice.
    if (!c.read) return;
    ShowRefusedObjects(c.read->Refused);
    finish(std::move(c));
}

// Serves both lists; list and numbers must be a matching pair, or the wrong layout is deleted. The
// question comes before the selection is looked at, and contentChanged is emitted once it is
// confirmed, even when no row turns out to be selected.
void frmPrintDocument::deleteSelected(QListWidget* list, Table<std::int32_t>& numbers, const char* question) {
    if (ui::MsgBox(question, ui::OkCancel | ui::Information, G::MainTitle) != ui::ResOk) return;
    emit Events().contentChanged();
    const int i = selectedRow(list);
    if (i < 0) return;
    // Runs before the list is touched, so an exception here leaves both the row and its number in
    // place.
    modPrint::DeletePrintLayout(numbers[static_cast<std::size_t>(i + 1)]);
    // The number goes with its row, so the list and the numbers stay in step.
    Table<std::int32_t> kept;
    // With numbers 4, 7, 9 and row 1 selected, entry 2 (layout 7) is left out and 4, 9 remain,
    // matching the list once its row is gone.
    for (std::int32_t k = 1; k <= numbers.UBound(); ++k)
        if (k != i + 1) kept.append(numbers[static_cast<std::size_t>(k)]);
    numbers = std::move(kept);
    // takeItem hands ownership of the item to the caller, so it must be deleted here. In the
    // template list, a change of current row also refreshes txtTitle2.
    delete list->takeItem(i);
}

void frmPrintDocument::cmdDel_Click() {
    deleteSelected(lstFiles, m_PrnNoList, "印刷情報を削除します。よろしいですか？");
}

void frmPrintDocument::cmdDelTemplate_Click() {
    deleteSelected(lstTemplateFiles, m_TemplateNoList, "ﾃﾝﾌﾟﾚｰﾄを削除します。よろしいですか？");
}

void frmPrintDocument::cmdExit_Click() { reject(); }

// Qt also sends Escape and the window's close button through here, so every cancelled run clears
// m_isOk and returns a borrowed map.
void frmPrintDocument::reject() {
    m_isOk = false;
    // A load that failed after the map was taken leaves no editor to give it back.
    if (tookMap_) {
        if (MainServices* s = Services()) modPrint::ReturnMainMap(*s);
        // Cleared so that a second call cannot return the map twice.
        tookMap_ = false;
    }
    QDialog::reject();
}

}  // namespace dorn
