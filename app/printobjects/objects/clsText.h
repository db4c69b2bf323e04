#pragma once
// The text box page object: an optional title line over a body text, each in its own font,
// in an optional frame with a background and an optional leader line to a point.

#include <memory>
#include <string>

#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/PrintObject.h"

namespace dorn::printobjects {

class clsText : public BoxFrame {
public:
    clsText();

    // The leader line's target; both 0 means no leader line.
    std::int32_t LineX = 0, LineY = 0;
    bool ShowTitle = true;
    std::string TitleText = "テキストタイトル";
    std::shared_ptr<PrintFont> TitleFont;
    std::string Text;
    std::shared_ptr<PrintFont> TextFont;
    // Frame, background and leader line.
    bool ShowBorder = true;
    std::int32_t BorderColor = 0;  // 0x00BBGGRR
    std::int32_t BorderWidth = 1;  // whole points
    std::int32_t BackColor = 0xFFFFFF;
    std::int32_t TextColor = 0;

    void Draw() override;
    std::string ClassName() const override { return "Text"; }
    std::unique_ptr<PrintObject> Clone() const override;
    // Its stored row (and child rows) as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

protected:
    std::int32_t MinHeight() const override;
};

}  // namespace dorn::printobjects
