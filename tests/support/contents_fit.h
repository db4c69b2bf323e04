#pragma once
// What a dialog at its size fails to show of its contents, in words: a shown child reaching
// past its parent, two shown siblings over each other, a caption with less room than its
// text takes, a text box lower than its line, a grid whose columns do not all show or are
// narrower than their headings or texts, or whose rows are lower than a line. Empty when all
// shows.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

#include <string>
#include <vector>

namespace dorn::test {

inline std::vector<std::string> CutOffContents(const QWidget& dialog) {
    std::vector<std::string> out;
    auto say = [&](const QWidget* w, const std::string& what) {
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
        out.push_back(std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" " + what);
    };
    auto rectText = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    // The parts of a grid, a list or a text box are theirs to place.
    auto ownPart = [](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p)) return true;
        return false;
    };
    const QList<QWidget*> all = dialog.findChildren<QWidget*>();
    std::vector<const QWidget*> shown;
    for (const QWidget* w : all)
        if (!w->isWindow() && w->isVisibleTo(&dialog) && !ownPart(w)) shown.push_back(w);

    for (const QWidget* w : shown) {
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(w->geometry()))
            say(w, "lies at " + rectText(w->geometry()) + " past its parent of " + rectText(parent->rect()));
        for (const QWidget* v : shown)
            if (v < w && v->parentWidget() == parent && v->geometry().intersects(w->geometry())) {
                say(w, "is over another at " + rectText(w->geometry()));
                say(v, "is under it at " + rectText(v->geometry()));
            }
        const QFontMetrics fm = w->fontMetrics();
        const QSize hint = w->sizeHint();
        if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty()) {
            const bool fits = l->wordWrap() ? l->height() >= l->heightForWidth(l->width())
                                            : l->width() >= hint.width() && l->height() >= fm.height();
            if (!fits) say(w, "needs " + std::to_string(hint.width()) + " wide, has " + rectText(l->rect()));
        } else if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w)) {
            if (w->width() < hint.width() || w->height() < fm.height())
                say(w, "needs " + std::to_string(hint.width()) + " wide, has " + rectText(w->rect()));
        } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
            // The room the style leaves the caption within the button's frame.
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            const QRect room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
            const QSize text = fm.size(Qt::TextShowMnemonic, b->text());
            if (room.width() < text.width() || room.height() < text.height())
                say(w, "needs " + std::to_string(text.width()) + " wide, has " + rectText(room));
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (g->width() < fm.horizontalAdvance(g->title()) + 2 * fm.averageCharWidth())
                say(w, "is narrower than its title");
        } else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)) {
            if (w->height() < w->minimumSizeHint().height())
                say(w, "is lower than its line: " + std::to_string(w->height()) + " < " +
                           std::to_string(w->minimumSizeHint().height()));
        }
        if (const auto* t = qobject_cast<const QTableView*>(w)) {
            const QHeaderView* top = t->horizontalHeader();
            if (top->length() > t->viewport()->width())
                say(w, "shows " + std::to_string(t->viewport()->width()) + " of its columns' " +
                           std::to_string(top->length()) + " pixels");
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                if (t->isColumnHidden(c)) continue;
                const QString heading = t->model()->headerData(c, Qt::Horizontal).toString();
                if (t->columnWidth(c) < top->fontMetrics().horizontalAdvance(heading) + 4)
                    say(w, "has column " + std::to_string(c + 1) + " narrower than \"" + heading.toStdString() + "\"");
            }
            if (top->isVisible() && top->height() < top->fontMetrics().height())
                say(w, "has a heading row lower than a line");
            // The rows in view, each as tall as a line and each text within its column; a long
            // result scrolls.
            for (int r = 0; r < t->model()->rowCount(); ++r) {
                if (t->isRowHidden(r)) continue;
                if (t->rowViewportPosition(r) >= t->viewport()->height()) break;
                if (t->rowHeight(r) < t->fontMetrics().height()) say(w, "has row " + std::to_string(r + 1) + " lower than a line");
                for (int c = 0; c < t->model()->columnCount(); ++c) {
                    const QString text = t->model()->index(r, c).data().toString();
                    if (!t->isColumnHidden(c) && t->columnWidth(c) < t->fontMetrics().horizontalAdvance(text) + 4)
                        say(w, "cuts \"" + text.toStdString() + "\" in column " + std::to_string(c + 1));
                }
            }
        }
    }
    return out;
}

}  // namespace dorn::test
