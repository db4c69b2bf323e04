#pragma once
// Acting on a modal window that a command under test opens: the act runs once a visible
// modal window of the class is the active one.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace dorn::test {

template <class T>
void onModal(std::function<void(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*w);
    });
    timer->start();
}

}  // namespace dorn::test
