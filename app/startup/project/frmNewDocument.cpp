/*
 * Shows the dialog that asks whether to create a project or open an existing one, and returns the
 * answer as a NewDocumentChoice. RunNewDocumentDialog builds the form on the stack, sets the
 * starting mode, runs it modally and copies the result fields out. Two pairs of radio buttons
 * drive everything: the first chooses new or open, the second chooses the recent list or a kvp
 * file, and cmdOk_Click reads both to decide which fields count. A preview panel floats over the
 * form while an existing project is being picked. The recent list, the checks on a new project and
 * the preview data come from modNewDocument.
 */
#include "app/startup/project/frmNewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

#include "app/startup/form_support.h"
#include "app/startup/dialogs/modProjInfo.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project/modNewDocument.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "app/startup/project_events.h"

namespace dorn {
namespace G = modGlobal;
namespace fs = std::filesystem;

namespace {
using dorn::form_units::px;
// Position and size are in the form's own units, measured from the parent's top left corner, and
// px converts each one for Qt.
void place(QWidget* w, int l, int t, int wd, int h) { w->setGeometry(px(l), px(t), px(wd), px(h)); }
using dorn::form_units::q;

// Captions are widened to their text where the row leaves room: the font here is not the
// one the sizes were made for.
void fitCaptions(QWidget& form) {
    // Runs after all captions and positions are set, since it measures both. For example, a label
    // at x 10, 60 wide, whose text needs 100, with a neighbour starting at 95: the limit is 93, so
    // it grows to 83 and stops 2 pixels short of the neighbour.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w)) continue;
        QWidget* parent = w->parentWidget();
        if (!parent || w->sizeHint().width() <= w->width()) continue;
        int limit = parent->width() - 4;
        for (QObject* o : parent->children()) {
            auto* s = qobject_cast<QWidget*>(o);
            if (!s || s == w || s->isWindow()) continue;
            const QRect g = s->geometry();
            // Two widgets share a row when their vertical extents overlap. Only a neighbour
            // starting at or beyond the present right edge limits the growth; one that already
            // overlaps the caption is ignored.
            const bool sameRow = g.top() < w->geometry().bottom() && g.bottom() > w->geometry().top();
            if (sameRow && g.left() >= w->geometry().right()) limit = std::min(limit, g.left() - 2);
        }
        // The outer max keeps a caption from shrinking when the room to its right is less than its
        // present width.
        w->resize(std::max(w->width(), std::min(w->sizeHint().width(), limit - w->x())), w->height());
    }
}
}  // namespace

