#pragma once
// The tab control of the forms: tabs counted from 0 that can be hidden, and a Click that
// tells the tab that was current before. Pages, captions and the strip's place (the
// bottom: setTabPosition(South)) are QTabWidget's own.

#include <QTabWidget>

namespace dorn::ui {

class TabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);

    int currentTab() const { return currentIndex(); }
    // False, and nothing changes, for a hidden or missing tab.
    bool setCurrentTab(int tab);

    // A hidden tab cannot be chosen; hiding the current tab moves to the first shown one.
    bool isTabShown(int tab) const;
    void setTabShown(int tab, bool shown);

signals:
    // The current tab changed, by the user or by code.
    void Click(int previousTab);

private:
    int previous_ = -1;
};

}  // namespace dorn::ui
