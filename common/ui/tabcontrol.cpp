/*
 * Adds hideable tabs to QTabWidget, and a change signal that carries the earlier index. Changes by
 * the user or by code both arrive through currentChanged, which keeps the remembered index up to
 * date.
 */
#include "common/ui/tabcontrol.h"

#include <QTabBar>

namespace dorn::ui {

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this](int now) {
        const int before = previous_;
        // Stored before the emit, so a slot that switches tabs again reports the right previous
        // tab.
        previous_ = now;
        if (before >= 0 && now >= 0 && before != now) emit Click(before);
    });
}

bool TabControl::setCurrentTab(int tab) {
    if (tab < 0 || tab >= count() || !isTabShown(tab)) return false;
    setCurrentIndex(tab);
    return true;
}

bool TabControl::isTabShown(int tab) const { return tab >= 0 && tab < count() && tabBar()->isTabVisible(tab); }

void TabControl::setTabShown(int tab, bool shown) {
    if (tab < 0 || tab >= count()) return;
    tabBar()->setTabVisible(tab, shown);
    if (!shown && currentIndex() == tab)
        for (int i = 0; i < count(); ++i)
            if (isTabShown(i)) {
                setCurrentIndex(i);
                break;
            }
}

}  // namespace dorn::ui
