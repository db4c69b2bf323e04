/*
 * Draws, copies, loads and saves a text box whose title band sits above its body text. Draw
 * measures the title first and gives the body whatever height is left. ReadStored builds a new box
 * from one row, finding columns by name, while WriteStored puts its fields into one INSERT, where
 * position matters. That goes through stored::insert, so a WriteTarget must be alive on the
 * calling thread.
 */
#include "app/printobjects/objects/clsText.h"

#include "app/printobjects/objects/stored_row.h"
#include "common/vb/numbers.h"

#include <QString>

#include "common/ui/page_document.h"

namespace dorn::printobjects {

// Sizes are in twips, 1440 to the inch, so a new box is about 1.7 by 1 inches.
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
    // Sets the frame's pen and brush back, so the handles do not start from the box's own colours
    // and line width. They come before the text, which is therefore drawn on top.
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
    // A title as high as the box or higher leaves no body to draw. Otherwise the body is inset 2%
    // on both sides: with a Width of 2500 it starts 50 in from Left and is 2400 wide.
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
    // Assigning the pointers instead would leave both boxes sharing one font, so an edit of one
    // would change the other.
    modFunc::CopyFont(TitleFont.get(), copy->TitleFont);
    modFunc::CopyFont(TextFont.get(), copy->TextFont);
    copy->Text = Text;
    copy->BackColor = BackColor;
    copy->BorderColor = BorderColor;
    copy->BorderWidth = BorderWidth;
    copy->TextColor = TextColor;
    return copy;
}

std::unique_ptr<PrintObject> clsText::ReadStored(const StoredRow& rs, const ReadPlace&) {
    using namespace stored;
    auto t = std::make_unique<clsText>();
    t->ShowTitle = Boolean(rs, "ShowTitle");
    // Qualified because inside the class a plain Text is the member, not the reader function.
    t->TitleText = stored::Text(rs, "TitleText");
    ReadBox(rs, *t);
    t->LineX = Position(rs, "LineX", Value(0));
    t->LineY = Position(rs, "LineY", Value(0));
    t->Text = stored::Text(rs, "Text");
    ReadFont(rs, "TitleFont", t->TitleFont);
    ReadFont(rs, "TextFont", t->TextFont);
    t->ShowBorder = Boolean(rs, "ShowBorder");
    t->BackColor = Long(rs, "BackColor", Value(16777215));
    t->BorderColor = Long(rs, "BorderColor", Value(0));
    t->TextColor = Long(rs, "TextColor", Value(0));
    t->BorderWidth = vb::CLng(PenPoints(rs, "BorderWidth", Value(1)));
    return t;
}

void clsText::WriteStored(std::int32_t no, std::int32_t i, PictureStore&) {
    using namespace stored;
    const auto& t = *this;
    // The order must match the column list below, where TextColor comes before BorderColor: 10
    // values, 6 for each font, then 6 more, 28 in all.
    std::vector<Value> v{no, i, t.Left, t.Top, t.Width, t.Height, t.LineX, t.LineY, t.ShowTitle, t.TitleText};
    addFont(v, t.TitleFont.get());
    addFont(v, t.TextFont.get());
    v.insert(v.end(), {Value(t.Text), Value(t.ShowBorder), Value(t.BackColor), Value(t.TextColor),
                       Value(t.BorderColor), Value(t.BorderWidth)});
    insert("T_印刷テキスト",
           {"No", "Index", "Left", "Top", "Width", "Height", "LineX", "LineY", "ShowTitle", "TitleText",
            DORN_FONT_COLUMNS("TitleFont"), DORN_FONT_COLUMNS("TextFont"), "Text", "ShowBorder", "BackColor", "TextColor",
            "BorderColor", "BorderWidth"},
           v);
}

}  // namespace dorn::printobjects
