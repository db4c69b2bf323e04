#pragma once
// The legend page object: an optional title line over rows, each a sample (point symbol,
// line, fill or picture) beside a text. The line samples are drawn by the map control with
// the map's own line types.
//
// Rows are numbered from 1; row 0 is a spare slot that is never drawn, copied or stored.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/PrintObject.h"

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::printobjects {

// Sample kinds of a row; any other kind draws no sample.
enum LegendIcon : std::int16_t { IconNone = 0, IconPoint = 1, IconLine = 2, IconFill = 3, IconPicture = 99 };

struct LegendItem {
    std::int16_t IconType = IconNone;
    // A point's symbol code, a line's position in the line-type codes, a fill's brush style.
    std::int16_t IconStyle = 0;
    std::int32_t IconColor = 0;  // 0x00BBGGRR
    std::string IconBMP;         // a picture row's file
    std::string Text;
};

class clsLegend : public BoxFrame {
public:
    clsLegend();

    bool ShowTitle = true;
    std::string TitleText = "凡例タイトル";
    std::shared_ptr<PrintFont> TitleFont;
    float SeparateValue = 0.4f;  // share of the width taken by the sample column
    std::shared_ptr<PrintFont> ListFont;
    bool ShowBorder = true;  // a frame with a white background

    // Binds as every object, with the map control that draws the line samples and the
    // line-type codes a line row's style indexes (copied).
    void Initialize(PrintForm* form, mapcontrol::IKelvra4* map, ui::PageDocument* view, std::vector<std::int32_t> lineTypes);
    using PrintObject::Initialize;

    std::int16_t MaxRows() const { return std::int16_t(rows_.size() - 1); }
    // Outside the rows: "" and the value dropped.
    std::string GetText(int row) const;
    void SetText(int row, const std::string& Value);
    // False past MaxRows, the arguments untouched; a negative row also shows the error box.
    bool GetIcon(int row, std::int16_t& IconType, std::int16_t& Style, std::int32_t& Color, std::string& BMPPath) const;
    bool SetIcon(int row, std::int16_t IconType, std::int16_t Style, std::int32_t Color, const std::string& BMPPath);
    // Appends a row; its number, the new MaxRows.
    std::int32_t AddList(const std::string& Text, std::int16_t IconType, std::int16_t Style, std::int32_t Color,
                         const std::string& BMPPath);
    void ClearList();

    // Any failing step ends the pass without a window; what was drawn stays.
    void Draw() override;
    std::string ClassName() const override { return "Legend"; }
    std::unique_ptr<PrintObject> Clone() const override;
    // Its stored row (and child rows) as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

protected:
    std::int32_t MinHeight() const override { return TitledMinHeight(ShowTitle, TitleBoxHeight(TitleFont.get())); }

private:
    void DrawRows();
    void DrawLineSample(double cellLeft, double cellTop, double cellWidth, double cellHeight, double yc,
                        const LegendItem& row);

    std::vector<LegendItem> rows_;
    mapcontrol::IKelvra4* map_ = nullptr;
    std::vector<std::int32_t> lineTypes_;
};

}  // namespace dorn::printobjects
