/*
 * Edits the sub-layer classes of one layer, each with a name, a colour, a style and a list of
 * conditions. Load reads them into classList_ and conditionList_; the first tab generates them
 * from attribute values, the second edits one at a time, and cmdApply_Click saves them and
 * recolours the map. Until then edits stay in those two tables. Controls write back through
 * StoreCurrentClass, which IsLoading silences while code fills them; AskOnTableSwitch likewise
 * silences the question about changing the data source. LayerIndex has to be set before Load.
 */
#include "app/layerprops/sublayers/frmLayerSubLayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

#include "app/startup/form_support.h"
#include "app/layerprops/sublayers/modStyleCatalog.h"
#include "app/layers/bridge/modSubLayerColor.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "app/startup/wait_view.h"
#include "common/dao/dao.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "common/ui/imagecombo.h"
#include "common/ui/messagebox.h"
#include "common/ui/numberbox.h"
#include "common/ui/tabcontrol.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "common/vb/random.h"
#include "common/vb/strings.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {
namespace {

namespace G = modGlobal;
namespace D = modSubLayerData;
namespace C = modSubLayerCandidates;
namespace S = modStyleCatalog;

// The position in this array is the stored Condition number: 0 equal, 1 less, 2 greater, 3 less or
// equal, 4 greater or equal. kAllOperators must keep the same order, because the combo's index is
// stored as the condition.
constexpr const char* kOperators[5] = {"＝", "＜", "＞", "≦", "≧"};
const QString kAllOperators = QStringLiteral("＝\t＜\t＞\t≦\t≧");
// Equality is entry 0 here and in the full list, so a stored 0 means the same under both.
const QString kEqualsOnly = QStringLiteral("＝");

using dorn::form_units::q;
using dorn::form_units::s;

QColor toQColor(std::int32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }
// An invalid colour is stored as white.
std::int32_t fromQColor(const QColor& c) { return c.isValid() ? D::RGB(c.red(), c.green(), c.blue()) : 0xFFFFFF; }

// The wait cursor over a step, back to normal on every way out.
using WaitCursor = Hourglass;

// Headers and widths of a grid's columns, and its starting row count.
void setColumns(ui::Grid& grid, std::initializer_list<std::pair<const char*, double>> columns, int rows) {
    // The length of the list fixes the column count. Columns are counted from 1, and the headings
    // go into row 0.
    grid.setMaxCols(static_cast<int>(columns.size()));
    grid.setMaxRows(rows);
    int col = 1;
    for (const auto& [header, width] : columns) {
        grid.setText(col, 0, QString::fromUtf8(header));
        grid.setColWidth(col++, width);
    }
}

// A step whose error is shown before the routine goes on with the next.
template <class F>
void step(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

// Fields of A_<code> from the third on; empty without the table.
std::vector<std::string> attributeFields(const std::string& code) {
    std::vector<std::string> out;
    // Without an open project the list is empty and no error is raised.
    if (!G::ProjDb) return out;
    for (const auto& def : G::ProjDb->TableDefs()) {
        if (def.Attributes & dao::dbSystemObject) continue;
        if (def.Name != "A_" + code) continue;
        // A condition stores its field as an index into this result, so field 0 is the table's
        // third column. Starting at another column would shift the meaning of the stored
        // conditions.
        for (std::size_t f = 2; f < def.Fields.size(); ++f) out.push_back(def.Fields[f].Name);
        break;
    }
    return out;
}

std::vector<std::string> linkCaptions(const std::string& code) {
    std::vector<std::string> out;
    const auto li = modFunc::FindLinkDefinition(code);
    // A result of 0 or less means that the layer has no link. The order of CategoryName is the
    // field numbering for conditions on external data.
    if (li <= 0) return out;
    for (const auto& c : G::LinkDefinitions[static_cast<std::size_t>(li)].CategoryName) out.push_back(c);
    return out;
}

QString joinTabs(const std::vector<std::string>& items) {
    QString out;
    for (const auto& i : items) out += q(i) + '\t';
    // Cuts the tab after the last item. With no items the string is empty and chop leaves it so.
    out.chop(1);
    return out;
}

// The conditions of one class in list order, grouped by class once per fill.
using Buckets = std::unordered_map<std::int32_t, std::vector<const D::SubLayerCondition*>>;
// The buckets hold pointers into the table passed in, so they are good only while that table is
// neither changed nor destroyed. Use them within the function that builds them. The sort is
// stable: rows with the same No keep their table order, which decides which of them FillClrData
// shows.
Buckets byClass(const D::ConditionTable& conditions) {
    Buckets out;
    for (const auto& c : conditions) out[c.Index].push_back(&c);
    for (auto& [index, list] : out)
        std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->No < b->No; });
    return out;
}

// The conditions numbered 1, 2, 3 ... up to the first gap, each No with all its rows.
template <class F>
void walkNumbered(const std::vector<const D::SubLayerCondition*>& list, F&& visit) {
    // The list must already be sorted by No. With the numbers 0, 1, 1, 2, 4 the 0 is skipped, both
    // rows 1 and the row 2 are visited, and 4 ends the walk because 3 is missing.
    std::int32_t expected = 1;
    std::size_t j = 0;
    while (j < list.size()) {
        if (list[j]->No < expected) {
            ++j;
            continue;
        }
        if (list[j]->No > expected) break;
        for (; j < list.size() && list[j]->No == expected; ++j) visit(*list[j]);
        ++expected;
    }
}

}  // namespace

