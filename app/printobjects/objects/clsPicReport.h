#pragma once
// The picture report page object: a photo sheet split by a vertical line, header rows over
// a picture on the left, one or two title bands with their texts on the right, and an
// optional leader line. Both split lines can be dragged on the page.
//
// Header rows are numbered from 1; index 0 exists and stays empty.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/PrintObject.h"

namespace dorn::printobjects {

// HitTest answers on the split lines.
inline constexpr std::int16_t kHitVSplit = 101;
inline constexpr std::int16_t kHitTextSplit = 102;

class clsPicReport : public BoxFrame {
public:
    clsPicReport();

    // The leader line's target; both 0 means no leader line.
    std::int32_t LineX = 0, LineY = 0;
    std::string ImgFileName;  // full path of the picture
    std::string Title1 = "タイトル1";
    std::string Text1;
    bool ShowText2 = true;
    double VSplit = 0.5;      // the vertical split, a share of the width from the left
    double TextSplit = 0.75;  // the second title band's top, a share of the height from the top
    std::string Title2 = "タイトル2";
    std::string Text2;
    std::shared_ptr<PrintFont> TextFont;
    std::int32_t TextColor = 0;             // 0x00BBGGRR
    std::int32_t HeaderColor = 0xFFFFC0;    // RGB(192, 255, 255)

    void ClearHeader();
    void AddHeader(const std::string& Header, const std::string& Text);
    std::int32_t HeaderCount() const { return std::int32_t(labels_.size() - 1); }
    // "" outside 0..HeaderCount (row 0 too).
    std::string GetHeader(std::int32_t row) const;
    std::string GetHeaderText(std::int32_t row) const;

    // The split lines first, selected or not, then the box and its handles.
    std::int16_t HitTest(float X, float Y) override;
    // 101 and 102 put the split under the pointer, kept within 0.1-0.9 and 0.2-0.8; a box
    // of no width or height keeps its splits.
    void ChangeSize(std::int16_t Position, float X, float Y) override;
    void Draw() override;
    std::string ClassName() const override { return "PicReport"; }
    std::unique_ptr<PrintObject> Clone() const override;
    // Its stored row (and child rows) as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

private:
    // Left part: the header rows, then the picture or the request for one.
    void DrawHeaderAndPicture(double P);
    // Right part: the title bands and their texts.
    void DrawTitles(double P);

    std::vector<std::string> labels_, texts_;
};

}  // namespace dorn::printobjects
