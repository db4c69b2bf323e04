/*
 * Shows one colour in a small frame that reports left clicks, and brings a picked bitmap into the
 * image folder. The swatch stores and paints its colour and leaves the answer to a click to
 * whoever connects the signal. The picker passes the chosen path and a question callback to the
 * copy function and turns its outcome into a bare file name.
 */
#include "app/layerprops/sublayers/color_swatch.h"

#include <QColor>
#include <QMouseEvent>
#include <QPalette>

#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"

namespace dorn {

namespace G = modGlobal;

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    // Without this a child widget does not fill itself with the palette's Window colour that
    // setColor changes.
    setAutoFillBackground(true);
    setMinimumSize(40, 20);
    setColor(0xFFFFFF);
}

void ColorSwatch::setColor(std::int32_t color) {
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(color & 255, (color >> 8) & 255, (color >> 16) & 255));
    setPalette(p);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    // The release must still lie inside the frame, so dragging off before letting go cancels the
    // click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

std::optional<std::string> ChooseBitmapIntoFolder(QWidget* owner) {
    ui::FileDialogOptions options;
    options.filter = QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp");
    options.initialDir = QString::fromStdString(G::BmpDir);
    const auto chosen = ui::showOpen(owner, options);
    if (!chosen) return std::nullopt;
    const std::filesystem::path source = chosen->toStdString();
    // The question is a callback, so it comes up only when a different file of that name is found.
    const auto result = CopyBitmapIntoFolder(source, std::filesystem::path(G::BmpDir), [] {
        return ui::MsgBox("同じ名前のイメージがイメージフォルダにあります。\n置き換えますか？", ui::OkCancel | ui::Question,
                          G::MainTitle) == ui::ResOk;
    });
    // Declining keeps the folder's image, which is not the one chosen.
    if (result == BitmapCopy::Declined) return std::nullopt;
    return source.filename().string();
}

BitmapCopy CopyBitmapIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                                const std::function<bool()>& replace) {
    std::error_code ec;
    const auto target = folder / source.filename();
    if (std::filesystem::exists(target, ec)) {
        // This compares the files themselves, not the path texts, so another spelling of the same
        // path also counts as the same file.
        if (std::filesystem::equivalent(source, target, ec)) return BitmapCopy::SameFile;
        if (!replace()) return BitmapCopy::Declined;
    }
    // An existing folder is no error here. The result rests on copy_file, which sets ec anew.
    std::filesystem::create_directories(folder, ec);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? BitmapCopy::Failed : BitmapCopy::Copied;
}

}  // namespace dorn
