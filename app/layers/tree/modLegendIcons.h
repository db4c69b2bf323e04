#pragma once
// Legend pictures of the layer tree: a small vector drawing per layer and per class (a
// point symbol, a line sample, a polygon, two circles, a letter, a tinted mesh) in the
// colours of the layer or class, drawn afresh from the layer table and the class styles on
// every rebuild. The 16-pixel pictures are shared with the print layout's layer list.

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modLegendIcons {

using mapcontrol::COLORREF;

// An off-screen square with the drawing rules the pictures are designed for: polygons
// filled by the even-odd rule, and lines and ellipse boxes that leave out their end point
// and their right and bottom edges. The pen and fill last set stay for the next drawing.
class IconSurface {
public:
    IconSurface(int size, COLORREF background);
    // Drops the background picture and paints the background colour.
    void clear();
    // Placed at the top-left corner, unscaled.
    void setBackgroundPicture(const QImage& picture);
    void setPen(COLORREF colour, int width);
    // Fill style 0 solid, 1 falling diagonals, 2 cross, 3 diagonal cross, 4 rising
    // diagonals, 5 horizontal, 6 vertical; any other style leaves the inside unfilled.
    void setFill(COLORREF colour, int style = 0);
    void polygon(std::initializer_list<QPoint> points);
    // The ellipse inscribed in the box with corners a and b.
    void ellipse(QPoint a, QPoint b);
    // Lines from point to point, in the pen colour unless a colour is named.
    void line(std::initializer_list<QPoint> points, std::optional<COLORREF> colour = std::nullopt);
    QImage& image() { return image_; }
    int size() const { return size_; }

private:
    int size_;
    COLORREF background_;
    QImage image_;
    COLORREF pen_ = 0;
    int penWidth_ = 1;
    COLORREF fill_ = 0;
    int fillStyle_ = 0;
};

struct Icon {
    std::string key;
    QImage image;
};

struct LegendIcons {
    std::vector<Icon> small;  // 16 pixels: layers, catch-all and class pictures
    std::vector<Icon> large;  // 32 pixels: class pictures of the sub-layer legend
};

// The 33 stock pictures of the tree, in their order: lamps, the project, rasters, the
// grey symbols of hidden layers ("_L..Off") and hidden classes ("_S..Off"), bitmaps.
const std::vector<Icon>& StockPictures();
// A stock picture by key; a null image for a key that is not stock.
QImage StockPicture(const std::string& key);

// The 16-pixel picture of a layer (its kind's drawing and the label mark).
QImage LayerIcon(const LayerEntry& entry);

// How a layer picture is drawn for a list other than the layer panel's.
struct LayerIconStyle {
    bool blackOutline = false;  // polygons and circles outlined in black, not in the outline colour
    bool subLayerMark = false;  // the S mark of a classified layer, under the label mark
    // Drawn, after the error box, when the kind's drawing fails (an unreadable bitmap
    // symbol); a null image leaves what was drawn.
    QImage placeholder;
};
QImage LayerIcon(const LayerEntry& entry, const LayerIconStyle& style);
// The same drawn on a 16-pixel surface kept for many icons (its painting engine is made
// once); the picture returned is a copy of its own.
QImage LayerIcon(IconSurface& surface, const LayerEntry& entry, const LayerIconStyle& style);

// The small letter S of a classified layer or class in the top-left corner.
void SubLayerMark(IconSurface& surface);

// Every layer's picture and, for layers with an attribute table, the catch-all and class
// pictures of its rows in T_サブレイヤ設定. A step that fails is reported with the error
// box and the build goes on. The map draws the 32-pixel line samples.
LegendIcons BuildLegendIcons(mapcontrol::IKelvra4& map);

// The mean of two colours per channel, halves to even.
COLORREF MiddleColour(COLORREF a, COLORREF b);

}  // namespace dorn::modLegendIcons
