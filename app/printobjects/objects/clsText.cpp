#include "app/printobjects/objects/clsText.h"

#include <QString>

#include "common/ui/page_document.h"

namespace dorn::printobjects {

clsText::clsText() : BoxFrame(Handles::Outside) {
    Height = 1500;
    Width = 2500;
    TitleFont = std::make_shared<PrintFont>();
    TitleFont->Size = 11;
    TextFont = std::make_shared<PrintFont>();
    TextFont->Size = 10;
}

std::int32_t clsText::MinHeight() const { return TitledMinHeight(ShowTitle, TitleBoxHeight(TitleFont.get())); }

void clsText::Draw() {
    ui::PageDocument* page = view();
    if (!page) return;
    const double R = double(Left) + Width, B = double(Top) + Height;
    page->setPenStyle(ui::PenSolid);
    page->setPenWidthPoints(BorderWidth);
    page->setPenColor(std::uint32_t(BorderColor));
    page->setBrushStyle(ui::BrushSolid);
    if (ShowBorder) {
        // The frame is drawn over the leader line, which so seems to leave its edge.
        if (LineX != 0 || LineY != 0) page->drawLine(Left + Width / 2.0, Top + Height / 2.0, LineX, LineY);
        page->setBrushColor(std::uint32_t(BackColor));
        page->drawRect(Left, Top, R, B);
    }
    page->setPenColor(0);
    page->setBrushColor(0xFFFFFF);
    page->setPenWidthTwips(1);
    if (Selected) DrawHandles();
    page->setTextColor(0);
    std::int32_t h = 0;
    if (ShowTitle) {
        SetPageFont(*page, TitleFont.get());
        h = TitleBoxHeight(TitleFont.get());
        page->setTextAlign(7);
        page->setTextColor(std::uint32_t(TextColor));
        page->drawTextBox(QString::fromStdString(TitleText), Left, Top, Width, h);
    }
    if (Height > h) {
        SetPageFont(*page, TextFont.get());
        page->setTextAlign(0);
        page->setTextColor(std::uint32_t(TextColor));
        // In doubles: a box near the 32-bit limits has a body beyond them.
        page->drawTextBox(QString::fromStdString(Text), Left + 0.02 * Width, double(Top) + h, 0.96 * Width,
                          double(Height) - h);
    }
}

std::unique_ptr<PrintObject> clsText::Clone() const {
    auto copy = std::make_unique<clsText>();
    PlaceCopy(*copy);
    copy->TitleText = TitleText;
    copy->ShowBorder = ShowBorder;
    copy->ShowTitle = ShowTitle;
    modFunc::CopyFont(TitleFont.get(), copy->TitleFont);
    modFunc::CopyFont(TextFont.get(), copy->TextFont);
    copy->Text = Text;
    copy->BackColor = BackColor;
    copy->BorderColor = BorderColor;
    copy->BorderWidth = BorderWidth;
    copy->TextColor = TextColor;
    return copy;
}

}  // namespace dorn::printobjects