// Builds both tabs, sets the starting options and connects the signals last, so no handler runs
// during construction. The map is held by reference and must outlive the dialog.
frmLayerSubLayer::frmLayerSubLayer(mapcontrol::IKelvra4& map, std::function<void()> refreshTree, QWidget* parent)
    : QDialog(parent), map_(map), refreshTree_(std::move(refreshTree)) {
    setWindowTitle(QStringLiteral("ｻﾌﾞﾚｲﾔ設定"));
    auto* outer = new QVBoxLayout(this);
    chkSubLayer = new QCheckBox(QStringLiteral("サブレイヤを表示する(&L)"), this);
    outer->addWidget(chkSubLayer);
    fraSL = new QGroupBox(this);
    outer->addWidget(fraSL, 1);
    auto* fraLayout = new QVBoxLayout(fraSL);
    tabSL = new ui::TabControl(fraSL);
    fraLayout->addWidget(tabSL);

    // Tab 0: automatic creation.
    auto* page0 = new QWidget;
    auto* g0 = new QGridLayout(page0);
    lblAtr = new QLabel(QStringLiteral("対象属性"), page0);
    cmbAtr = new QComboBox(page0);
    g0->addWidget(lblAtr, 0, 0);
    g0->addWidget(cmbAtr, 0, 1, 1, 3);
    Frame1 = new QGroupBox(page0);
    auto* f1 = new QHBoxLayout(Frame1);
    optType[0] = new QRadioButton(QStringLiteral("固有値"), Frame1);
    optType[1] = new QRadioButton(QStringLiteral("範囲分割"), Frame1);
    imRange = new ui::NumberBox(Frame1);
    imRange->setFormat(QStringLiteral("#0"));
    f1->addWidget(optType[0]);
    f1->addWidget(optType[1]);
    f1->addWidget(imRange);
    g0->addWidget(Frame1, 1, 0, 1, 4);
    lblData = new QLabel(QStringLiteral("作成するデータ"), page0);
    g0->addWidget(lblData, 2, 0, 1, 4);
    ssAtr = new ui::Grid(page0);
    setColumns(*ssAtr, {{"色", 4}, {"データ", 30}}, 0);
    // CreateClasses makes one class from each selected row, so several rows must be selectable at
    // once.
    ssAtr->setSelectMode(ui::Grid::SelectMode::MultiRow);
    ssAtr->setStaticText(ui::CellRange(-1, -1, -1, -1));
    g0->addWidget(ssAtr, 3, 0, 1, 4);
    cmdAll = new QPushButton(QStringLiteral("全選択"), page0);
    cmdNone = new QPushButton(QStringLiteral("全解除"), page0);
    cmdRegist = new QPushButton(QStringLiteral("サブレイヤを登録(&R)"), page0);
    g0->addWidget(cmdAll, 4, 0);
    g0->addWidget(cmdNone, 4, 1);
    g0->addWidget(cmdRegist, 4, 3);
    tabSL->addTab(page0, QStringLiteral("サブレイヤ自動作成"));

    // Tab 1: detailed settings.
    auto* page1 = new QWidget;
    auto* g1 = new QGridLayout(page1);
    Label7 = new QLabel(QStringLiteral("タイトル"), page1);
    txtTitle = new QLineEdit(page1);
    optTable[0] = new QRadioButton(QStringLiteral("属性データ"), page1);
    optTable[1] = new QRadioButton(QStringLiteral("外部データ"), page1);
    g1->addWidget(Label7, 0, 0);
    g1->addWidget(txtTitle, 0, 1);
    g1->addWidget(optTable[0], 0, 2);
    g1->addWidget(optTable[1], 0, 3);
    ssList = new ui::Grid(page1);
    // The single starting row is the blank one in which a new class is entered. FillCList keeps it
    // by making the grid one row longer than the class list.
    setColumns(*ssList, {{"名前", 14}, {"色", 4}, {"条件", 30}}, 1);
    ssList->setStaticText(ui::CellRange(-1, -1, -1, -1));
    g1->addWidget(ssList, 1, 0, 1, 4);
    cmdcDelRow = new QPushButton(QStringLiteral("選択した設定を削除(&N)"), page1);
    g1->addWidget(cmdcDelRow, 2, 3);
    Frame5 = new QGroupBox(QStringLiteral("設定"), page1);
    g1->addWidget(Frame5, 3, 0, 1, 4);
    auto* g5 = new QGridLayout(Frame5);
    Label9 = new QLabel(QStringLiteral("名前（必須）"), Frame5);
    txtcName = new QLineEdit(Frame5);
    g5->addWidget(Label9, 0, 0);
    g5->addWidget(txtcName, 0, 1, 1, 3);
    auto* lblColor = new QLabel(QStringLiteral("背景色"), Frame5);
    piccColor = new ColorSwatch(Frame5);
    Label8 = new QLabel(QStringLiteral("ｽﾀｲﾙ"), Frame5);
    cmbcStyle = new QComboBox(Frame5);
    cmbImg = new ui::ImageCombo(Frame5);
    g5->addWidget(lblColor, 1, 0);
    g5->addWidget(piccColor, 1, 1);
    g5->addWidget(Label8, 1, 2);
    g5->addWidget(cmbcStyle, 1, 3);
    g5->addWidget(cmbImg, 2, 3);
    lblWidth = new QLabel(QStringLiteral("太さ"), Frame5);
    imWeight = new ui::NumberBox(Frame5);
    imWeight->setFormat(QStringLiteral("####0"));
    g5->addWidget(lblWidth, 2, 0);
    g5->addWidget(imWeight, 2, 1);
    lblFillStyle = new QLabel(QStringLiteral("輪郭線ｽﾀｲﾙ"), Frame5);
    cmbFillStyle = new QComboBox(Frame5);
    lblFillStyleColor = new QLabel(QStringLiteral("輪郭線色"), Frame5);
    picFillStyleColor = new ColorSwatch(Frame5);
    g5->addWidget(lblFillStyle, 3, 0);
    g5->addWidget(cmbFillStyle, 3, 1);
    g5->addWidget(lblFillStyleColor, 3, 2);
    g5->addWidget(picFillStyleColor, 3, 3);
    chkcFillMode = new QCheckBox(QStringLiteral("輪郭線表示(&I)"), Frame5);
    chkcPgnMode = new QCheckBox(QStringLiteral("透過する(&P)"), Frame5);
    g5->addWidget(chkcFillMode, 4, 0, 1, 2);
    g5->addWidget(chkcPgnMode, 4, 2, 1, 2);
    frabmp = new QGroupBox(Frame5);
    auto* gb = new QGridLayout(frabmp);
    lblbmp = new QLabel(QStringLiteral("ｲﾒｰｼﾞ"), frabmp);
    txtbmp = new QLineEdit(frabmp);
    lblbmpA = new QLabel(QStringLiteral("ｱｸﾃｨﾌﾞｲﾒｰｼﾞ"), frabmp);
    txtbmpA = new QLineEdit(frabmp);
    for (int i = 0; i < 2; ++i) cmdPath[static_cast<std::size_t>(i)] = new QPushButton(QStringLiteral("..."), frabmp);
    gb->addWidget(lblbmp, 0, 0);
    gb->addWidget(txtbmp, 0, 1);
    gb->addWidget(cmdPath[0], 0, 2);
    gb->addWidget(lblbmpA, 1, 0);
    gb->addWidget(txtbmpA, 1, 1);
    gb->addWidget(cmdPath[1], 1, 2);
    chkBmp = new QCheckBox(QStringLiteral("拡大/縮小を有効にする"), frabmp);
    imBMPShowMin = new ui::NumberBox(frabmp);
    imBMPShowMax = new ui::NumberBox(frabmp);
    imBMPShowMin->setFormat(QStringLiteral("########0.00"));
    imBMPShowMax->setFormat(QStringLiteral("########0.00"));
    lblBmpShow_[0] = new QLabel(QStringLiteral("倍～"), frabmp);
    lblBmpShow_[1] = new QLabel(QStringLiteral("倍"), frabmp);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(chkBmp);
    scaleRow->addWidget(imBMPShowMin);
    scaleRow->addWidget(lblBmpShow_[0]);
    scaleRow->addWidget(imBMPShowMax);
    scaleRow->addWidget(lblBmpShow_[1]);
    gb->addLayout(scaleRow, 2, 0, 1, 3);
    lblFont = new QGroupBox(QStringLiteral("配置原点"), frabmp);
    auto* ga = new QGridLayout(lblFont);
    for (int i = 0; i < 9; ++i) {
        // The array index is the number stored as BMPPos, and it runs down the columns: 3 is the
        // top of the middle one.
        xOption3[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromUtf8(S::kAnchors[i]), lblFont);
        ga->addWidget(xOption3[static_cast<std::size_t>(i)], i % 3, i / 3);
    }
    gb->addWidget(lblFont, 3, 0, 1, 3);
    g5->addWidget(frabmp, 5, 0, 1, 4);
    sscFind = new ui::Grid(Frame5);
    // The last row is the blank one for the next condition, so code that reads the conditions
    // stops before maxRows().
    setColumns(*sscFind, {{"集計対象", 14}, {"条件", 6}, {"データ", 16}}, 1);
    g5->addWidget(sscFind, 6, 0, 1, 4);
    cmdcDel = new QPushButton(QStringLiteral("条件を一行削除(&D)"), Frame5);
    g5->addWidget(cmdcDel, 7, 3);
    tabSL->addTab(page1, QStringLiteral("詳細設定"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdApply = new QPushButton(QStringLiteral("適用(&A)"), this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    // The design-time state: unique values, the attribute table.
    optType[0]->setChecked(true);
    optTable[0]->setChecked(true);

    connect(chkSubLayer, &QCheckBox::clicked, this, [this] { chkSubLayer_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    for (int i = 0; i < 2; ++i) {
        // setChecked does not emit clicked, which is why chooseType and chooseTable call the
        // handlers themselves.
        connect(optType[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optType_Click(i); });
        connect(optTable[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            // A click on the option already in force emits clicked too. Without this test it could
            // empty the editor although nothing was switched.
            if (i != tableChosen_) optTable_Click(i);
        });
        connect(cmdPath[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdPath_Click(i); });
    }
    connect(imRange, &ui::NumberBox::Change, this, [this] { ListValueRanges(); });
    // activated comes from the user's pick and not from code filling the list, so
    // InitEditorControls can add the fields without running a query for each.
    connect(cmbAtr, &QComboBox::activated, this, [this] { cmbAtr_Click(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { cmdAll_Click(); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { cmdNone_Click(); });
    connect(cmdRegist, &QPushButton::clicked, this, [this] { cmdRegist_Click(); });
    connect(cmdcDel, &QPushButton::clicked, this, [this] { cmdcDel_Click(); });
    connect(cmdcDelRow, &QPushButton::clicked, this, [this] { cmdcDelRow_Click(); });
    // Unlike clicked, this signal and the change signals connected below also fire when code sets
    // the control. Any routine that fills these controls has to raise IsLoading first, or
    // half-filled values would be stored as the current class.
    connect(cmbcStyle, &QComboBox::currentIndexChanged, this, [this] { cmbcStyle_Click(); });
    connect(cmbImg, &QComboBox::currentIndexChanged, this, [this] { StoreCurrentClass(); });
    connect(cmbFillStyle, &QComboBox::currentIndexChanged, this, [this] { StoreCurrentClass(); });
    connect(chkcFillMode, &QCheckBox::stateChanged, this, [this] { StoreCurrentClass(); });
    connect(chkcPgnMode, &QCheckBox::stateChanged, this, [this] { StoreCurrentClass(); });
    connect(chkBmp, &QCheckBox::stateChanged, this, [this] { chkBmp_Click(); });
    for (auto* box : {imBMPShowMin, imBMPShowMax, imWeight})
        connect(box, &ui::NumberBox::Change, this, [this] { StoreCurrentClass(); });
    for (auto* text : {txtcName, txtbmp, txtbmpA, txtTitle})
        connect(text, &QLineEdit::textChanged, this, [this] { StoreCurrentClass(); });
    for (auto* o : xOption3)
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            // Choosing an anchor toggles two buttons, the new one on and the old one off. Storing
            // on the first alone saves the class once.
            if (on) StoreCurrentClass();
        });
    connect(piccColor, &ColorSwatch::Click, this, [this] { swatch_Click(piccColor); });
    connect(picFillStyleColor, &ColorSwatch::Click, this, [this] { swatch_Click(picFillStyleColor); });
    connect(ssList, &ui::Grid::LeaveRow, this, [this](int row, int newRow, bool*) { ssList_LeaveRow(row, newRow); });
    connect(sscFind, &ui::Grid::ComboSelChange, this, [this](int col, int row) { sscFind_ComboSelChange(col, row); });
    connect(sscFind, &ui::Grid::Change, this, [this](int col, int row) { sscFind_Change(col, row); });
    connect(sscFind, &ui::Grid::LeaveCell, this,
            [this](int, int, int, int newRow, bool*) { sscFind_LeaveCell(newRow); });
}

frmLayerSubLayer::~frmLayerSubLayer() = default;

// The reference points into the global layer array, and LayerIndex is not checked here, so it must
// name an existing layer before this or kind() is called.
const std::string& frmLayerSubLayer::code() const { return G::Layers[static_cast<std::size_t>(LayerIndex)].Code; }
std::int16_t frmLayerSubLayer::kind() const { return G::Layers[static_cast<std::size_t>(LayerIndex)].Type; }

void frmLayerSubLayer::chooseType(int index) {
    auto* o = optType[static_cast<std::size_t>(index)];
    // Choosing the type already in force does nothing, so the candidates are not listed again.
    if (o->isChecked()) return;
    o->setChecked(true);
    optType_Click(index);
}

void frmLayerSubLayer::chooseTable(int index) {
    auto* o = optTable[static_cast<std::size_t>(index)];
    if (!o->isChecked()) {
        o->setChecked(true);
        optTable_Click(index);
    }
    // The callers clear AskOnTableSwitch first, so that optTable_Click just records the choice and
    // neither asks nor empties the tables. A new caller has to do the same.
    tableChosen_ = index;
}

// ---------------------------------------------------------------------------------
// Opening and set-up

void frmLayerSubLayer::Load() {
    try {
        D::LoadSubLayerData(*G::ProjDb, code(), classList_, conditionList_);
        // Stored classes with gaps in their numbers are renumbered, so that a class's
        // number is its row here and its sub-layer on the map.
        D::NumberByPosition(classList_, conditionList_);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    // The order matters: this fills cmbAtr, and InitStyleLists then shows the first class, for
    // which IsOrderableField looks field names up in cmbAtr. After a failed read the form is still
    // set up, with whatever the two tables hold.
    InitEditorControls();
    InitStyleLists(true);
    chkSubLayer->setChecked(G::Layers[static_cast<std::size_t>(LayerIndex)].IsSubLayer);
    // setChecked emits no clicked signal, so the handler is called by hand to enable or disable
    // the controls.
    chkSubLayer_Click();
}

void frmLayerSubLayer::ShowClass(std::int32_t index) {
    tabSL->setCurrentTab(1);
    // For this number the detail tab is opened and the selected row stays as it was.
    if (index == D::kOtherClass) return;
    // Load has numbered the classes by position, so the class number serves as the row number.
    ssList->setActiveCell(1, index);
    FillClrData(index);
}

void frmLayerSubLayer::InitEditorControls() {
    // Each part below runs in its own step, so a failure such as an unreadable table is reported
    // and the rest is still set. The two flags are reset outside the steps and come back even when
    // one fails.
    IsLoading = true;
    AskOnTableSwitch = false;
    step([&] { cmbAtr->clear(); });
    step([&] {
        // The items keep the order of attributeFields, so the combo's index is the field number
        // that CreateClasses stores.
        for (const auto& f : attributeFields(code())) cmbAtr->addItem(q(f));
    });
    step([&] {
        chooseType(0);
        imRange->setEnabled(false);
    });
    step([&] { chooseTable(0); });
    step([&] { tabSL->setCurrentTab(0); });
    AskOnTableSwitch = true;
    IsLoading = false;
}

void frmLayerSubLayer::InitStyleLists(bool readHeading) {
    IsLoading = true;
    try {
        cmbcStyle->clear();
        const auto k = kind();
        const bool point = k == mapcontrol::LTypePoint, line = k == mapcontrol::LTypeLine;
        const bool area = k == mapcontrol::LTypePolygon || k == mapcontrol::LTypeCircle;
        if (point || line || area) {
            // Line layers choose their style from the picture combo, the other kinds from the text
            // combo, so one of the two is hidden.
            cmbcStyle->setVisible(!line);
            if (!line) {
                for (const auto& t : S::Texts(point ? S::Catalog::PointSymbol : S::Catalog::FillPattern))
                    cmbcStyle->addItem(q(t));
                cmbcStyle->setCurrentIndex(0);
            }
            cmbImg->setVisible(line);
            if (line) {
                cmbImg->clear();
                // One item per line type: the array's last element holds none.
                const auto pictures = S::LineTypePictures(map_, G::LineTypeCodes);
                // Written as k + 1 because size() - 1 would wrap round to a huge number on an
                // empty vector. This k hides the layer kind of the same name.
                for (std::size_t k = 0; k + 1 < pictures.size(); ++k) cmbImg->addPicture(pictures[k], pictures[k]);
                cmbImg->setSelectedItem(1);
            }
            chkcPgnMode->setVisible(area);
            chkcFillMode->setVisible(area);
            for (QWidget* w : std::initializer_list<QWidget*>{lblFillStyle, cmbFillStyle, lblFillStyleColor,
                                                              picFillStyleColor})
                w->setVisible(area);
            if (area) {
                cmbFillStyle->clear();
                for (const auto& t : S::Texts(S::Catalog::OutlineStyle)) cmbFillStyle->addItem(q(t));
                // The layer's own outline style is the starting value. It stays in the combo until
                // a stored class is shown, because the blank row does not reset it.
                cmbFillStyle->setCurrentIndex(G::Layers[static_cast<std::size_t>(LayerIndex)].PgnStyle);
            }
            lblWidth->setVisible(line);
            imWeight->setVisible(line);
            frabmp->setVisible(point);
        }
        // Load asks for the stored heading. After CreateClasses it must not be read, or the old
        // title and table would replace those just set in the form.
        if (readHeading) {
            AskOnTableSwitch = false;
            if (const auto heading = D::ReadHeading(*G::ProjDb, code())) {
                txtTitle->setText(q(heading->Title));
                if (heading->Type == 0 || heading->Type == 1) chooseTable(heading->Type);
            }
            AskOnTableSwitch = true;
        }
        // The table option has to be settled by now, because it decides where the field names in
        // the condition texts come from.
        FillCList();
        ssList->setActiveCell(1, 1);
        FillClrData(1);
        // One row means the blank row alone, so there is nothing to delete.
        cmdcDelRow->setEnabled(ssList->maxRows() != 1);
        cmdcDel->setEnabled(sscFind->maxRows() != 1);
    } catch (const std::exception& e) {
        // The error may have struck while the flag was down. Left that way, a later click on a
        // table option would switch tables without a question.
        AskOnTableSwitch = true;
        modFunc::ShowErrorMessage(e);
    }
    IsLoading = false;
}

void frmLayerSubLayer::CreateClasses(std::int16_t kindOfList) {
    // The title and the table stay in the form until the apply writes them.
    step([&] { txtTitle->setText(cmbAtr->currentText()); });
    step([&] {
        // Without this, choosing the attribute table could ask about clearing the data in the
        // middle of replacing it.
        AskOnTableSwitch = false;
        chooseTable(0);
        AskOnTableSwitch = true;
    });
    classList_.reset();
    conditionList_.reset();
    const auto& layer = G::Layers[static_cast<std::size_t>(LayerIndex)];
    const auto field = static_cast<std::int16_t>(cmbAtr->currentIndex());
    // Counts the selected rows only, so the class numbers have no gaps: with rows 2 and 5 selected
    // the classes are 1 and 2.
    std::int32_t n = 1;
    for (int row = 1; row <= ssAtr->maxRows(); ++row) {
        if (!ssAtr->isRowSelected(row)) continue;
        D::SubLayerClass k;
        k.Index = n;
        k.Name = s(ssAtr->text(2, row));
        k.Color = fromQColor(ssAtr->backColor(1, row));
        // The stored columns, which memory holds negated.
        k.PgnMode = !layer.PgnMode;
        k.FillMode = !layer.FillMode;
        k.BMPPos = S::kCentreAnchor;
        k.Weight = 1;
        classList_.append(k);
        const std::string text = s(ssAtr->text(2, row));
        if (kindOfList == 0) {
            // The values are class, No, data, operator and field. Operator 0 is equality.
            conditionList_.append({n, 1, text, 0, field});
        } else {
            // Both bounds, so that a range keeps its values when the rows above or below
            // it are not registered.
            conditionList_.append({n, 1, C::RangeLower(text), 4, field});
            // A border value belongs to the range above it: with 0 to 10 and 10 to 20, the value
            // 10 fails the first range's "less than" (1) and passes the second's "greater or
            // equal" (4). The last row of the grid has no range above it, so its upper bound is
            // "less or equal" (3) and 20 is kept. The test looks at the last row listed, not the
            // last one selected.
            conditionList_.append({n, 2, C::RangeUpper(text), row == ssAtr->maxRows() ? std::int16_t(3) : std::int16_t(1),
                                   field});
        }
        ++n;
    }
}

// ---------------------------------------------------------------------------------
// Class list and editing

std::vector<std::string> frmLayerSubLayer::conditionFields() const {
    // A condition's field number is an index into this list, so the same number names different
    // columns under the two options.
    return optTable[0]->isChecked() ? attributeFields(code()) : linkCaptions(code());
}

void frmLayerSubLayer::FillCList() {
    // The flag does not nest: it is false when this routine returns, even if the caller had raised
    // it. A caller that goes on to fill controls has to raise it again, as FillClrData does for
    // itself.
    IsLoading = true;
    std::vector<std::string> fields;
    try {
        fields = conditionFields();
    } catch (const std::exception&) {
        // External data without readable captions can still be listed. The conditions then show
        // their operator and value without a field name.
        fields.clear();
    }
    // With no attribute field the grid stays as it was. Redrawing has not been switched off yet,
    // so the flag is all that needs resetting.
    if (optTable[0]->isChecked() && fields.empty()) {
        IsLoading = false;
        return;
    }
    ssList->setRedraw(false);
    try {
        const auto buckets = byClass(conditionList_);
        const int n = classList_.UBound();
        // One row more than there are classes, for the blank row at the end.
        ssList->setMaxRows(n + 1);
        for (int i = 1; i <= n; ++i) {
            const auto& k = classList_[static_cast<std::size_t>(i)];
            ssList->setText(1, i, q(k.Name));
            ssList->setBackColor(ui::CellRange(2, i), toQColor(k.Color));
            std::string text;
            if (const auto it = buckets.find(k.Index); it != buckets.end())
                walkNumbered(it->second, [&](const D::SubLayerCondition& c) {
                    // A field or operator number out of range is left out of the text instead of
                    // being read past the end of its list.
                    if (c.Field >= 0 && c.Field < static_cast<int>(fields.size()))
                        text += fields[static_cast<std::size_t>(c.Field)];
                    if (c.Condition >= 0 && c.Condition <= 4) text += kOperators[c.Condition];
                    // For a field A with the conditions (4, 10) and (1, 20) the cell reads "A≧10
                    // A＜20 ", with a space after each part.
                    text += c.Data + " ";
                });
            ssList->setText(3, i, q(text));
        }
        // This row may have held a class before a deletion, so its texts and colour are cleared
        // explicitly.
        ssList->setText(1, n + 1, QString());
        ssList->setText(3, n + 1, QString());
        ssList->setBackColor(ui::CellRange(2, n + 1), QColor());
    } catch (const std::exception&) {
    }
    IsLoading = false;
    ssList->setRedraw(true);
}

// Reports whether the form holds a complete class, and puts the focus on the first gap without a
// message. A class needs a name, and each condition a field, an operator and a value. A class
// without conditions passes.
bool frmLayerSubLayer::ValidateClassInput() {
    if (vb::Trim(s(txtcName->text())).empty()) {
        txtcName->setFocus();
        return false;
    }
    // The last row is the blank one and is not checked.
    for (int r = 1; r < sscFind->maxRows(); ++r) {
        // Holds the number of the first incomplete column, 0 for none, and so doubles as the
        // column to jump to. A combo index below 0 means that nothing has been chosen.
        int failing = 0;
        if (sscFind->comboIndex(1, r) < 0)
            failing = 1;
        else if (sscFind->comboIndex(2, r) < 0)
            failing = 2;
        else if (vb::Trim(s(sscFind->text(3, r))).empty())
            failing = 3;
        if (failing) {
            sscFind->setFocus();
            sscFind->setActiveCell(failing, r);
            return false;
        }
    }
    return true;
}

void frmLayerSubLayer::StoreCurrentClass() {
    // Control changes made by the fill routines end here. Otherwise they would write the class
    // back while only part of it is on screen.
    if (IsLoading) return;
    try {
        // This runs at each edit, so an unfinished entry is common. It is not stored, and the
        // table keeps the last complete state of the class.
        if (!ValidateClassInput()) return;
        const int row = ssList->activeRow();
        std::int32_t i = 0;
        for (std::int32_t j = 1; j <= classList_.UBound(); ++j)
            if (classList_[static_cast<std::size_t>(j)].Index == row) {
                i = j;
                break;
            }
        // No class has this number when the blank row is active, so a new one is appended. With
        // three classes and row 4 active it becomes class 4, and number and row agree again.
        if (i == 0) i = classList_.append(D::SubLayerClass{});
        auto& k = classList_[static_cast<std::size_t>(i)];
        k.Name = s(txtcName->text());
        k.Index = i;
        k.Color = piccColor->color();
        k.PgnColor = picFillStyleColor->color();
        k.PgnStyle = static_cast<std::int16_t>(cmbFillStyle->currentIndex());
        const auto layerKind = kind();
        if (layerKind == mapcontrol::LTypePoint) {
            k.Style = S::CodeAt(S::Catalog::PointSymbol, cmbcStyle->currentIndex());
            // The image settings are taken over for style 99 alone. Under another symbol the class
            // keeps the ones it had.
            if (k.Style == 99) {
                k.BMPPath = s(txtbmp->text());
                k.BMPAPath = s(txtbmpA->text());
                k.BMPUseScale = chkBmp->isChecked();
                // An empty scale box is stored as 0 and raises no error.
                k.BMPMaxScale = imBMPShowMax->value().value_or(0);
                k.BMPMinScale = imBMPShowMin->value().value_or(0);
                for (int a = 0; a < 9; ++a)
                    if (xOption3[static_cast<std::size_t>(a)]->isChecked()) {
                        k.BMPPos = static_cast<std::int16_t>(a);
                        break;
                    }
            }
        } else if (layerKind == mapcontrol::LTypeLine) {
            // LineTypeStyle turns the picture's item number into the stored style, and FillClrData
            // goes back with LineTypeItem. The two have to stay matched.
            k.Style = S::LineTypeStyle(cmbImg->selectedItem());
            k.Weight = static_cast<std::int16_t>(vb::CInt(imWeight->value().value_or(0)));
        } else {
            // For area layers the combo position itself is the style, with no catalogue code in
            // between. FillClrData sets the combo from it directly.
            k.Style = static_cast<std::int16_t>(cmbcStyle->currentIndex());
        }
        k.PgnMode = chkcPgnMode->isChecked();
        k.FillMode = chkcFillMode->isChecked();

        // The other classes' conditions are copied and this class's are read anew from the grid.
        // Their No is the grid row, so they run 1, 2, 3 without a gap, as walkNumbered needs, even
        // after a row was deleted.
        D::ConditionTable rebuilt;
        for (const auto& c : conditionList_)
            if (c.Index != row) rebuilt.append(c);
        for (int r = 1; r < sscFind->maxRows(); ++r)
            rebuilt.append({row, r, s(sscFind->text(3, r)), static_cast<std::int16_t>(sscFind->comboIndex(2, r)),
                            static_cast<std::int16_t>(sscFind->comboIndex(1, r))});
        conditionList_ = std::move(rebuilt);

        FillCList();
        ssList->setActiveCell(1, row);
        // After a new class has been appended its row is no longer the last, so it can be deleted
        // from now on.
        cmdcDelRow->setEnabled(ssList->maxRows() != row);
        cmdcDel->setEnabled(sscFind->maxRows() != 1);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmLayerSubLayer::FillClrData(std::int32_t index) {
    IsLoading = true;
    sscFind->setRedraw(false);
    try {
        // Going through zero rows drops the previous class's conditions, so that row 1 starts
        // blank too.
        sscFind->setMaxRows(0);
        sscFind->setMaxRows(1);
        FillConditionFieldList(*sscFind, 1, 1);
        const D::SubLayerClass* found = nullptr;
        for (const auto& k : classList_)
            if (k.Index == index) {
                found = &k;
                break;
            }
        // No class has this number, which is the case for the blank row: the form gets starting
        // values for a new class. The conditions were cleared above.
        if (!found) {
            txtcName->clear();
            piccColor->setColor(0xFFFFFF);
            try {
                // Which of these controls hold items depends on the layer kind; cmbImg, for one,
                // is filled for line layers alone. A preset that fails is therefore passed over
                // without a message.
                if (cmbcStyle->count() > 0) cmbcStyle->setCurrentIndex(0);
                cmbImg->setSelectedItem(1);
                chkcPgnMode->setChecked(false);
                chkcFillMode->setChecked(false);
                xOption3[S::kCentreAnchor]->setChecked(true);
            } catch (const std::exception&) {
            }
        } else {
            const auto& k = *found;
            txtcName->setText(q(k.Name));
            piccColor->setColor(k.Color);
            const auto layerKind = kind();
            if (layerKind == mapcontrol::LTypePoint) {
                // PositionOf is the way back from the code that StoreCurrentClass gets through
                // CodeAt.
                cmbcStyle->setCurrentIndex(S::PositionOf(S::Catalog::PointSymbol, k.Style));
                txtbmp->setText(q(k.BMPPath));
                txtbmpA->setText(q(k.BMPAPath));
                chkBmp->setChecked(k.BMPUseScale);
                imBMPShowMin->setValue(k.BMPMinScale);
                imBMPShowMax->setValue(k.BMPMaxScale);
                // A position outside 0-8 leaves the anchor buttons as they are.
                if (k.BMPPos >= 0 && k.BMPPos < 9) xOption3[static_cast<std::size_t>(k.BMPPos)]->setChecked(true);
            } else if (layerKind == mapcontrol::LTypeLine) {
                cmbImg->setSelectedItem(S::LineTypeItem(k.Style));
                imWeight->setValue(k.Weight);
            } else {
                picFillStyleColor->setColor(k.PgnColor);
                cmbcStyle->setCurrentIndex(k.Style);
                cmbFillStyle->setCurrentIndex(k.PgnStyle);
            }
            chkcPgnMode->setChecked(k.PgnMode);
            chkcFillMode->setChecked(k.FillMode);

            const auto buckets = byClass(conditionList_);
            const auto it = buckets.find(k.Index);
            const bool fromAttributes = optTable[0]->isChecked();
            int r = 1;
            if (it != buckets.end()) {
                // One condition is held back until the next number or the end is reached, so that
                // a later row of the same No can replace it. Rows A and B with No 1 and C with No
                // 2 give two grid rows, B and C.
                const D::SubLayerCondition* shown = nullptr;
                auto flush = [&] {
                    if (!shown) return;
                    sscFind->setComboIndex(1, r, shown->Field);
                    // The operator list has to be set before the operator is selected, because an
                    // index such as 3 does not exist in the list that holds equality alone.
                    sscFind->setComboList(ui::CellRange(2, r),
                                          IsOrderableField(fromAttributes, shown->Field) ? kAllOperators : kEqualsOnly);
                    sscFind->setComboIndex(2, r, shown->Condition);
                    sscFind->setText(3, r, q(shown->Data));
                    ++r;
                    // Adds the next blank row with its field list. After n conditions the grid has
                    // n + 1 rows.
                    sscFind->setMaxRows(r);
                    FillConditionFieldList(*sscFind, r, 1);
                    shown = nullptr;
                };
                // A later condition of the same number is shown over an earlier one.
                walkNumbered(it->second, [&](const D::SubLayerCondition& c) {
                    if (shown && shown->No != c.No) flush();
                    shown = &c;
                });
                // The last condition is still held back here and would be missing without this
                // call.
                flush();
            }
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    // Reached after an error as well, so the grid does not stay frozen nor the form deaf to edits.
    sscFind->setRedraw(true);
    IsLoading = false;
}

void frmLayerSubLayer::FillConditionFieldList(ui::Grid& grid, int row, int col) {
    try {
        const bool fromAttributes = optTable[0]->isChecked();
        QString list = joinTabs(fromAttributes ? attributeFields(code()) : linkCaptions(code()));
        // With no field to offer, the cells keep the lists they had.
        if (list.isEmpty()) return;
        // A caption containing the three characters "," is split there into separate entries, so
        // A","B appears as A and B.
        if (!fromAttributes) list.replace(QStringLiteral("\",\""), QStringLiteral("\t"));
        grid.setComboList(ui::CellRange(col, row), list);
        // Until a field is chosen, equality is the one operator on offer. Choosing a field that
        // can be ordered brings the full list.
        grid.setComboList(ui::CellRange(2, row), kEqualsOnly);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

bool frmLayerSubLayer::IsOrderableField(bool fromAttributes, int fieldNo) {
    try {
        if (fromAttributes) {
            // The number is turned into a field name through cmbAtr, whose items are in the same
            // order as the condition fields. The throw is caught at the end of this function, so a
            // bad number gives a message and the answer false.
            if (fieldNo < 0 || fieldNo >= cmbAtr->count())
                throw dao::Error(dao::err::ItemNotFound, "このコレクションには項目がありません。");
            return orderable_.ForAttributes(*G::ProjDb, code(), s(cmbAtr->itemText(fieldNo)));
        }
        const auto li = modFunc::FindLinkDefinition(code());
        if (li <= 0) throw dao::Error(dao::err::TableNotFound, "リンクされた外部データがありません。");
        return orderable_.ForLink(*G::ProjDb, G::LinkDefinitions[static_cast<std::size_t>(li)].Table, fieldNo);
    } catch (const std::exception& e) {
        // When the field cannot be examined the answer is no, and the grid then offers equality
        // alone.
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

// ---------------------------------------------------------------------------------
// Events of the class frame

void frmLayerSubLayer::cmbcStyle_Click() {
    // The image controls belong to entry 7 of the point symbols. This goes by list position while
    // StoreCurrentClass goes by the style code, so a new order in the catalogue would affect this
    // number.
    const bool bitmap = cmbcStyle->currentIndex() == 7 && kind() == mapcontrol::LTypePoint;
    for (QWidget* w : std::initializer_list<QWidget*>{lblbmp, lblbmpA, txtbmp, txtbmpA, cmdPath[0], cmdPath[1], chkBmp,
                                                      imBMPShowMin, imBMPShowMax, lblBmpShow_[0], lblBmpShow_[1],
                                                      lblFont})
        w->setEnabled(bitmap);
    for (auto* o : xOption3) o->setEnabled(bitmap);
    // The scale controls were switched with the others just above. Now they are narrowed to the
    // case where the scale box is ticked as well.
    const bool scaled = bitmap && chkBmp->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblBmpShow_[0], lblBmpShow_[1], imBMPShowMin, imBMPShowMax})
        w->setEnabled(scaled);
    // Ignored during loading, while the enabling above is not, so a class shown by FillClrData
    // also gets the right controls.
    StoreCurrentClass();
}

void frmLayerSubLayer::chkBmp_Click() {
    const bool on = chkBmp->isChecked();
    // Two zeros would be no usable scale range, so ticking the box starts it at 1 to 1. An empty
    // box does not compare equal to 0.0 and is left empty.
    if (on && imBMPShowMin->value() == 0.0 && imBMPShowMax->value() == 0.0) {
        imBMPShowMin->setValue(1);
        imBMPShowMax->setValue(1);
    }
    StoreCurrentClass();
    for (QWidget* w : std::initializer_list<QWidget*>{lblBmpShow_[0], lblBmpShow_[1], imBMPShowMin, imBMPShowMax})
        w->setEnabled(on);
}

void frmLayerSubLayer::cmdPath_Click(int index) {
    try {
        const auto name = ChooseBitmapIntoFolder(this);
        if (!name) return;
        (index == 0 ? txtbmp : txtbmpA)->setText(q(*name));
        StoreCurrentClass();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmLayerSubLayer::swatch_Click(ColorSwatch* swatch) {
    if (const auto c = ui::chooseColor(this, toQColor(swatch->color()))) swatch->setColor(fromQColor(*c));
    // The swatch has no signal for a changed colour, so the class is stored by hand. After a
    // cancelled dialog this stores the same colour again.
    StoreCurrentClass();
}

void frmLayerSubLayer::ssList_LeaveRow(int, int newRow) {
    // There is no class to show for the heading row or for a target outside the grid. The row
    // being left needs no saving, because edits are stored as they happen.
    if (newRow < 1) return;
    FillClrData(newRow);
    cmdcDelRow->setEnabled(newRow != ssList->maxRows());
    cmdcDel->setEnabled(sscFind->maxRows() != 1);
}

void frmLayerSubLayer::sscFind_ComboSelChange(int col, int row) {
    // Only a new field changes which operators make sense. The other columns leave the list alone.
    if (col != 1) return;
    const int position = sscFind->comboIndex(1, row);
    sscFind->setComboList(ui::CellRange(2, row),
                          IsOrderableField(optTable[0]->isChecked(), position) ? kAllOperators : kEqualsOnly);
}

void frmLayerSubLayer::sscFind_Change(int, int row) {
    // An edit in the blank last row makes it a condition, so another blank row follows: a change
    // in row 3 of 3 adds row 4 with its own field list. The condition is stored once its three
    // cells are filled, since ValidateClassInput holds it back until then.
    if (row == sscFind->maxRows()) {
        sscFind->appendRows(1);
        cmdcDel->setEnabled(true);
        FillConditionFieldList(*sscFind, row + 1, 1);
    }
    StoreCurrentClass();
}

void frmLayerSubLayer::sscFind_LeaveCell(int newRow) {
    if (newRow > 0) cmdcDel->setEnabled(newRow != sscFind->maxRows());
}

void frmLayerSubLayer::cmdcDel_Click() {
    const int row = sscFind->activeRow();
    if (row < 1 || row >= sscFind->maxRows()) return;  // the blank row holds no condition
    sscFind->deleteRows(row, 1);
    // The row count is cut separately, so that the grid again ends with its one blank row.
    // StoreCurrentClass then numbers the remaining conditions anew.
    sscFind->setMaxRows(sscFind->maxRows() - 1);
    StoreCurrentClass();
    cmdcDel->setEnabled(sscFind->activeRow() != sscFind->maxRows());
}

void frmLayerSubLayer::cmdcDelRow_Click() {
    if (ui::MsgBox("削除します。\nよろしいですか？", ui::OkCancel | ui::Information, G::MainTitle) != ui::ResOk) return;
    try {
        const int d = ssList->activeRow();
        // Class d is left out and the higher numbers move down by one in both tables, so that
        // conditions stay with their class. Deleting 2 of 4 turns 3 into 2 and 4 into 3. Both new
        // tables are complete before either replaces the old one.
        D::ClassTable classes;
        for (const auto& k : classList_) {
            if (k.Index == d) continue;
            auto kept = k;
            if (kept.Index > d) --kept.Index;
            classes.append(std::move(kept));
        }
        D::ConditionTable conditions;
        for (const auto& c : conditionList_) {
            if (c.Index == d) continue;
            auto kept = c;
            if (kept.Index > d) --kept.Index;
            conditions.append(std::move(kept));
        }
        classList_ = std::move(classes);
        conditionList_ = std::move(conditions);
        ssList->setMaxRows(0);
        FillCList();
        // Number d now belongs to the class that followed the deleted one. If the last class was
        // deleted, d is the blank row and the form shows the starting values.
        FillClrData(d);
        ssList->setActiveCell(1, d);
        if (ssList->activeRow() == ssList->maxRows()) {
            ssList->setFocus();
            // The blank row cannot be deleted.
            cmdcDelRow->setEnabled(false);
        } else {
            cmdcDelRow->setEnabled(true);
        }
        cmdcDel->setEnabled(sscFind->maxRows() != 1);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

// ---------------------------------------------------------------------------------
// Candidates

void frmLayerSubLayer::cmbAtr_Click() {
    try {
        const bool numeric = C::AllowsRanges(*G::ProjDb, code(), s(cmbAtr->currentText()));
        optType[1]->setEnabled(numeric);
        // Disabled before the value is set at the end of this routine: that change calls
        // ListValueRanges, which returns at once for a disabled box. Otherwise ranges would
        // replace the unique values just listed.
        imRange->setEnabled(false);
        chooseType(0);
        // chooseType lists nothing if unique values were already chosen, so the new attribute's
        // values are fetched here.
        ListUniqueValues();
        imRange->setValue(5);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmLayerSubLayer::optType_Click(int index) {
    // This has to come first, because ListValueRanges does nothing while the box is disabled.
    imRange->setEnabled(index == 1);
    if (index == 1)
        ListValueRanges();
    else
        ListUniqueValues();
}

void frmLayerSubLayer::ListUniqueValues() {
    WaitCursor wait;
    // Emptied before the query, so an error leaves no candidates of the previous attribute behind.
    ssAtr->setMaxRows(0);
    try {
        const auto rows = C::ListUniqueValues(*G::ProjDb, code(), s(cmbAtr->currentText()), &vb::Rnd);
        ssAtr->setRedraw(false);
        ssAtr->setMaxRows(static_cast<int>(rows.size()));
        for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
            // The result counts from 0, the grid's rows from 1.
            const auto& c = rows[static_cast<std::size_t>(i - 1)];
            ssAtr->setBackColor(ui::CellRange(1, i), toQColor(c.color));
            ssAtr->setText(2, i, q(c.text));
        }
        ssAtr->setRedraw(true);
        // Every value starts out selected, so registering at once takes them all.
        ssAtr->selectAllRows(true);
        cmdRegist->setEnabled(ssAtr->selectedRowCount() > 0);
    } catch (const std::exception& e) {
        ssAtr->setRedraw(true);
        // Ends the hourglass before the message box opens, so that the user does not have to
        // answer it under a wait cursor.
        wait.restore();
        modFunc::ShowErrorMessage(e);
    }
}

void frmLayerSubLayer::ListValueRanges() {
    // The box's Change signal also arrives when code sets it under the unique-value option. Being
    // disabled marks that case.
    if (!imRange->isEnabled()) return;
    WaitCursor wait;
    ssAtr->setMaxRows(0);
    try {
        const auto extremes = C::ValueExtremes(*G::ProjDb, code(), s(cmbAtr->currentText()));
        if (!extremes) return;
        // Drawn once per listing and passed on for all ranges, so that their colours come from the
        // same family.
        const int family = C::RandomFamily(&vb::Rnd);
        const auto k = imRange->value();
        // An empty box is tested first, since reading it would be undefined. The error is shown by
        // the handler below, with the list already emptied.
        if (!k || vb::CInt(*k) < 1) throw vb::Error(5, "範囲の数には 1 以上を指定してください。");
        const auto rows = C::ValueRanges(extremes->first, extremes->second, vb::CInt(*k), family);
        ssAtr->setMaxRows(static_cast<int>(rows.size()));
        for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
            const auto& c = rows[static_cast<std::size_t>(i - 1)];
            ssAtr->setBackColor(ui::CellRange(1, i), toQColor(c.color));
            ssAtr->setText(2, i, q(c.text));
            ssAtr->setRowSelected(i, true);
        }
        cmdRegist->setEnabled(ssAtr->selectedRowCount() > 0);
    } catch (const std::exception& e) {
        wait.restore();
        modFunc::ShowErrorMessage(e);
    }
}

void frmLayerSubLayer::cmdAll_Click() {
    ssAtr->selectAllRows(true);
    cmdRegist->setEnabled(true);
}

void frmLayerSubLayer::cmdNone_Click() {
    ssAtr->selectAllRows(false);
    // Registering with nothing selected would empty both tables and create no class, so the button
    // goes off with the last selection.
    cmdRegist->setEnabled(false);
}

void frmLayerSubLayer::cmdRegist_Click() {
    if (ssAtr->selectedRowCount() > 50 &&
        ui::MsgBox("50以上の条件が存在します。\n続行しますか？", ui::OkCancel, G::MainTitle) != ui::ResOk)
        return;
    // Both questions come before CreateClasses, which discards the present tables at once.
    // Cancelling either leaves everything as it was.
    if (classList_.UBound() >= 1 && ui::MsgBox("作成済みのデータがあります。\n上書きしますか？",
                                               ui::OkCancel | ui::Exclamation, G::MainTitle) != ui::ResOk)
        return;
    CreateClasses(optType[0]->isChecked() ? 0 : 1);
    // Refills the list and the form from the new tables but keeps the heading in the form. The
    // database is untouched until the apply.
    InitStyleLists(false);
    ui::MsgBox("作成しました。", ui::Information, G::MainTitle);
}

// ---------------------------------------------------------------------------------
// The table option

void frmLayerSubLayer::optTable_Click(int index) {
    // The choice comes from code that looks after the tables itself, so it is only recorded.
    if (!AskOnTableSwitch) {
        tableChosen_ = index;
        return;
    }
    // The clicked button is already checked by now, so this is the one record of the option to go
    // back to.
    const int before = tableChosen_;
    try {
        const auto heading = D::ReadHeading(*G::ProjDb, code());
        bool reset = false;
        if (heading && heading->Type == index) {
            // The stored heading already has this type, so the editor is emptied without a
            // question. The saved rows remain in the database until an apply overwrites them.
            reset = true;
        } else if (!heading && classList_.UBound() == 0) {
            // Nothing is stored and no class has been entered, so there is nothing to lose. The
            // blank condition row just needs the new table's field names.
            tableChosen_ = index;
            FillConditionFieldList(*sscFind, 1, 1);
            return;
        } else {
            reset = ui::MsgBox("この操作を行うと設定条件データが消去されます。\n続行しますか？",
                               ui::OkCancel | ui::Information, G::MainTitle) == ui::ResOk;
        }
        if (reset) {
            tableChosen_ = index;
            ResetEditor();
        } else {
            // Cancelled: the former option is put back. The flag keeps this from counting as
            // another switch that would ask again.
            AskOnTableSwitch = false;
            optTable[static_cast<std::size_t>(before)]->setChecked(true);
            tableChosen_ = before;
            AskOnTableSwitch = true;
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmLayerSubLayer::ResetEditor() {
    classList_.reset();
    conditionList_.reset();
    ssList->setMaxRows(0);
    ssList->setMaxRows(1);
    sscFind->setMaxRows(0);
    sscFind->setMaxRows(1);
    // The resets below fire change signals, and none of them may store a class into the tables
    // just emptied. The title is left as it is.
    IsLoading = true;
    txtcName->clear();
    piccColor->setColor(0xFFFFFF);
    if (cmbcStyle->count() > 0) cmbcStyle->setCurrentIndex(0);
    cmbImg->setSelectedItem(1);
    chkcPgnMode->setChecked(false);
    chkcFillMode->setChecked(false);
    if (cmbFillStyle->count() > 0) cmbFillStyle->setCurrentIndex(0);
    picFillStyleColor->setColor(0);
    imWeight->setValue(0);
    IsLoading = false;
    orderable_.clear();
    // The blank row lost its lists with the old rows. The option button already shows the new
    // table, so its fields are the ones filled in.
    FillConditionFieldList(*sscFind, 1, 1);
}

// ---------------------------------------------------------------------------------
// Display on the map

void frmLayerSubLayer::chkSubLayer_Click() {
    const bool on = chkSubLayer->isChecked();
    // With sub-layers off the form goes back to the first tab, so it does not stop on the detail
    // tab with its controls disabled.
    if (!on) tabSL->setCurrentTab(0);
    for (QWidget* w : std::initializer_list<QWidget*>{fraSL, tabSL, lblData, lblAtr, cmbAtr, optType[0], optType[1],
                                                      imRange, ssAtr, cmdAll, cmdNone, cmdRegist})
        w->setEnabled(on);
    if (on) chooseType(0);
}

void frmLayerSubLayer::cmdApply_Click() {
    WaitCursor wait;
    try {
        // The painting calls below get the map and the layer index but not the tables edited here,
        // so the save has to come first.
        D::SaveSubLayerData(*G::ProjDb, code(),
                            {s(txtTitle->text()), static_cast<std::int16_t>(optTable[0]->isChecked() ? 0 : 1)},
                            classList_, conditionList_);
        // The saved rows belong to the next project save.
        emit Events().contentChanged();
        if (chkSubLayer->isChecked()) {
            modSubLayerColor::PaintColor(map_, LayerIndex);
            const auto feedback = ShowWait(this, "");
            modSubLayerColor::SetColor(map_, LayerIndex, *feedback);
        } else {
            // Unticking the box removes the colouring only. The classes have been saved above and
            // are there when it is ticked again.
            modSubLayerColor::ClearColor(map_, LayerIndex);
        }
        // Calling an empty std::function would throw, so a caller may leave the callback out.
        if (refreshTree_) refreshTree_();
        map_.KvrReDraw();
    } catch (const std::exception& e) {
        wait.restore();
        modFunc::ShowErrorMessage(e);
    }
}

void ShowSubLayerEditor(mapcontrol::IKelvra4& map, std::function<void()> refreshTree, QWidget* owner,
                        std::int32_t layerIndex, std::int32_t classNumber) {
    frmLayerSubLayer editor(map, std::move(refreshTree), owner);
    // Load reads the layer's code and kind through this index, so it cannot wait until later.
    editor.LayerIndex = layerIndex;
    editor.Load();
    // Zero means that no class was asked for, and the editor opens on the first tab. The jump
    // needs the class list, so it follows Load.
    if (classNumber != 0) editor.ShowClass(classNumber);
    editor.exec();
}

}  // namespace dorn
