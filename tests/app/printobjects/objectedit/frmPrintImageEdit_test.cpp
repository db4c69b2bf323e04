/*
 * Drives the picture editor through its own widgets and compares the clsPic before and after OK,
 * Cancel, a refused path and a failed load. A test hands the picture over through m_Pic, then
 * shows the dialog, which loads from it; edits stay in the controls until cmdApply. The fixture's
 * picture has a box of 4500 by 600 that does not fit its 10 by 10 pixel file, so a size worked out
 * again from the file cannot pass for a kept one. Message boxes and file dialogs go to recorders,
 * which hold what was asked and supply queued answers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/printobjects/objectedit/frmPrintImageEdit.h"
#include "app/printobjects/objects/PrintObject.h"
#include "app/printobjects/objects/clsPic.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "tests/app/printobjects/objectedit/edit_fixture.h"

using namespace dorn;
using printobjects::clsPic;
namespace drv = dorn::ui::driver;

namespace {

// A fixed 15 twips per pixel makes the expected sizes independent of the screen: 200 by 100 pixels
// become 3000 by 1500.
struct Form : printobjects::PrintForm {
    double TwipsPerPixelX() const override { return 15; }
    double TwipsPerPixelY() const override { return 15; }
};

// The defaulted comparison covers place, size, path and option together, so one expectation also
// catches a field that should have stayed.
struct PicState {
    std::int32_t Left, Top, Width, Height;
    std::string FileName;
    bool Stretch;
    bool operator==(const PicState&) const = default;
};
PicState stateOf(const clsPic& p) { return {p.Left, p.Top, p.Width, p.Height, p.FileName, p.Stretch}; }

class ImageEditTest : public ::testing::Test {
protected:
    ImageEditTest() : f(form) {
        pic.Left = 1000;
        pic.Top = 2000;
        pic.Width = 4500;
        pic.Height = 600;
        pic.FileName = path("old.jpg");
        // At 15 twips per pixel this file would give a box of 150 by 150, not the 4500 by 600 set
        // above.
        QImage(10, 10, QImage::Format_RGB32).save(QString::fromStdString(pic.FileName));
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // The format is passed apart from the name, so content and extension can disagree, as in the
    // PNG named .jpg.
    std::string image(const char* name, int w, int h, const char* format) const {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        EXPECT_TRUE(img.save(dir.filePath(name), format));
        return path(name);
    }
    // The file closes when this returns, so the content is on disk before an editor reads it.
    std::string bytes(const char* name, const QByteArray& content) const {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path(name);
    }
    void open() {
        // The picture must be set before show(), because the controls are filled from it then.
        f.m_Pic = &pic;
        f.show();
    }

    QTemporaryDir dir;
    // Declared ahead of f, whose constructor takes it; members are built in the order of
    // declaration.
    Form form;
    clsPic pic;
    frmPrintImageEdit f;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
};

}  // namespace

TEST_F(ImageEditTest, ANewFileGivesItsPixelSizeInTwipsAndKeepsThePlace) {
    struct Case {
        const char* what;
        std::string file;
        std::int32_t width, height;
    } cases[] = {
        {"JPEG", image("photo.jpg", 200, 100, "JPEG"), 3000, 1500},
        // A format the header reader does not know gets its size from the image reader.
        {"TIFF", image("scan.tif", 40, 30, "TIFF"), 600, 450},
        {"PNG named .jpg", image("really_png.jpg", 7, 9, "PNG"), 105, 135},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the picture and a new editor per case keep one case's size and path out of the
        // next.
        clsPic p = pic;
        frmPrintImageEdit e(form);
        e.m_Pic = &p;
        e.show();
        drv::replaceText(*e.txtFile, QString::fromStdString(c.file));
        drv::click(*e.cmdApply);
        EXPECT_TRUE(e.changed());
        // The 7 by 9 PNG gives 105 by 135 although its name says .jpg, so the size follows the
        // content and not the extension.
        EXPECT_EQ(stateOf(p), (PicState{1000, 2000, c.width, c.height, c.file, false}));
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ImageEditTest, TheSamePathKeepsAResizedBoxAndOnlyTheOptionChanges) {
    open();
    dorn::testing::screenshot(f, "frmPrintImageEdit");
    EXPECT_EQ(f.windowTitle(), "画像の編集 ");
    EXPECT_EQ(f.txtFile->text().toStdString(), pic.FileName);
    EXPECT_TRUE(f.optOption[0]->isChecked());
    drv::click(*f.optOption[1]);
    drv::click(*f.cmdApply);
    EXPECT_TRUE(f.changed());
    // With the path unchanged the box is not measured again: 4500 by 600 stays where the file
    // would give 150 by 150.
    EXPECT_EQ(stateOf(pic), (PicState{1000, 2000, 4500, 600, path("old.jpg"), true}));
}

TEST_F(ImageEditTest, APathThatIsNoReadableImageIsRefusedAndTheDialogStays) {
    // A folder exists on disk but is no file, so it must get the same message as a missing path.
    QDir(dir.path()).mkdir("folder");
    const PicState before = stateOf(pic);
    struct Case {
        const char* what;
        std::string file;
        const char* told;
    } cases[] = {
        {"missing", path("gone.jpg"), "画像ファイルが見つかりません。"},
        {"empty", "", "画像ファイルが見つかりません。"},
        {"a folder", path("folder"), "画像ファイルが見つかりません。"},
        {"no image", bytes("notes.jpg", "just some text, no picture"), "画像ファイルとして読み込めません。"},
        {"a JPEG cut after its start", bytes("cut.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)),
         "画像ファイルとして読み込めません。"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One dialog serves all the cases, so the recorder is emptied to count this refusal alone.
        boxes.clear();
        if (c.file.empty()) f.txtFile->clear();
        else drv::replaceText(*f.txtFile, QString::fromStdString(c.file));
        // Choosing the other option first gives the refused OK something it could wrongly write.
        drv::click(*f.optOption[1]);
        drv::click(*f.cmdApply);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, std::string(c.told) + "\r\n" + c.file);
        EXPECT_TRUE(boxes.boxes()[0].style & ui::Exclamation);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.changed());
        EXPECT_EQ(stateOf(pic), before);  // the option is not written either
    }
}

TEST_F(ImageEditTest, TheFileButtonFillsThePathAndACancelKeepsIt) {
    open();
    dialogs.answer(ui::DialogAnswer::cancel());
    drv::click(*f.cmdFile);
    EXPECT_EQ(f.txtFile->text().toStdString(), pic.FileName);
    // Nothing here creates this file: the button just fills in the path, and reading it is left to
    // OK.
    dialogs.answer(ui::DialogAnswer::withPath("/pictures/new.gif"));
    drv::click(*f.cmdFile);
    EXPECT_EQ(f.txtFile->text(), "/pictures/new.gif");
    // The cancelled dialog counts too, so both clicks really asked.
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].kind, ui::DialogKind::Open);
    EXPECT_EQ(dialogs.requests()[0].file.filter, "画像ファイル (*.jpg;*.jpeg;*.gif;*.bmp)|*.jpg;*.jpeg;*.gif;*.bmp");
}

TEST_F(ImageEditTest, CancelAfterChangingBothControlsWritesNothing) {
    const PicState before = stateOf(pic);
    open();
    drv::replaceText(*f.txtFile, QString::fromStdString(image("photo.jpg", 200, 100, "JPEG")));
    drv::click(*f.optOption[1]);
    drv::click(*f.cmdCancel);
    EXPECT_FALSE(f.changed());
    EXPECT_EQ(stateOf(pic), before);
}

TEST_F(ImageEditTest, AFailedLoadDisablesOkAndLeavesThePicture) {
    // With Stretch true, an option button left at the other choice by the broken load would show
    // as a change if it were written.
    pic.Stretch = true;
    const PicState before = stateOf(pic);
    for (const char* step : {"file", "stretch"}) {
        SCOPED_TRACE(step);
        // A recorder per step, in place before show(), so a box from an earlier step cannot
        // satisfy the check.
        ui::MessageBoxRecorder told;
        dorn::testing::FailingLoadStep failing(step);
        frmPrintImageEdit e(form);
        e.m_Pic = &pic;
        e.show();
        EXPECT_TRUE(dorn::testing::toldLoadFailure(told));
        EXPECT_FALSE(e.cmdApply->isEnabled());
        // Qt ignores click() on a disabled button, so this confirms that OK cannot be reached that
        // way either.
        e.cmdApply->click();
        EXPECT_FALSE(e.changed());
        EXPECT_EQ(stateOf(pic), before);
    }
}
