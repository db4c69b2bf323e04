#include <QPainter>

#include "app/layers/tree/modLegendIcons.h"
#include "tests/app/layers/bridge_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace L = dorn::modLegendIcons;

namespace {

QRgb rgbOf(COLORREF c) { return qRgb(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)); }

class LegendIconsTest : public BridgeFixture {
protected:
    const L::Icon* find(const std::vector<L::Icon>& icons, const std::string& key) {
        for (const auto& i : icons)
            if (i.key == key) return &i;
        return nullptr;
    }
    std::vector<std::string> keys(const std::vector<L::Icon>& icons) {
        std::vector<std::string> out;
        for (const auto& i : icons) out.push_back(i.key);
        return out;
    }
};

TEST_F(LegendIconsTest, StockPicturesInTheirOrder) {
    const auto& stock = L::StockPictures();
    ASSERT_EQ(stock.size(), 33u);
    EXPECT_EQ(stock.front().key, "lampOn");
    EXPECT_EQ(stock[12].key, "_L01Off10");
    EXPECT_EQ(stock.back().key, "_S01Off99");
    for (const auto& icon : stock) EXPECT_EQ(icon.image.size(), QSize(16, 16)) << icon.key;
}

TEST_F(LegendIconsTest, StarCentreStaysUnfilledAndLabelMarkHasAHalo) {
    const auto i = addLayer("S", LTypePoint);
    entry(i).Style = 4;
    entry(i).Color = 0x0000FF;
    entry(i).AtrLabNo = 1;
    const QImage star = L::LayerIcon(entry(i));
    EXPECT_EQ(star.pixel(8, 8), qRgb(255, 255, 255));  // the even-odd centre of the star
    int filled = 0;  // the arms are filled
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) filled += star.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(filled, 3);
    // The label mark: black strokes with white beside them in the top-left corner.
    int black = 0, white = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            black += star.pixel(x, y) == qRgb(0, 0, 0);
            white += star.pixel(x, y) == qRgb(255, 255, 255);
        }
    EXPECT_GT(black, 3);
    EXPECT_GT(white, 3);
}

TEST_F(LegendIconsTest, HatchDirections) {
    struct Case {
        int style;
        QPoint on, off;  // a pixel of the hatch, and its mirror across the diagonal
    };
    // On a 32-pixel surface, a 16-pixel run of hatch: falling diagonals colour (x, y) and
    // (x + 1, y + 1); rising ones (x, y) and (x + 1, y - 1).
    L::IconSurface s(32, 0xFFFFFF);
    auto fill = [&](int style) {
        s.clear();
        s.setPen(0x000000, 1);
        s.setFill(0x0000FF, style);
        s.polygon({{0, 0}, {31, 0}, {31, 31}, {0, 31}, {0, 0}});
        return s.image();
    };
    auto diagonal = [](const QImage& img, int dy) {
        // Fraction of hatch pixels whose neighbour one step along the direction is hatch too.
        int along = 0, all = 0;
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x)
                if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                    ++all;
                    along += img.pixel(x + 1, y + dy) == qRgb(255, 0, 0);
                }
        return all ? double(along) / all : 0.0;
    };
    const QImage falling = fill(1), rising = fill(4), horizontal = fill(5), vertical = fill(6);
    EXPECT_GT(diagonal(falling, 1), 0.9);
    EXPECT_LT(diagonal(falling, -1), 0.1);
    EXPECT_GT(diagonal(rising, -1), 0.9);
    EXPECT_GT(diagonal(horizontal, 0), 0.9);
    EXPECT_LT(diagonal(vertical, 0), 0.1);
    EXPECT_EQ(fill(0).pixel(10, 10), qRgb(255, 0, 0));  // solid
    EXPECT_NE(fill(1).pixel(10, 11), fill(1).pixel(11, 11));
}

TEST_F(LegendIconsTest, EndPointsAndRightEdgesAreLeftOut) {
    L::IconSurface s(16, 0xFFFFFF);
    s.setPen(0x000000, 1);
    s.line({{2, 5}, {10, 5}});
    EXPECT_EQ(s.image().pixel(9, 5), qRgb(0, 0, 0));
    EXPECT_EQ(s.image().pixel(10, 5), qRgb(255, 255, 255));
    s.clear();
    s.setFill(0x000000, 0);
    s.ellipse({3, 3}, {13, 13});
    EXPECT_EQ(s.image().pixel(8, 13), qRgb(255, 255, 255));
    EXPECT_EQ(s.image().pixel(8, 12), qRgb(0, 0, 0));
}

