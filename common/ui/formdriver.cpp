/*
 * Sends made-up mouse and key events straight to widgets, so their own handlers run. The cell
 * functions turn a column and row counted from 1 into a model index, scroll it into view, click to
 * move there and check that the cursor arrived, since a handler can refuse the move. Editors are
 * then opened and fed by the same key functions that serve plain widgets.
 */
#include "common/ui/formdriver.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>

#include "common/ui/grid.h"
#include "common/ui/tabcontrol.h"
#include "common/ui/treeview.h"

namespace dorn::ui::driver {
namespace {

// A mouse event names the button that changed and the buttons still held; on release the button is
// no longer held.
void mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    const QPointF local(pos);
    const QPointF global(target->mapToGlobal(pos));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, local, local, global, button, held, mods);
    QApplication::sendEvent(target, &e);
}

void clickAt(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    mouse(target, QEvent::MouseButtonPress, pos, button, mods);
    mouse(target, QEvent::MouseButtonRelease, pos, button, mods);
}

// The cell's centre in the viewport, scrolled into view; invalid when the cell is missing.
QModelIndex cellIndex(Grid& grid, int col, int row) {
    if (col < 1 || row < 1 || col > grid.maxCols() || row > grid.maxRows()) return {};
    const QModelIndex i = grid.model()->index(row - 1, col - 1);
    grid.scrollTo(i);
    return i;
}

// A cell that is already current is not clicked again: that would raise Click once more and could
// open its editor.
bool moveTo(Grid& grid, const QModelIndex& i) {
    if (grid.currentIndex() == i) return true;
    clickAt(grid.viewport(), grid.visualRect(i).center());
    return grid.currentIndex() == i;
}

// A spin box handles keys itself, so it is chosen ahead of its inner line edit. Without a focused
// child the widget itself gets the keys.
QWidget* keyTarget(QWidget& w) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&w)) return spin;
    QWidget* f = w.focusWidget();
    return f && (f == &w || w.isAncestorOf(f)) ? f : &w;
}

}  // namespace

// Other buttons leave the active cell alone, so only a left click is judged by where the cursor
// ends.
bool clickCell(Grid& grid, int col, int row, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    const QModelIndex i = cellIndex(grid, col, row);
    if (!i.isValid()) return false;
    clickAt(grid.viewport(), grid.visualRect(i).center(), button, mods);
    return button != Qt::LeftButton || grid.currentIndex() == i;
}

bool doubleClickCell(Grid& grid, int col, int row) {
    const QModelIndex i = cellIndex(grid, col, row);
    if (!i.isValid() || !moveTo(grid, i)) return false;
    const QPoint p = grid.visualRect(i).center();
    mouse(grid.viewport(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, {});
    mouse(grid.viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton, {});
    return true;
}

// True means the keys were sent, not that the value was kept: a validator may have refused part of
// it. List cells open a combo box and return false here.
bool typeIntoCell(Grid& grid, int col, int row, const QString& text) {
    const QModelIndex i = cellIndex(grid, col, row);
    if (!i.isValid() || !(i.flags() & Qt::ItemIsEditable) || !moveTo(grid, i)) return false;
    grid.edit(i);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(i));
    if (!editor) return false;
    editor->selectAll();
    typeText(*editor, text);
    pressKey(*editor, Qt::Key_Return);
    QApplication::processEvents();  // the view commits the edit on its next turn
    // Enter does not close an editor holding an unfinished number: leave as Escape does.
    if (QWidget* open = grid.indexWidget(i)) pressKey(*open, Qt::Key_Escape);
    QApplication::processEvents();
    return true;
}

// The activated signal from pickItem is what makes the cell's delegate commit the choice.
bool pickListItem(Grid& grid, int col, int row, int index) {
    const QModelIndex i = cellIndex(grid, col, row);
    if (!i.isValid() || !(i.flags() & Qt::ItemIsEditable) || !moveTo(grid, i)) return false;
    grid.edit(i);
    auto* box = qobject_cast<QComboBox*>(grid.indexWidget(i));
    if (!box || index < 0 || index >= box->count()) return false;
    return pickItem(*box, index);
}

// A row outside the grid gives one empty string for each column.
QStringList rowTexts(const Grid& grid, int row) {
    QStringList out;
    for (int c = 1; c <= grid.maxCols(); ++c) out.push_back(grid.text(c, row));
    return out;
}

void pressKey(QWidget& widget, int qtKey, Qt::KeyboardModifiers mods) {
    QWidget* t = keyTarget(widget);
    QString text;
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) text = QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(t, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(t, &release);
}

// A surrogate pair goes out as one event holding both units, so a character outside the 16-bit
// range arrives whole. Letters share one key code for both cases ("b" and "B" send Key_B); the
// event's text carries the case.
void typeText(QWidget& widget, const QString& text) {
    QWidget* t = keyTarget(widget);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        int key = Qt::Key_unknown;
        if (u >= 'a' && u <= 'z') key = Qt::Key_A + (u - 'a');
        else if (u >= 'A' && u <= 'Z') key = Qt::Key_A + (u - 'A');
        else if (u < 0x80) key = u;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text.mid(i, len));
        QApplication::sendEvent(t, &press);
        i += len - 1;
    }
}

void replaceText(QWidget& widget, const QString& text) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&widget)) spin->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(keyTarget(widget))) edit->selectAll();
    typeText(widget, text);
}

void click(QWidget& widget) { clickAt(&widget, widget.rect().center()); }

bool clickTab(TabControl& tabs, int tab) {
    if (!tabs.isTabShown(tab)) return false;
    QTabBar* bar = tabs.tabBar();
    clickAt(bar, bar->tabRect(tab).center());
    return tabs.currentTab() == tab;
}

bool pickItem(QComboBox& box, int index) {
    if (index < 0 || index >= box.count()) return false;
    // What the list pop-up does on a click on an entry.
    box.setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which only a user's pick does, so it is raised by
    // hand, even when the index was already current.
    emit box.activated(index);
    return true;
}

bool clickNode(TreeView& tree, const QString& key) {
    QTreeWidgetItem* found = tree.nodeItem(key);
    if (!found) return false;
    // An item under a collapsed parent has no rectangle to click, so the ancestors are opened
    // first.
    for (auto* p = found->parent(); p; p = p->parent()) p->setExpanded(true);
    tree.scrollToItem(found);
    clickAt(tree.viewport(), tree.visualItemRect(found).center());
    return true;
}

}  // namespace dorn::ui::driver
