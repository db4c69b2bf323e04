#pragma once
// The buttons along the foot of a dialog or frame, pressed to its right edge.

#include <QHBoxLayout>
#include <QWidget>

#include <initializer_list>

namespace dorn::ui {

inline QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace dorn::ui
