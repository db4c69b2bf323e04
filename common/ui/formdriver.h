#pragma once
// Drives forms in tests the way a user would, without a display: every step goes through
// the widgets' own event handling, so the forms' handlers (Change, LeaveCell, Click, ...)
// run as they do for a real user. Show the form first (offscreen) so cells have a place.
// Dialogs are answered with DialogRecorder, message boxes with MessageBoxRecorder.

#include <QString>
#include <QStringList>
#include <Qt>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace dorn::ui {

class Grid;
class TabControl;
class TreeView;

namespace driver {

// A left click on a cell: MouseDown, LeaveCell/LeaveRow, Click, ButtonClicked on a button
// cell, MouseUp. False when the cell does not exist or a LeaveCell handler kept the cursor.
bool clickCell(Grid& grid, int col, int row, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier);
bool doubleClickCell(Grid& grid, int col, int row);
// Moves to the cell, opens its editor, types the text over the old one and presses Enter.
// False when the cell cannot be reached or is not editable.
bool typeIntoCell(Grid& grid, int col, int row, const QString& text);
// Moves to a list cell and picks the item at index (from 0).
bool pickListItem(Grid& grid, int col, int row, int index);
// The texts of a row from column 1 on.
QStringList rowTexts(const Grid& grid, int row);

// Key presses to the widget that has the keyboard in the given one (a line edit, a number
// box, a grid). Characters are sent one key event each.
void typeText(QWidget& widget, const QString& text);
void pressKey(QWidget& widget, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Selects what a box holds, then types over it.
void replaceText(QWidget& widget, const QString& text);

// A mouse click in the middle of a button (or any widget).
void click(QWidget& widget);
// A click on the tab's label; false for a hidden or missing tab.
bool clickTab(TabControl& tabs, int tab);
// Picks an item of a combo box (or image combo) as the user does from its list.
bool pickItem(QComboBox& box, int index);
// A click on the node's label; false for a missing key.
bool clickNode(TreeView& tree, const QString& key);

}  // namespace driver
}  // namespace dorn::ui
