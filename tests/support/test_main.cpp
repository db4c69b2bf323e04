#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/ui/fonts.h"
#include "common/ui/messagebox.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    dorn::ui::installFontSubstitutions();
    // A box a test does not answer fails its program at once, naming the box.
    dorn::ui::abortOnUnansweredBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
