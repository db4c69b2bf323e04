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
#include "common/ui/messagebox.h"
#include "tests/support/layers_changed.h"
#include "tests/support/test_services.h"

namespace dorn {
namespace {

// The main window: the services' owner, its caption recorded.
struct Host : IProjPropertyHost, test::TestServices {
    QWidget main;
    std::vector<QString> captions;
    // Counts layersChanged events: 1 after a rename, and still 1 when the same name is applied
    // again.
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
        // The flag is global, so it is lowered once the values are in place; a test that finds it
        // raised can put that down to the dialog.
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
        // Codes 1 and 19 carry the plane zone number itself, while the UTM zone is the code plus
        // 31: 20 gives 51 and 22 gives 53. Codes 19 and 20 stand on either side of the switch.
        const char* text;
    } cases[] = {{0, "緯度経度座標系"},          {1, "平面直角座標系 第1系"}, {19, "平面直角座標系 第19系"},
                 {20, "UTM座標系 第51系"},       {22, "UTM座標系 第53系"}};
    for (const auto& k : cases) EXPECT_EQ(modProjInfo::CoordSystemText(k.c), k.text);
    EXPECT_EQ(modProjInfo::DatumText(0), "旧日本測地系(Tokyo_Bessel)");
    EXPECT_EQ(modProjInfo::DatumText(1), "世界測地系(JGD2000_GRS80)");
    // A value other than 0 and 1 reads as the world datum too.
    EXPECT_EQ(modProjInfo::DatumText(7), "世界測地系(JGD2000_GRS80)");
    EXPECT_EQ(modProjInfo::MainCaption("a", "Dorn"), "a - Dorn");
    EXPECT_EQ(modProjInfo::MainCaption("", "Dorn"), "Dorn");
}

TEST_F(ProjProperty, LoadsFromTheProjectAndClosingUntouchedChangesNothing) {
    // Set before the form is built, since its texts are expected to be there straight after
    // construction; 22 and 0 differ from the fixture's 9 and 1.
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
    // The whole list is compared, so a second caption call for one apply would fail as well.
    EXPECT_EQ(host.captions, std::vector<QString>{"新しい名前 - Dorn"});
    EXPECT_EQ(host.nodeLists, 1);

    // The same name again: marked modified, nothing rebuilt.
    dorn::SetModified(false);
    // QLineEdit::setText emits no textChanged for text it already holds, and click() does nothing
    // on a disabled button, so the box is emptied first to make the same name count as an edit.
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

// A name no save could write is refused where it is typed, saying why; it stays in the box
// to be mended and the project keeps its name.
TEST_F(ProjProperty, ANameNoSaveCanWriteIsRefusedSayingWhy) {
    // Repeats whole UTF-8 strings: 町 takes three bytes, so 80 of them make 240 bytes and still
    // pass, which shows that the limit counts characters.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // A refusal quotes the first character that cannot be written: 한국 지도 names just 한, and a
    // character outside the basic plane is quoted whole, not as half a surrogate pair.
    struct Case {
        std::string typed;
        std::string told;  // empty: accepted
    } cases[] = {
        {"地図\xF0\x9F\x97\xBA", "「\xF0\x9F\x97\xBA」はプロジェクトファイルに書けない文字のため、プロジェクト名に使えません。"},
        {"한국 지도", "「한」はプロジェクトファイルに書けない文字のため、プロジェクト名に使えません。"},
        {"\xF0\xA0\xAE\xB7野家", "「\xF0\xA0\xAE\xB7」はプロジェクトファイルに書けない文字のため、プロジェクト名に使えません。"},
        {"道路\t台帳", "プロジェクト名に制御文字は使えません。"},
        {repeat("町", 90), "プロジェクト名は80文字までです。"},
        {repeat("町", 81), "プロジェクト名は80文字までです。"},
        {repeat("町", 80), ""},
        {repeat("-", 80), ""},  // made full-width, still 80 characters
        {"髙橋～市", ""},       // an IBM extension code and the full-width tilde are CP932
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        modGlobal::ProjName = "道路台帳";
        dorn::SetModified(false);
        host.captions.clear();
        // Built anew for each case, so the count of boxes starts from none.
        ui::MessageBoxRecorder boxes;
        frmProjProperty f(host);
        f.txtName->setText(QString::fromStdString(c.typed));
        f.cmdApply->click();
        if (c.told.empty()) {
            EXPECT_TRUE(boxes.boxes().empty());
            // Asks just for a change, since an accepted name may be altered: the 80 hyphens are
            // stored full-width.
            EXPECT_NE(modGlobal::ProjName, "道路台帳");
            EXPECT_TRUE(modGlobal::IsModified);
            continue;
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.told);
        EXPECT_EQ(modGlobal::ProjName, "道路台帳");
        EXPECT_FALSE(modGlobal::IsModified);
        EXPECT_TRUE(host.captions.empty());
        EXPECT_EQ(f.txtName->text().toStdString(), c.typed);
        // Apply stays enabled, so the mended name can be tried at once.
        EXPECT_TRUE(f.cmdApply->isEnabled());
    }
}

TEST_F(ProjProperty, ANameBecomesASafeFileName) {
    frmProjProperty f(host);
    f.txtName->setText("..\\..\\etc/passwd");
    f.cmdApply->click();
    EXPECT_EQ(modGlobal::ProjName, "..￥..￥etc／passwd");
    EXPECT_EQ(f.txtName->text().toStdString(), modGlobal::ProjName);
    // Backslash became ￥ and slash ／, while the dots stay. The search goes by bytes, which works
    // here because UTF-8 characters beyond ASCII contain no byte equal to either separator.
    EXPECT_EQ(modGlobal::ProjName.find_first_of("\\/"), std::string::npos);
}

}  // namespace
}  // namespace dorn
