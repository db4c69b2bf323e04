// The layer panel's "描画設定" and "ラベル設定" commands open the kind page and the label
// settings over the main window.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include "app/layerprops/fields/frmLayerLabel.h"
#include "app/layerprops/pages/frmLayerPropertyPage.h"
#include "app/layerprops/pages/modLayerPages.h"
#include "common/ui/treeview.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "tests/app/layerprops/pages/page_fixture.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

class PanelCommands : public PageFixture {
protected:
    RecordingHost panelHost;
    std::unique_ptr<frmLayer> panel;
    // The panel's tree follows the layer set, as the program's wiring lets it.
    LayersChangedRecorder follow{[this] {
        if (panel) panel->SetNodeList();
    }};

    void SetUp() override {
        PageFixture::SetUp();
        panelHost.control = &map;
        G::RasterSettings.reset();
        panel = std::make_unique<frmLayer>(panelHost);
    }
    void TearDown() override {
        panel.reset();
        PageFixture::TearDown();
    }
    std::int32_t layer(const std::string& code, std::int16_t type, bool attrTable) {
        addFeature(code, 1, 1, type, {0, 1}, {0, 1});
        const auto i = addLayer(code, type);
        entry(i).Name = "施設." + code;  // layers sit in groups
        entry(i).HasAttrTable = attrTable;
        if (attrTable) attributeTable(code, {"名称"}, {{1, 1, "x"}});
        return i;
    }
    bool press(const std::string& key) {
        panel->xTreeView->expandAll();
        const auto at = panel->xTreeView->visualItemRect(panel->xTreeView->nodeItem(QString::fromStdString(key))).center();
        const bool opens = panel->xTreeView_RightPress(at, false);
        EXPECT_EQ(panel->tree().selected, key);
        return opens;
    }
    // Triggers the item and closes whatever modal window it opened: that window's class
    // and its owner, or empty when none opened.
    std::pair<std::string, QWidget*> trigger(int item) {
        std::pair<std::string, QWidget*> seen;
        whenModal([&](QWidget* w) {
            seen = {w->metaObject()->className(), w->parentWidget()};
            w->close();
        });
        panel->menuItems[item]->trigger();
        return seen;
    }
    // Runs act on the first modal window that shows up (checked every few milliseconds, so
    // event loops run before the modal one do not miss it).
    void whenModal(std::function<void(QWidget*)> act) {
        auto* timer = new QTimer(panel.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                timer->stop();
                act(w);
                timer->deleteLater();
            }
        });
        timer->start();
    }
};

TEST_F(PanelCommands, KindPageAndLabelsOpenOverTheMainWindow) {
    layer("P", LTypePoint, true);
    layer("T", LTypeText, false);
    panel->SetNodeList();
    panel->show();
    ASSERT_TRUE(press("Feature.施設.P"));
    EXPECT_TRUE(panel->menuItems[5]->isEnabled());
    EXPECT_TRUE(panel->menuItems[9]->isEnabled());
    EXPECT_TRUE(panel->menuItems[4]->isEnabled());
    auto opened = trigger(5);
    EXPECT_EQ(opened.first, "dorn::frmLayer01Property");
    EXPECT_EQ(opened.second, &panelHost.main);
    opened = trigger(9);
    EXPECT_EQ(opened.first, "dorn::frmLayerLabel");
    EXPECT_EQ(opened.second, &panelHost.main);

    ASSERT_TRUE(press("Feature.施設.T"));
    EXPECT_TRUE(panel->menuItems[5]->isEnabled());
    EXPECT_FALSE(panel->menuItems[9]->isEnabled());  // no attribute table
    EXPECT_EQ(trigger(5).first, "dorn::frmLayer05Property");
}

TEST_F(PanelCommands, TheLayerDialogsOpenByNodeOverTheMainWindow) {
    layer("P", LTypePoint, true);
    G::RasterSettings.reset();
    G::RasterSettings.append(RasterSettingEntry{-1, "写真", 1, vb::Currency::fromDouble(5000)});
    panel->SetNodeList();
    panel->show();
    ASSERT_TRUE(press("Feature.施設.P"));
    const std::vector<std::pair<int, std::string>> onLayer = {
        {4, "dorn::frmLayer00Property"}, {6, "dorn::frmLayerAtrProperty"}, {11, "dorn::frmLayerAdd"},
        {13, "dorn::frmLayerCopy"},      {14, "dorn::frmLayerRename"},     {15, "dorn::frmLayerGrpMove"}};
    for (const auto& [item, form] : onLayer) {
        ASSERT_TRUE(press("Feature.施設.P"));
        ASSERT_TRUE(panel->menuItems[item]->isEnabled()) << item;
        const auto opened = trigger(item);
        EXPECT_EQ(opened.first, form) << item;
        EXPECT_EQ(opened.second, &panelHost.main) << item;
    }
    ASSERT_TRUE(press("Feature.施設"));
    EXPECT_EQ(trigger(14).first, "dorn::frmLayerGrpRename");
    ASSERT_TRUE(press("Feature.ラスタ.写真"));
    EXPECT_EQ(trigger(4).first, "dorn::frmRasterProperty");
    ASSERT_TRUE(press("Feature.ラスタ.写真"));
    EXPECT_EQ(trigger(14).first, "dorn::frmLayerRasterRename");
    G::RasterSettings.reset();
}

// What a page asks of the panel reaches it: the tree, the add-figure button and the main
// window's selection commands through the slot.
TEST_F(PanelCommands, PagesReachThePanelAndTheMainWindow) {
    const auto i = layer("L", LTypeLine, false);
    entry(i).IsActive = true;
    entry(i).IsEdit = false;
    panel->SetNodeList();
    panel->show();
    ASSERT_TRUE(press("Feature.施設.L"));
    const int selectionBefore = panelHost.selectionEnables;
    whenModal([&](QWidget* w) {
        auto* page = qobject_cast<LayerPropertyPage*>(w);
        ASSERT_NE(page, nullptr);
        panel->xTreeView->clearNodes();  // shown again only by a rebuild
        page->picColor->setColor(0x00FF00);
        page->chkActive->setChecked(false);
        page->chkEdit->setChecked(true);
        page->cmdApply_Click();
        page->close();
    });
    panel->menuItems[5]->trigger();
    const int selectionUpdates = panelHost.selectionEnables - selectionBefore;
    EXPECT_EQ(selectionUpdates, 1);
    EXPECT_TRUE(panelHost.buttonEnabled);
    EXPECT_EQ(entry(i).Color, 0x00FF00);
    EXPECT_NE(panel->xTreeView->nodeItem("Feature.施設.L"), nullptr);
}

}  // namespace
