#pragma once
// "表示レイヤの設定": which layers and rasters the map frame of the open layout shows. The
// tree is built afresh at every opening from the layout's arrays; "更新(&A)" writes it
// back and redraws the page, "閉じる(&C)" closes and keeps what was applied.

#include <QHash>
#include <QIcon>

#include "app/printobjects/settings/modPrintLayer.h"
#include "app/printobjects/settings/page_settings_host.h"
#include "app/printobjects/settings/settings_dialog.h"
#include "common/ui/imagelist.h"

class QAction;
class QGroupBox;
class QMenu;

namespace dorn {

namespace ui {
class TreeView;
}

class frmPrintLayer : public SettingsDialog {
    Q_OBJECT
public:
    // Builds the icons and the tree (the form's load).
    explicit frmPrintLayer(PageSettingsHost& host, QWidget* parent = nullptr);

    // Rebuilds the layer icons and the whole tree from the layout's arrays.
    void SetNodeList();

    const modPrintLayer::VisibilityTree& Tree() const { return tree_; }

    QGroupBox* Frame1 = nullptr;
    ui::TreeView* xTreeView = nullptr;
    ui::ImageList imgList;
    QMenu* mnuLayerFeature = nullptr;
    QAction* mnuLayerFeatureShow = nullptr;
    QAction* mnuLayerFeatureHide = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayerIcons();
    void xTreeView_MouseUp(Qt::MouseButton button, const QPoint& pos);
    void mnuLayerFeatureShow_Click();
    void mnuLayerFeatureHide_Click();
    void cmdApply_Click() override;
    // Puts the pictures of the nodes at these positions on screen.
    void showImages(const std::vector<std::int32_t>& positions);
    const QIcon& iconOf(const std::string& imageKey);

    PageSettingsHost& host_;
    modPrintLayer::VisibilityTree tree_;
    QHash<QString, QIcon> icons_;
};

}  // namespace dorn
