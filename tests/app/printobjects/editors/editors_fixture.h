#pragma once
// A map control with three line types (codes 1, 11 and 21 and the spare element), a
// print image folder and recorders for the dialogs and message boxes.

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/mapcontrol/control/control_fixture.h"

namespace dorn::testing {

class EditorsFixture : public ::testing::Test {
protected:
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = mapcontrol::testing::makeControl(200, 100);
    mapcontrol::IKelvra4& map = *ctrl;
    std::vector<std::int32_t> codes{1, 11, 21, 0};
    QTemporaryDir dir;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;

    void SetUp() override {
        ASSERT_TRUE(map.KvrInit());
        modGlobal::PrintImgDir = dir.filePath("print").toStdString() + "/";
        modGlobal::BmpDir = dir.filePath("bmp").toStdString() + "/";
        modGlobal::MainTitle = "Dorn";
    }

    // A picture file of one colour.
    std::string picture(const QString& name, int w, int h, QColor colour = Qt::darkCyan) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path.toStdString();
    }

    static int countColour(const QImage& img, QColor c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
        return n;
    }
};

}  // namespace dorn::testing