TEST(LegendIconsColours, MiddleColourHalvesToEven) {
    EXPECT_EQ(L::MiddleColour(0x000000, 0xFFFFFF), 0x808080u);
    EXPECT_EQ(L::MiddleColour(0x010101, 0x020202), 0x020202u);
    EXPECT_EQ(L::MiddleColour(0x020202, 0x030303), 0x020202u);
}

TEST_F(LegendIconsTest, KeysOfEveryLayerAndClass) {
    const auto p = addLayer("P", LTypePoint);
    entry(p).HasAttrTable = true;
    entry(p).Style = 1;
    const auto g = addLayer("G", LTypePolygon);
    entry(g).HasAttrTable = true;
    entry(g).FillMode = false;  // stored outline on: outline in PgnColor
    entry(g).Color = 0x0000FF;
    entry(g).PgnColor = 0x00FF00;
    const auto l = addLayer("L", LTypeLine);
    entry(l).HasAttrTable = true;
    addLayer("N", LTypePoint);  // classes stored, but no attribute table
    addLayer("E", LTypeEllipse);
    G::Layers.append(LayerEntry{});  // deleted: no icon
    const auto m = addLayer("M", LTypeMesh);
    entry(m).HasAttrTable = true;
    auto row = [&](const char* code, int index, int style, bool outline) {
        db().Execute(
            "INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Style], [FillMode], [ColorR], [ColorG], [ColorB], "
            "[PgnColorR], [PgnColorG], [PgnColorB]) VALUES (?, ?, ?, ?, 0, 0, 255, 0, 128, 0)",
            {code, index, style, outline});
    };
    row("P", 1, 99, false);
    row("P", 2, 1, false);
    row("G", 1, 2, true);
    row("L", 1, 1, false);
    row("N", 1, 1, false);
    row("M", 1, 0, false);
    const auto icons = L::BuildLegendIcons(map);
    EXPECT_EQ(keys(icons.small), (std::vector<std::string>{"P", "P_9999", "P_1", "P_2", "G", "G_9999", "G_1", "L",
                                                           "L_9999", "L_1", "N", "E", "M", "M_9999", "M_1"}));
    EXPECT_EQ(keys(icons.large), (std::vector<std::string>{"P_1", "P_2", "G_1", "L_1", "M_1"}));
    // The polygon's outline in PgnColor, its inside in Color.
    const QImage& poly = find(icons.small, "G")->image;
    EXPECT_EQ(poly.pixel(6, 3), rgbOf(0x00FF00));
    EXPECT_EQ(poly.pixel(8, 8), rgbOf(0x0000FF));
    // A square class after a bitmap class: a plain white background.
    const QImage& square = find(icons.large, "P_2")->image;
    EXPECT_EQ(square.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(square.pixel(16, 16), qRgb(0, 0, 255));
    // Mesh classes: the class mark alone, and a blank large picture.
    const QImage& meshLarge = find(icons.large, "M_1")->image;
    EXPECT_EQ(meshLarge.pixel(16, 16), qRgb(255, 255, 255));
    // The line class sample is drawn by the map control's line drawer.
    const QImage& lineLarge = find(icons.large, "L_1")->image;
    int drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) drawn += lineLarge.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 10);
    // A second build gives the same keys again.
    EXPECT_EQ(keys(L::BuildLegendIcons(map).small).size(), icons.small.size());

    // A contact sheet of every picture, for review.
    QImage sheet(16 * 12, 16 * 6 + 40, QImage::Format_RGB32);
    sheet.fill(Qt::lightGray);
    QPainter painter(&sheet);
    int n = 0;
    for (const auto& icon : L::StockPictures()) painter.drawImage((n % 12) * 16, (n / 12) * 16, icon.image), ++n;
    n = 36;
    for (const auto& icon : icons.small) painter.drawImage((n % 12) * 16, (n / 12) * 16, icon.image), ++n;
    for (std::size_t k = 0; k < icons.large.size(); ++k) painter.drawImage(int(k) * 34, 16 * 6 + 4, icons.large[k].image);
    painter.end();
    sheet.save(QString::fromStdString(std::string(DORN_BIN_DIR) + "/../tests/legend_icons.png"));
}

}  // namespace
