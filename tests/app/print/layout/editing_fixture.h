#pragma once
// The layout editor shown offscreen on a new empty layout at 100 % with its page unscrolled,
// so page twips reach the page through whole pixels, with helpers for the objects and the
// pointer.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/print/layout/frmPrintMain.h"
#include "common/ui/page_preview.h"
#include "tests/app/print/layout/print_fixture.h"

namespace dorn::testing {

class EditingFixture : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        G::MainTitle = "Dorn";
        mainWindow.resize(300, 200);
        mainWindow.show();
        map.KvrMapJumpToXY(0, 0);
        map.put_Zoom(5000);
        editor = std::make_unique<frmPrintMain>(&mainWindow);
        openLayoutAt(0, 0, 10000, "印刷設定1", "1");
    }
    void TearDown() override {
        watches.clear();
        PrintFixture::TearDown();
    }

    // Opens the editor, runs the steps while it is shown at 100 %, and closes it.
    void run(const std::function<void()>& steps) {
        QTimer::singleShot(0, editor.get(), [&] {
            editor->resize(900, 1300);
            editor->VSPrv->setTwipsPerPixel(15);
            editor->VSPrv->setZoom(100);
            editor->VSPrv->setScroll(0, 0);
            editor->RedrawObject(false);
            steps();
            boxes.answer(ui::ResNo);
            if (editor->isVisible()) editor->close();
        });
        editor->exec();
    }
    // The pixel of VSPrv over a page point.
    QPoint at(double x, double y) const {
        editor->VSPrv->pageToClient(x, y);
        return QPoint(int(std::lround(x / 15)), int(std::lround(y / 15)));
    }
    // Client twips of a page point.
    QPointF client(double x, double y) const {
        editor->VSPrv->pageToClient(x, y);
        return {x, y};
    }
    void press(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mousePress(editor->VSPrv, b, m, at(x, y));
    }
    void release(double x, double y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(editor->VSPrv, b, Qt::NoModifier, at(x, y));
    }
    // A move with whatever buttons the test holds.
    void moveTo(double x, double y) { QTest::mouseMove(editor->VSPrv, at(x, y)); }
    template <class T>
    T& add(std::int32_t left = 0, std::int32_t top = 0, std::int32_t width = 0, std::int32_t height = 0) {
        auto o = std::make_unique<T>();
        T& ref = *o;
        if constexpr (std::is_base_of_v<printobjects::BoxObject, T>) {
            ref.Left = left, ref.Top = top;
            if (width) ref.Width = width;
            if (height) ref.Height = height;
        }
        ref.Initialize(editor.get(), &editor->Page());
        editor->m_Layout.Objects.append(std::move(o));
        return ref;
    }
    std::string caption() const { return editor->windowTitle().toStdString(); }
    // Runs the check on the first pop-up or modal dialog that opens, then closes it; a
    // watch still waiting ends with the test.
    std::vector<std::unique_ptr<QTimer>> watches;
    void onPopup(std::function<void(QWidget&)> check) {
        watches.push_back(std::make_unique<QTimer>());
        QTimer* timer = watches.back().get();
        QObject::connect(timer, &QTimer::timeout, [timer, check] {
            QWidget* w = QApplication::activePopupWidget();
            if (!w) w = QApplication::activeModalWidget();
            if (!w || w->inherits("dorn::frmPrintMain")) return;
            timer->stop();
            check(*w);
            if (w->isVisible()) w->close();
        });
        timer->start(10);
    }
};

}  // namespace dorn::testing
