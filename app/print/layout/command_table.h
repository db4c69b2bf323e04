#pragma once
// Menu items enabled and connected to the editor's handlers, from one table.

#include <QAction>

#include <initializer_list>
#include <utility>

namespace dorn {

template <class Form>
void ConnectCommandTable(Form& form, std::initializer_list<std::pair<QAction*, void (Form::*)()>> commands) {
    for (const auto& [action, handler] : commands) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, &form, handler);
    }
}

}  // namespace dorn
