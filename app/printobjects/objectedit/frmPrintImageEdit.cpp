/*
 * Edits which file a picture object shows and whether it is stretched to its box. The object is
 * loaded into the controls, and nothing is written back until WriteObject has accepted the input.
 * A changed path is checked on disk and measured, and its pixel size becomes the new box in twips;
 * an unchanged path skips those checks, so the options can still be edited when the file is gone.
 */
#include "app/printobjects/objectedit/frmPrintImageEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "app/printobjects/imagesize/modImageSize.h"
#include "app/printobjects/objects/PrintObject.h"
#include "app/printobjects/objects/clsPic.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn {

namespace {
}

frmPrintImageEdit::frmPrintImageEdit(const printobjects::PrintForm& form, QWidget* parent)
    : ObjectEditDialog(parent), form_(form) {
    setWindowTitle("画像の編集 ");
    Frame1 = new QGroupBox("画像設定");
    txtFile = new QLineEdit;
    txtFile->setMinimumWidth(320);
    cmdFile = new QToolButton;
    cmdFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdFile->setToolTip("参照");
    optOption[0] = new QRadioButton("縦横比を固定する(&A)");
    optOption[1] = new QRadioButton("サイズに合わせて伸縮する(&S)");
    // The default for a picture that isn't stretched: Form_Load checks the other button only when
    // Stretch is set, and the two exclude each other.
    optOption[0]->setChecked(true);
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(txtFile, 0, 0);
    grid->addWidget(cmdFile, 0, 1);
    grid->addWidget(optOption[0], 1, 0, 1, 2);
    grid->addWidget(optOption[1], 2, 0, 1, 2);
    arrange(Frame1);
    connect(cmdFile, &QToolButton::clicked, this, [this] { cmdFile_Click(); });
}

void frmPrintImageEdit::Form_Load() {
    if (!m_Pic) throw vb::Error(91, "オブジェクト変数または With ブロック変数が設定されていません。");
    LoadStep("file");
    txtFile->setText(QString::fromStdString(m_Pic->FileName));
    LoadStep("stretch");
    if (m_Pic->Stretch) optOption[1]->setChecked(true);
}

void frmPrintImageEdit::cmdFile_Click() {
    ui::FileDialogOptions options;
    options.filter = printobjects::kPictureFileFilter;
    // The picture refers to the chosen file where it lies until the layout is saved.
    if (const auto path = ui::showOpen(this, options)) txtFile->setText(*path);
}

bool frmPrintImageEdit::WriteObject() {
    if (!m_Pic) return false;
    const std::string path = txtFile->text().toStdString();
    // These values stay when the file is the same, so a box the user has resized isn't set back to
    // the image's size.
    std::int32_t width = m_Pic->Width, height = m_Pic->Height;
    if (m_Pic->FileName != path) {
        // A new file must be an image with a size: the box never shrinks to nothing.
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            ui::MsgBox("画像ファイルが見つかりません。\r\n" + path, ui::Exclamation);
            return false;
        }
        std::int32_t w = 0, h = 0;
        try {
            // The returned flag is ignored on purpose: formats measured by the image reader, such
            // as TIFF, give false even though w and h were written. The size itself is tested
            // below.
            modImageSize::GetImageSize(path, w, h);
        } catch (const std::exception&) {
            // A file that can't be opened is treated like one without a size and gets the same
            // message.
            w = h = 0;
        }
        // A header may give a size for a file that Qt can't decode, so the reader has to accept it
        // as well.
        if (w <= 0 || h <= 0 || !QImageReader(txtFile->text()).canRead()) {
            ui::MsgBox("画像ファイルとして読み込めません。\r\n" + path, ui::Exclamation);
            return false;
        }
        // At 15 twips per pixel, an image 640 pixels wide gives a box of 9600.
        width = vb::CLng(w * form_.TwipsPerPixelX());
        height = vb::CLng(h * form_.TwipsPerPixelY());
    }
    // Every refusal has returned by now, so a rejected file leaves the picture's four fields
    // untouched.
    m_Pic->Stretch = optOption[1]->isChecked();
    m_Pic->Width = width;
    m_Pic->Height = height;
    m_Pic->FileName = path;
    return true;
}

bool EditPicture(QWidget* owner, const printobjects::PrintForm& form, printobjects::clsPic& picture) {
    return EditObject(owner, picture, &frmPrintImageEdit::m_Pic, form);
}

}  // namespace dorn
