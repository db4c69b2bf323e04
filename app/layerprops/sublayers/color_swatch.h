#pragma once
// The colour swatch of the style pages and the sub-layer editor, and their bitmap picker.

#include <QFrame>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace dorn {

// A colour swatch that opens the colour dialog on a click; its colour is a Windows value.
class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    std::int32_t color() const { return color_; }
    void setColor(std::int32_t color);

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::int32_t color_ = 0xFFFFFF;
};

// How a chosen image reaches the bitmap folder.
enum class BitmapCopy { Copied, SameFile, Declined, Failed };
// Copies the file into the folder under its own name. A file that already is the one in
// the folder is left alone; a different file of that name is replaced only when
// replace() agrees.
BitmapCopy CopyBitmapIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                                const std::function<bool()>& replace);
// The bitmap picker of the image boxes: the file dialog on the bitmap folder, then the
// copy into it (asking before another image of that name is replaced). The chosen file's
// name without folder; nullopt when the user cancels or keeps the folder's image.
std::optional<std::string> ChooseBitmapIntoFolder(QWidget* owner);

}  // namespace dorn
