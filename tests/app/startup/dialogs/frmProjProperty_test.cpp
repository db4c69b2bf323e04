// The project properties dialog: what it shows and what applying a name changes.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "app/startup/dialogs/frmProjProperty.h"
#include "app/startup/dialogs/modProjInfo.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "tests/support/layers_changed.h"
#include "tests/support/test_services.h"

namespace dorn {
namespace {

// The main window: the services' owner, its caption recorded.
struct Host : IProjPropertyHost, test::TestServices {
    QWidget main;
    std::vector<QString> captions;
    int nodeLists = 0;
    Host() { owner = &main; }
    void SetMainCaption(const QString& c) override { captions.push_back(c); }
    // The tree rebuilt: the project's layersChanged event.
    testing::LayersChangedRecorder treeFollows{[this] { ++nodeLists; }};
};

struct ProjProperty : ::testing::Test {
    Host host;
    void SetUp() override {
        modGlobal::ProjName = "道路台帳";
        modGlobal::MainTitle = "Dorn";
        modGlobal::ProjCoordType = 9;
        modGlobal::ProjDatum = 1;
        dorn::SetModified(false);
    }
    void TearDown() override {
        modGlobal::ProjName.clear();
        dorn::SetModified(false);
    }
};

TEST(ProjInfo, CoordinateAndDatumTexts) {
    struct Case {
        std::int16_t c;
        const char* text;
    } cases[] = {{0, "緯度経度座標系"},          {1, "平面直角座標系 第1系"}, {19, "平面直角座標系 第19系"},
                 {20, "UTM座標系 第51系"},       {22, "UTM座標系 第53系"}};
    for (const auto& k : cases) EXPECT_EQ(modProjInfo::CoordSystemText(k.c), k.text);
    EXPECT_EQ(modProjInfo::DatumText(0), "旧日本測地系(Tokyo_Bessel)");
    EXPECT_EQ(modProjInfo::DatumText(1), "世界測地系(JGD2000_GRS80)");
    EXPECT_EQ(modProjInfo::DatumText(7), "世界測地系(JGD2000_GRS80)");
    EXPECT_EQ(modProjInfo::MainCaption("a", "Dorn"), "a - Dorn");
    EXPECT_EQ(modProjInfo::MainCaption("", "Dorn"), "Dorn");
}

TEST_F(ProjProperty, LoadsFromTheProjectAndClosingUntouchedChangesNothing) {
    modGlobal::ProjCoordType = 22;
    modGlobal::ProjDatum = 0;
    frmProjProperty f(host);
    EXPECT_EQ(f.windowTitle(), "ﾌﾟﾛｼﾞｪｸﾄのプロパティ");
    EXPECT_EQ(f.txtCoord->text(), "UTM座標系 第53系 旧日本測地系(Tokyo_Bessel)");
    EXPECT_EQ(f.txtName->text(), "道路台帳");
    EXPECT_EQ(f.txtName->selectedText(), "道路台帳");
    EXPECT_FALSE(f.cmdApply->isEnabled());
    f.show();
    f.cmdClose->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(modGlobal::IsModified);
    EXPECT_EQ(modGlobal::ProjName, "道路台帳");
    EXPECT_TRUE(host.captions.empty());
}

TEST_F(ProjProperty, ApplyingRenamesAndAlwaysMarksModified) {
    frmProjProperty f(host);
    EXPECT_EQ(f.txtCoord->text(), "平面直角座標系 第9系 世界測地系(JGD2000_GRS80)");
    f.txtName->setText("新しい名前");
    EXPECT_TRUE(f.cmdApply->isEnabled());
    f.cmdApply->click();
    EXPECT_EQ(modGlobal::ProjName, "新しい名前");
    EXPECT_TRUE(modGlobal::IsModified);
    EXPECT_FALSE(f.cmdApply->isEnabled());
    EXPECT_EQ(host.captions, std::vector<QString>{"新しい名前 - Dorn"});
    EXPECT_EQ(host.nodeLists, 1);

    // The same name again: marked modified, nothing rebuilt.
    dorn::SetModified(false);
    f.txtName->clear();  // typed afresh
    f.txtName->setText("新しい名前");
    f.cmdApply->click();
    EXPECT_TRUE(modGlobal::IsModified);
    EXPECT_EQ(host.nodeLists, 1);

    // An empty name leaves the main title alone in the caption.
    f.txtName->clear();
    f.cmdApply->click();
    EXPECT_EQ(modGlobal::ProjName, "");
    EXPECT_EQ(host.captions.back(), "Dorn");
}

TEST_F(ProjProperty, ANameBecomesASafeFileName) {
    frmProjProperty f(host);
    f.txtName->setText("..\\..\\etc/passwd");
    f.cmdApply->click();
    EXPECT_EQ(modGlobal::ProjName, "..￥..￥etc／passwd");
    EXPECT_EQ(f.txtName->text().toStdString(), modGlobal::ProjName);
    EXPECT_EQ(modGlobal::ProjName.find_first_of("\\/"), std::string::npos);
}

}  // namespace
}  // namespace dorn
