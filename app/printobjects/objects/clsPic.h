#pragma once
// The picture page object: an image file drawn into its box, stretched or with its aspect
// kept; a file that is not there, or cannot be read, shows the error picture.

#include <string>

#include "app/printobjects/objects/PrintObject.h"

namespace dorn::printobjects {

class clsPic : public BoxFrame {
public:
    clsPic() : BoxFrame(Handles::Centred) {}

    std::string FileName;  // full path
    bool Stretch = false;  // true: stretched to the box; false: aspect kept inside it

    void Draw() override;
    std::string ClassName() const override { return "Pic"; }
    std::unique_ptr<PrintObject> Clone() const override;
    // Its stored row (and child rows) as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

private:
    std::string m_Told;  // the file last told as unreadable
};

// The error picture of the program folder, "bmp/error.bmp".
std::string ErrorPicturePath();

// The file dialog filter of the pictures a page object shows.
inline constexpr const char* kPictureFileFilter = "画像ファイル (*.jpg;*.jpeg;*.gif;*.bmp)|*.jpg;*.jpeg;*.gif;*.bmp";

}  // namespace dorn::printobjects