// Builds the controls by hand, loads the recent list and the defaults, and connects the signals
// last, so that nothing set up here runs a handler. Which half of the form is enabled is left to
// RunNewDocumentDialog.
frmNewDocument::frmNewDocument(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setFixedSize(px(8355), px(6945));
    setWindowTitle(q(G::NewDocumentTitle));
    auto* projGroup = new QButtonGroup(this);
    optProj[0] = new QRadioButton(QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄを新規作成する(&N)"), this);
    place(optProj[0], 90, 45, 3210, 285);
    fraNew = new QGroupBox(QStringLiteral("新規作成"), this);
    place(fraNew, 90, 405, 8205, 1590);
    lblName = new QLabel(QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄ名:"), fraNew);
    place(lblName, 180, 270, 1095, 255);
    txtName = new QLineEdit(fraNew);
    place(txtName, 1710, 225, 6405, 270);
    lblDir = new QLabel(QStringLiteral("保存先ﾌｫﾙﾀﾞ:"), fraNew);
    place(lblDir, 180, 585, 1320, 255);
    txtDir = new QLineEdit(fraNew);
    place(txtDir, 1710, 540, 5940, 270);
    cmdRef = new QPushButton(QStringLiteral("..."), fraNew);
    place(cmdRef, 7680, 540, 420, 285);
    lblCood = new QLabel(QStringLiteral("座標系:"), fraNew);
    place(lblCood, 180, 945, 765, 180);
    cmbCood = new QComboBox(fraNew);
    place(cmbCood, 1710, 855, 2580, 300);
    cmbDatum = new QComboBox(fraNew);
    place(cmbDatum, 4320, 855, 3795, 300);
    chkMkDir = new QCheckBox(QStringLiteral("下にﾌﾟﾛｼﾞｪｸﾄ名のﾌｫﾙﾀﾞを作ってそこに作成"), fraNew);
    place(chkMkDir, 1710, 1215, 3705, 240);
    chkMkDir->setChecked(true);
    optProj[1] = new QRadioButton(QStringLiteral("既存ﾌﾟﾛｼﾞｪｸﾄから開く(&O)"), this);
    place(optProj[1], 90, 2070, 3210, 285);
    // The ids matter: 0 is new and 1 is open, and the clicked id goes straight to SetCtrlEnable.
    projGroup->addButton(optProj[0], 0);
    projGroup->addButton(optProj[1], 1);
    optProj[0]->setChecked(true);

    fraOpen = new QGroupBox(QStringLiteral("開く"), this);
    place(fraOpen, 90, 2430, 8205, 4065);
    auto* listGroup = new QButtonGroup(this);
    fraList = new QWidget(fraOpen);
    place(fraList, 135, 270, 7980, 2625);
    // The two list radio buttons belong to fraOpen, not to the panels they control. Inside a panel
    // they would be disabled along with it, and the user could not switch back.
    optList[0] = new QRadioButton(QStringLiteral("ﾘｽﾄからﾌﾟﾛｼﾞｪｸﾄを開く"), fraOpen);
    place(optList[0], 270, 225, 2085, 285);
    xListView = new QTreeWidget(fraList);
    place(xListView, 90, 225, 7830, 2010);
    xListView->setRootIsDecorated(false);
    xListView->setHeaderLabels({QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄ名"), QStringLiteral("フォルダ")});
    xListView->header()->resizeSection(0, px(1440));
    xListView->header()->resizeSection(1, px(5760));
    // Moving through the list with the keyboard gives no itemClicked, so eventFilter refreshes the
    // preview for those keys.
    xListView->installEventFilter(this);
    xDelete = new QPushButton(QStringLiteral("リストから一行削除(&D)"), fraList);
    place(xDelete, 5895, 2250, 2025, 330);
    fraIni = new QWidget(fraOpen);
    place(fraIni, 135, 3015, 7980, 960);
    optList[1] = new QRadioButton(QStringLiteral("kvpﾌｧｲﾙを指定してﾌﾟﾛｼﾞｪｸﾄを開く"), fraOpen);
    place(optList[1], 270, 2970, 3120, 285);
    listGroup->addButton(optList[0], 0);
    listGroup->addButton(optList[1], 1);
    optList[0]->setChecked(true);
    lblOpen = new QLabel(QStringLiteral("kvpﾌｧｲﾙ:"), fraIni);
    place(lblOpen, 90, 315, 825, 255);
    txtIni = new QLineEdit(fraIni);
    place(txtIni, 900, 315, 6525, 270);
    cmdRefIni = new QPushButton(QStringLiteral("..."), fraIni);
    place(cmdRefIni, 7470, 270, 420, 330);
    chkList = new QCheckBox(QStringLiteral("ﾘｽﾄに登録(&L)"), fraIni);
    place(chkList, 5895, 630, 1995, 240);
    // Both buttons overlap the top edge of their panels and must stay above them to be seen and
    // clicked.
    optList[0]->raise();
    optList[1]->raise();

    // A child of the form itself, created after the group boxes and so drawn over them. It covers
    // the right part of the new-project fields, which is why it starts hidden and is hidden again
    // at each click on a radio button.
    SnPic1 = new QWidget(this);
    place(SnPic1, 5040, 120, 2910, 2655);
    SnPic1->setAutoFillBackground(true);
    QPalette blue = SnPic1->palette();
    blue.setColor(QPalette::Window, QColor(206, 224, 253));
    SnPic1->setPalette(blue);
    auto* SnPic2 = new QWidget(SnPic1);
    place(SnPic2, 120, 120, 2655, 2055);
    SnPic2->setAutoFillBackground(true);
    QPalette window = SnPic2->palette();
    window.setColor(QPalette::Window, palette().color(QPalette::Base));
    SnPic2->setPalette(window);
    // Lies beneath SnImg, which has the full size of the frame. A label without a picture is
    // transparent, so this text shows through until a thumbnail covers it.
    Snlbl2 = new QLabel(QStringLiteral("No Image"), SnPic2);
    place(Snlbl2, 360, 840, 1815, 375);
    Snlbl2->setAlignment(Qt::AlignCenter);
    Snlbl2->setStyleSheet(QStringLiteral("color: gray"));
    SnImg = new QLabel(SnPic2);
    place(SnImg, 0, 0, 2655, 2055);
    // Stretches the thumbnail to the whole frame, whatever its proportions.
    SnImg->setScaledContents(true);
    SnLbl = new QLabel(SnPic1);
    place(SnLbl, 0, 2205, 2895, 255);
    SnLbl3 = new QLabel(SnPic1);
    place(SnLbl3, 0, 2400, 2895, 255);
    SnPic1->hide();

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    place(cmdOk, 4950, 6525, 1635, 330);
    cmdOk->setDefault(true);
    xCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    place(xCancel, 6660, 6525, 1620, 330);

    // Load.
    txtDir->setText(q(G::AppPath().string()));
    LoadRecentList();
    // Items go in by code from 0 to 25, so the index in the box is the coordinate system code
    // itself; cmdOk_Click relies on this.
    for (std::int16_t c = 0; c <= 25; ++c) cmbCood->addItem(q(modProjInfo::CoordSystemText(c)));
    const std::string templCood = modFunc::ReadIniValue((G::AppPath() / "dorn.ini").string(), "Project", "CoodType");
    const double cood = vb::IsNumeric(templCood) ? vb::Val(templCood) : 0;
    // Text that is no number, or a value outside 0 to 25, selects entry 0. A fraction is cut off:
    // 9.7 selects 9, while 26 and -1 both select 0.
    cmbCood->setCurrentIndex(cood >= 0 && cood <= 25 ? static_cast<int>(cood) : 0);
    if (xListView->topLevelItemCount() == 0) {
        xDelete->setEnabled(false);
        optProj[0]->setChecked(true);
    }
    cmbDatum->addItem(QStringLiteral("旧日本測地系(Tokyo_Bessel)"));
    cmbDatum->addItem(QStringLiteral("世界測地系(JGD2000_GRS80)"));
    // The index is returned as the datum: 0 for the old Japanese system, 1 for JGD2000, which is
    // the default. Reordering the items would change the meaning of the result.
    cmbDatum->setCurrentIndex(1);

    // idClicked comes from user clicks only, not from setChecked. Code that checks a button itself
    // must also call SetCtrlEnable or SetOpenFrom.
    connect(projGroup, &QButtonGroup::idClicked, this, [this](int i) {
        SetCtrlEnable(static_cast<std::int16_t>(i));
        showPreviewPanel(false);
    });
    connect(listGroup, &QButtonGroup::idClicked, this, [this](int i) {
        // The sense is reversed here: button 0 is the list, but SetOpenFrom takes a nonzero value
        // for the list and 0 for the kvp file.
        SetOpenFrom(i == 0 ? 1 : 0);
        showPreviewPanel(false);
    });
    connect(cmdOk, &QPushButton::clicked, this, &frmNewDocument::cmdOk_Click);
    connect(xCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(xDelete, &QPushButton::clicked, this, &frmNewDocument::xDelete_Click);
    connect(cmdRef, &QPushButton::clicked, this, &frmNewDocument::cmdRef_Click);
    connect(cmdRefIni, &QPushButton::clicked, this, &frmNewDocument::cmdRefIni_Click);
    connect(xListView, &QTreeWidget::itemClicked, this, [this] { xListView_Click(); });
    // The list is enabled only while opening from it is chosen, so a double click takes the list
    // branch of cmdOk_Click.
    connect(xListView, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOk_Click(); });
    fitCaptions(*this);
}

// Rebuilds the list from the stored entries. Column 0 holds the name and column 1 the path, and
// the other methods read both back from the item text. All earlier item pointers are invalid
// afterwards.
void frmNewDocument::LoadRecentList() {
    xListView->clear();
    const auto rows = modNewDocument::LoadRecentList();
    for (const auto& r : rows) {
        auto* item = new QTreeWidgetItem({q(r.name), q(r.path)});
        item->setData(0, Qt::UserRole, q("FILE" + std::to_string(r.keyNo)));
        xListView->addTopLevelItem(item);
    }
    // The stored row counts from 1, so 2 selects the item at index 1. A value of 0 or less leaves
    // nothing selected.
    if (const int s = modNewDocument::SelectedRow(static_cast<std::int32_t>(rows.size())); s > 0)
        xListView->setCurrentItem(xListView->topLevelItem(s - 1));
    else
        xListView->setCurrentItem(nullptr);
}

void frmNewDocument::SetOpenFrom(std::int16_t index) {
    const bool list = index != 0;
    xListView->setEnabled(list);
    fraList->setEnabled(list);
    xDelete->setEnabled(list && xListView->topLevelItemCount() > 0);
    // Each control is switched as well as its panel, because Qt keeps a child that was disabled by
    // itself disabled when its parent is enabled again.
    for (QWidget* w : {static_cast<QWidget*>(fraIni), static_cast<QWidget*>(lblOpen), static_cast<QWidget*>(txtIni),
                       static_cast<QWidget*>(cmdRefIni), static_cast<QWidget*>(chkList)})
        w->setEnabled(!list);
}

// Switches between the new-project half (0) and the open half (1).
void frmNewDocument::SetCtrlEnable(std::int16_t index) {
    const bool isNew = index == 0, isOpen = index == 1;
    for (QWidget* w : {static_cast<QWidget*>(fraNew), static_cast<QWidget*>(lblName), static_cast<QWidget*>(lblDir),
                       static_cast<QWidget*>(lblCood), static_cast<QWidget*>(txtName), static_cast<QWidget*>(txtDir),
                       static_cast<QWidget*>(cmbCood), static_cast<QWidget*>(cmdRef), static_cast<QWidget*>(chkMkDir)})
        w->setEnabled(isNew);
    fraOpen->setEnabled(isOpen);
    optList[0]->setEnabled(isOpen);
    optList[1]->setEnabled(isOpen);
    if (isOpen) {
        // Enabling the open half must not enable both ways of opening, so the checked list button
        // decides which panel becomes active.
        SetOpenFrom(optList[0]->isChecked() ? 1 : 0);
    } else {
        fraList->setEnabled(false);
        xListView->setEnabled(false);
        fraIni->setEnabled(false);
        xDelete->setEnabled(false);
    }
}

// Qt can hold a current item that is not selected, so both are tested. Returns an empty string
// when no row is selected.
std::string frmNewDocument::selectedPath() const {
    const QTreeWidgetItem* item = xListView->currentItem();
    return item && item->isSelected() ? item->text(1).toStdString() : std::string();
}

// Counts from 1, with 0 for no selection: the same numbering LoadRecentList expects when it
// restores the row.
int frmNewDocument::selectedRow() const {
    const QTreeWidgetItem* item = xListView->currentItem();
    return item && item->isSelected() ? xListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + 1 : 0;
}

void frmNewDocument::showPreviewPanel(bool shown) { SnPic1->setVisible(shown); }

void frmNewDocument::ShowProjectPreview(const std::string& projectFile) {
    // Cleared first, so that a project without a thumbnail does not keep the picture of the
    // previous one.
    SnImg->clear();
    const auto p = modNewDocument::ShowProjectPreview(projectFile);
    SnLbl->setText(q(p.sizeLine));
    SnLbl3->setText(q(p.datumLine));
    if (!p.thumbnail.empty()) SnImg->setPixmap(QPixmap(q(p.thumbnail)));
}

void frmNewDocument::xListView_Click() {
    // While a new project is being entered, the panel would cover its fields.
    if (optProj[0]->isChecked()) return;
    showPreviewPanel(true);
    ShowProjectPreview(selectedPath());
}

bool frmNewDocument::eventFilter(QObject* watched, QEvent* event) {
    // Waits for the release because by then the key press has moved the selection, so selectedPath
    // gives the new row. This refreshes the panel's contents without making it visible, and the
    // event is still passed on.
    if (watched == xListView && event->type() == QEvent::KeyRelease) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            ShowProjectPreview(selectedPath());
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmNewDocument::cmdRef_Click() {
    if (auto f = ui::browseFolder(this, QStringLiteral("フォルダを選択してください"), q(G::AppPath().string())))
        txtDir->setText(*f);
}

void frmNewDocument::cmdRefIni_Click() {
    ui::FileDialogOptions o;
    o.filter = QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄ ﾌｧｲﾙ(*.kvp)|*.kvp");
    o.initialDir = q(G::AppPath().string());
    auto f = ui::showOpen(this, o);
    // Cancelling the file dialog leaves the text and the preview as they were.
    if (!f) return;
    modNewDocument::RememberProjectFolder(f->toStdString());
    txtIni->setText(*f);
    showPreviewPanel(true);
    ShowProjectPreview(f->toStdString());
}

void frmNewDocument::xDelete_Click() {
    const QTreeWidgetItem* item = xListView->currentItem();
    if (!item || !item->isSelected()) return;
    // The question is built while the item still exists; the reload below destroys it.
    const QString question = QStringLiteral("'") + item->text(0) + QStringLiteral("'を削除してもよろしいですか？");
    if (ui::MsgBox(question.toStdString(), ui::YesNo | ui::Question) != ui::ResYes) return;
    modNewDocument::DeleteRecentFile(item->text(1).toStdString());
    LoadRecentList();
    if (xListView->topLevelItemCount() == 0) xDelete->setEnabled(false);
}

// Handles new project, list entry and kvp file in turn. A refusal shows a message and returns with
// the dialog still open; success fills the result fields before accept. The coordinate system and
// datum are set only for a new project, so they have meaning only when IsNew is true.
void frmNewDocument::cmdOk_Click() {
    dorn::SetModified(false);
    if (optProj[0]->isChecked()) {
        const auto check = modNewDocument::CheckNewProject(txtDir->text().toStdString(), txtName->text().toStdString(),
                                                           chkMkDir->isChecked());
        // An empty message means the input passed. From here on the name and path given back by
        // the check are used.
        if (!check.message.empty()) {
            ui::MsgBox(check.message, check.icon, G::MainTitle);
            return;
        }
        m_Name = check.name;
        if (chkMkDir->isChecked()) {
            // A failure is not reported here, because the folder test that follows catches the
            // missing folder and tells the user.
            try {
                modFile::MakeDirs(fs::path(check.path).parent_path().string());
            } catch (const std::exception&) {
            }
        }
        std::error_code ec;
        // Both the typed folder and the one that will hold the project file must exist. With an
        // error code passed in, a path that cannot be examined counts as no folder instead of
        // throwing.
        if (!fs::is_directory(txtDir->text().toStdString(), ec) || !fs::is_directory(fs::path(check.path).parent_path(), ec)) {
            ui::MsgBox("パスが正しくありません。", ui::Exclamation, G::MainTitle);
            // The name was already set above; left in place, it would be returned if the user now
            // cancelled.
            m_Name.clear();
            return;
        }
        m_Path = check.path;
        m_Cood = static_cast<std::int16_t>(cmbCood->currentIndex());
        m_Datum = static_cast<std::int16_t>(cmbDatum->currentIndex());
        m_IsNew = true;
        modNewDocument::AddRecentFile(m_Path);
        modNewDocument::RememberProjectFolder(txtDir->text().toStdString());
        accept();
        return;
    }
    if (optList[0]->isChecked()) {
        const QTreeWidgetItem* item = xListView->currentItem();
        if (!item || !item->isSelected()) {
            ui::MsgBox("新規作成してください。", ui::Information, G::MainTitle);
            return;
        }
        m_Name = item->text(0).toStdString();
        m_Path = item->text(1).toStdString();
        m_IsNew = false;
        accept();
        return;
    }
    const std::string file = txtIni->text().toStdString();
    // A kvp file is read as a settings file and is accepted only if its [Project] section gives a
    // Name that is not empty.
    m_Name = modFunc::ReadIniValue(file, "Project", "Name");
    if (m_Name.empty()) {
        ui::MsgBox("正しいﾌﾟﾛｼﾞｪｸﾄ設定ﾌｧｲﾙではありません。", ui::Exclamation, G::MainTitle);
        return;
    }
    m_Path = file;
    if (chkList->isChecked()) modNewDocument::AddRecentFile(m_Path);
    m_IsNew = false;
    accept();
}

// Accept and reject both end here, so the selected row is stored even when the dialog is
// cancelled, with 0 for no selection.
void frmNewDocument::done(int result) {
    if (!G::IsUnnamedProject) modNewDocument::StoreSelectedRow(selectedRow());
    QDialog::done(result);
}

// Mode 0 starts on the new project; other values check the open button. Name and Path are both
// empty when the user cancels, since cmdOk_Click leaves them filled only when it accepts.
NewDocumentChoice RunNewDocumentDialog(QWidget* owner, std::int16_t mode) {
    frmNewDocument dlg(owner);
    dlg.optProj[mode == 0 ? 0 : 1]->setChecked(true);
    dlg.SetOpenFrom(mode);
    dlg.SetCtrlEnable(mode);
    // With no recent projects the form starts on the new project whatever the mode; the user can
    // still click over to open a kvp file.
    if (dlg.xListView->topLevelItemCount() == 0) {
        dlg.optProj[0]->setChecked(true);
        dlg.SetCtrlEnable(0);
    }
    dlg.m_Name.clear();
    dlg.m_Path.clear();
    dlg.exec();
    NewDocumentChoice c;
    c.IsNew = dlg.m_IsNew;
    c.Name = dlg.m_Name;
    c.Path = dlg.m_Path;
    c.Cood = dlg.m_Cood;
    c.Datum = dlg.m_Datum;
    return c;
}

}  // namespace dorn
