/*
 * Draws, hit-tests, resizes and copies a photo sheet. Draw sets the font, text colour and header
 * fill on the page and then calls DrawHeaderAndPicture and DrawTitles, which rely on that state
 * and are given the left part's width, so neither is meant to run alone. The split codes HitTest
 * returns go back into ChangeSize, which changes VSplit or TextSplit, and the next Draw lays
 * everything out from those two shares. labels_ and texts_ run in parallel and must stay the same
 * length, because one row number indexes both.
 */
#include "app/printobjects/objects/clsPicReport.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/printobjects/objects/picture_cache.h"
#include "common/ui/page_document.h"

namespace dorn::printobjects {

namespace {
constexpr double kSplitReach = 45;  // twips either side of a split line, whatever the zoom

// The picture test: a file that is there, not a folder named with a trailing separator.
bool IsPictureFile(const std::string& name) {
    if (name.empty() || name.back() == '\\' || name.back() == '/') return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}
}  // namespace

clsPicReport::clsPicReport() : BoxFrame(Handles::Outside) {
    Height = 3000;
    Width = 4500;
    TextFont = std::make_shared<PrintFont>();
    TextFont->Size = 8;
    // ClearHeader has to come before AddHeader: it puts in the blank row 0, and without it the
    // first label would land at index 0 and HeaderCount would be one short.
    ClearHeader();
    for (const char* label : {"ヘッダ1", "ヘッダ2", "ヘッダ3"}) AddHeader(label, "");
}

void clsPicReport::ClearHeader() {
    labels_.assign(1, std::string());
    texts_.assign(1, std::string());
}

void clsPicReport::AddHeader(const std::string& Header, const std::string& Text) {
    labels_.push_back(Header);
    texts_.push_back(Text);
}

std::string clsPicReport::GetHeader(std::int32_t row) const {
    // The upper bound is inclusive because the vectors hold HeaderCount() + 1 entries, the blank
    // one included.
    return row >= 0 && row <= HeaderCount() ? labels_[std::size_t(row)] : std::string();
}

std::string clsPicReport::GetHeaderText(std::int32_t row) const {
    return row >= 0 && row <= HeaderCount() ? texts_[std::size_t(row)] : std::string();
}

// Near the crossing of the two lines the vertical split wins, as it is tested first. With Left 0,
// Width 4500 and VSplit 0.5 the line is at 2250 and answers between 2205 and 2295, both ends
// excluded. The text split answers just to the right of that line, and not at all while the second
// band is hidden.
std::int16_t clsPicReport::HitTest(float X, float Y) {
    const double x = X, y = Y, T = Top, B = double(Top) + Height, R = double(Left) + Width;
    const double splitX = Left + Width * VSplit, textY = Top + Height * TextSplit;
    if (std::abs(x - splitX) < kSplitReach && T < y && y < B) return kHitVSplit;
    // The split's position is held in single precision for this test.
    if (std::abs(y - textY) < kSplitReach && double(float(splitX)) < x && x < R && ShowText2) return kHitTextSplit;
    return BoxFrame::HitTest(X, Y);
}

// The pointer is turned into a share of the box, so the splits keep their proportions when the box
// is resized. With Left 0 and Width 4500, a pointer at 225 gives 0.05, which is raised to 0.1.
void clsPicReport::ChangeSize(std::int16_t Position, float X, float Y) {
    if (Position == kHitVSplit) {
        if (Width != 0) VSplit = std::clamp((double(X) - Left) / Width, 0.1, 0.9);
    } else if (Position == kHitTextSplit) {
        if (Height != 0) TextSplit = std::clamp((double(Y) - Top) / Height, 0.2, 0.8);
    } else {
        BoxFrame::ChangeSize(Position, X, Y);
    }
}

void clsPicReport::Draw() {
    ui::PageDocument* page = view();
    if (!page) return;
    const double L = Left, T = Top, W = Width, H = Height, R = L + W, B = T + H;
    page->setPenStyle(ui::PenSolid);
    page->setPenColor(0);
    // Drawn first, so the sheet's white ground hides its part inside the box.
    if (LineX != 0 || LineY != 0) page->drawLine(L + W / 2, T + H / 2, LineX, LineY);
    page->setBrushColor(0xFFFFFF);
    page->setBrushStyle(ui::BrushSolid);
    page->setPenStyle(ui::PenDash);
    page->drawRect(L, T, R, B);
    BeginWithHandles();
    SetPageFont(*page, TextFont.get());
    page->setTextAlign(6);
    page->setTextColor(std::uint32_t(TextColor));
    page->setBrushColor(std::uint32_t(HeaderColor));
    page->setBrushStyle(ui::BrushSolid);
    page->setPenColor(0);
    const double P = W * VSplit;
    DrawHeaderAndPicture(P);
    DrawTitles(P);
    // The closing outline goes over the finished contents, so the fill must be off here; a solid
    // brush would paint over the header rows, the picture and the texts.
    page->setBrushStyle(ui::BrushNone);
    page->setPenStyle(ui::PenSolid);
    page->setPenColor(0);
    page->drawLine(L + P, T, L + P, B);
    page->drawRect(L, T, R, B);
}

void clsPicReport::DrawHeaderAndPicture(double P) {
    ui::PageDocument& page = *view();
    const double L = Left, T = Top, B = T + Height;
    const int n = HeaderCount();
    double M = 0;
    for (int i = 1; i <= n; ++i) M = std::max(M, page.textWidth(QString::fromStdString(labels_[std::size_t(i)])) * 1.1);
    // The label column is as wide as the widest label plus a tenth, and the text column gets the
    // rest. Labels wider than the left part are held to nine tenths of it: with P 2250, M 600
    // gives 600 and 1650, while M 3000 gives 2025 and 225.
    const double C1 = M <= P ? M : 0.9 * P, C2 = M <= P ? P - M : 0.1 * P;
    double y = 0;
    for (int i = 1; i <= n; ++i) {
        const QString label = QString::fromStdString(labels_[std::size_t(i)]);
        const QString text = QString::fromStdString(texts_[std::size_t(i)]);
        const double h = 1.5 * std::max(page.textHeight(label), page.textHeight(text));
        page.setPenStyle(ui::PenNone);
        page.drawRect(L, T + y, L + C1, T + y + h);
        page.drawTextBox(label, L + 0.025 * C1, T + y, 0.95 * C1, h, false);
        page.drawTextBox(text, L + C1 + 0.025 * C2, T + y, 0.95 * C2, h, false);
        // The first row needs no dotted line, since its top is the edge of the box.
        if (i > 1) {
            page.setPenStyle(ui::PenDot);
            page.drawLine(L, T + y, L + P, T + y);
        }
        y += h;
    }
    page.setPenStyle(ui::PenSolid);
    page.setPenColor(0);
    page.drawLine(L, T + y, L + P, T + y);
    const double G = T + y;
    // A picture that cannot be decoded leaves the area empty.
    if (IsPictureFile(ImgFileName)) {
        // The size asked for uses the same 0.95 shares as the drawPicture call below; change both
        // together.
        const QImage picture =
            LoadPicture(ImgFileName, DrawnSize(0.95 * P, 0.95 * (B - G), page.resolution()), true);
        if (!picture.isNull())
            page.drawPicture(picture, L + 0.025 * P, G + 0.025 * (B - G), 0.95 * P, 0.95 * (B - G), ui::PictureKeepAspect);
    } else {
        page.setTextAlign(7);
        page.drawTextBox(QStringLiteral("画像を指定してください。"), L, G, P, B - G);
    }
}

void clsPicReport::DrawTitles(double P) {
    ui::PageDocument& page = *view();
    const double L = Left, T = Top, W = Width, H = Height, R = L + W;
    const double Q = W - P;
    const double T1 = 1.5 * page.textHeight(QString::fromStdString(Title1));
    const double T2 = 1.5 * page.textHeight(QString::fromStdString(Title2));
    page.setPenStyle(ui::PenNone);
    page.drawRect(L + P, T, R, T + T1);
    page.setTextAlign(7);
    page.drawTextBox(QString::fromStdString(Title1), L + P, T, Q, T1, false);
    page.setPenStyle(ui::PenDot);
    page.drawLine(L + P, T + T1, R, T + T1);
    page.setTextAlign(0);
    // The first text ends at the second band's top whether or not the band is shown.
    const double S1 = H * TextSplit - T1;
    // Worked example: H 3000 and TextSplit 0.75 put the split at 2250. With T1 300, S1 is 1950,
    // and the text box is 1852.5 high, starting 48.75 below the title band.
    page.drawTextBox(QString::fromStdString(Text1), L + P + 0.025 * Q, T + T1 + 0.025 * S1, 0.95 * Q, 0.95 * S1);
    if (!ShowText2) return;
    const double Y2 = H * TextSplit;
    page.setPenStyle(ui::PenNone);
    page.drawRect(L + P, T + Y2, R, T + Y2 + T2);
    page.setPenStyle(ui::PenSolid);
    page.drawLine(L + P, T + Y2, R, T + Y2);
    page.setPenStyle(ui::PenDot);
    page.drawLine(L + P, T + Y2 + T2, R, T + Y2 + T2);
    page.setTextAlign(7);
    page.drawTextBox(QString::fromStdString(Title2), L + P, T + Y2, Q, T2, false);
    page.setTextAlign(0);
    const double S2 = (1 - TextSplit) * H - T2;
    page.drawTextBox(QString::fromStdString(Text2), L + P + 0.025 * Q, T + Y2 + T2 + 0.025 * S2, 0.95 * Q, 0.95 * S2);
}

std::unique_ptr<PrintObject> clsPicReport::Clone() const {
    auto copy = std::make_unique<clsPicReport>();
    PlaceCopy(*copy);
    copy->ImgFileName = ImgFileName;
    copy->Title1 = Title1;
    copy->Text1 = Text1;
    copy->ShowText2 = ShowText2;
    copy->Title2 = Title2;
    copy->Text2 = Text2;
    copy->TextColor = TextColor;
    copy->HeaderColor = HeaderColor;
    copy->VSplit = VSplit;
    copy->TextSplit = TextSplit;
    modFunc::CopyFont(TextFont.get(), copy->TextFont);
    // The constructor has already put three rows into the copy, so they are cleared before this
    // sheet's own rows are added.
    copy->ClearHeader();
    for (int i = 1; i <= HeaderCount(); ++i) copy->AddHeader(labels_[std::size_t(i)], texts_[std::size_t(i)]);
    return copy;
}

}  // namespace dorn::printobjects
