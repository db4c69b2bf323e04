/*
 * Paints the small legend pictures with QPainter: fixed stock pictures, one picture per layer, and
 * one per class row read from T_サブレイヤ設定. The shape functions set the pen and fill of an
 * IconSurface and paint straight into its pixels, so the order of calls decides what stays
 * visible. drawLayer picks the shape by layer type for both LayerIcon and BuildLegendIcons.
 * Failures inside a step are reported there, and the rest of the build goes on.
 */
#include "app/layers/tree/modLegendIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

#include "app/startup/modFunc.h"
#include "common/dao/dao.h"
#include "common/vb/numbers.h"

namespace dorn::modLegendIcons {
namespace {

namespace G = modGlobal;
using namespace dorn::mapcontrol;

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kHidden = 0xA0A0A0;  // the grey of hidden layers' symbols

// A COLORREF holds red in its lowest byte and blue in the third: 0xF0D0A0 is red 0xA0, green 0xD0,
// blue 0xF0. The hexadecimal colours below read that way.
QColor qcolor(COLORREF c) { return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)); }

COLORREF rgb(int r, int g, int b) {
    return COLORREF(r & 255) | COLORREF(g & 255) << 8 | COLORREF(b & 255) << 16;
}

Qt::BrushStyle hatch(int style) {
    switch (style) {
    case 0: return Qt::SolidPattern;
    case 1: return Qt::FDiagPattern;
    case 2: return Qt::CrossPattern;
    case 3: return Qt::DiagCrossPattern;
    case 4: return Qt::BDiagPattern;
    case 5: return Qt::HorPattern;
    case 6: return Qt::VerPattern;
    default: return Qt::NoBrush;
    }
}

// The point symbols of both sizes, in the fill colour with a black outline.
bool pointSymbol(IconSurface& s, int style, COLORREF fill) {
    const bool big = s.size() >= 32;
    // Each vertex names a position for both sizes, because the large one is not a plain doubling:
    // a corner at 13 of 16 goes to 29 of 32, keeping the three-pixel margin.
    auto P = [&](int x16, int y16, int x32, int y32) { return big ? QPoint(x32, y32) : QPoint(x16, y16); };
    s.setPen(kBlack, 1);
    s.setFill(fill, 0);
    switch (style) {
    case 0: s.polygon({P(3, 13, 3, 29), P(8, 3, 16, 3), P(13, 13, 29, 29), P(3, 13, 3, 29)}); return true;
    case 1:
    case 10:
        s.polygon({P(4, 12, 4, 28), P(4, 4, 4, 4), P(12, 4, 28, 4), P(12, 12, 28, 28), P(4, 12, 4, 28)});
        if (style == 10) {
            s.line({P(4, 4, 4, 4), P(12, 4, 28, 4), P(12, 12, 28, 28), P(4, 12, 4, 28), P(4, 4, 4, 4)}, kBlack);
            s.line({P(8, 4, 16, 4), P(8, 12, 16, 28)}, kBlack);
            s.line({P(4, 8, 4, 16), P(12, 8, 28, 16)}, kBlack);
        }
        return true;
    case 2: s.ellipse(P(3, 3, 3, 3), P(13, 13, 29, 29)); return true;
    case 3: s.polygon({P(8, 3, 16, 3), P(3, 8, 3, 16), P(8, 13, 16, 29), P(13, 8, 29, 16), P(8, 3, 16, 3)}); return true;
    // This outline crosses itself, so under the even-odd rule the pentagon in the middle counts as
    // outside and stays unfilled.
    case 4:
        s.polygon({P(8, 3, 16, 3), P(3, 13, 3, 29), P(13, 5, 29, 10), P(3, 5, 3, 10), P(13, 13, 29, 29), P(8, 3, 16, 3)});
        return true;
    case 5: s.polygon({P(3, 3, 3, 3), P(13, 3, 29, 3), P(8, 13, 16, 29), P(3, 3, 3, 3)}); return true;
    // An unknown style paints nothing. The callers here ignore the result, so the legend then
    // shows a picture without a symbol.
    default: return false;
    }
}

void lineSample(IconSurface& s, COLORREF c) {
    s.setPen(c, 2);
    s.line({{2, 12}, {6, 6}});
    s.line({{6, 6}, {10, 10}});
    s.line({{10, 10}, {14, 4}});
}

void polygonShape(IconSurface& s, COLORREF pen, COLORREF fill) {
    s.setPen(pen, 1);
    s.setFill(fill, 0);
    s.polygon({{4, 13}, {2, 7}, {6, 7}, {6, 3}, {13, 3}, {12, 13}, {4, 13}});
}

void circles(IconSurface& s, COLORREF pen, COLORREF fill) {
    s.setPen(pen, 1);
    s.setFill(fill, 0);
    s.ellipse({15, 0}, {5, 10});
    s.ellipse({8, 7}, {0, 15});
}

void letter(IconSurface& s, COLORREF c) {
    s.setPen(c, 1);
    s.line({{3, 14}, {7, 1}});
    s.line({{11, 14}, {7, 1}});
    s.line({{4, 9}, {10, 9}});
    s.line({{12, 14}, {8, 1}}, kGrey);
}

// Painted from the bottom up: the whole square in the first colour, a stepped area in the mean of
// both, a smaller one in the second. Each covers part of the one before, so the order must stay.
void mesh(IconSurface& s, const LayerEntry& e) {
    const auto c1 = static_cast<COLORREF>(e.Color), c2 = static_cast<COLORREF>(e.Color2);
    const COLORREF m = MiddleColour(c1, c2);
    s.setPen(c1, 1);
    s.setFill(c1, 0);
    s.polygon({{0, 0}, {0, 15}, {15, 15}, {15, 0}, {0, 0}});
    s.setPen(m, 1);
    s.setFill(m, 0);
    s.polygon({{14, 14}, {0, 14}, {0, 12}, {2, 12}, {2, 2}, {7, 2}, {7, 0}, {11, 0}, {11, 2}, {14, 2}, {14, 14}});
    s.setPen(c2, 1);
    s.setFill(c2, 0);
    s.polygon({{11, 2}, {7, 2}, {7, 7}, {2, 7}, {2, 11}, {11, 11}});
    if (!e.FillMode) {
        s.setPen(static_cast<COLORREF>(e.PgnColor), 1);
        for (int v : {2, 7, 12}) {
            s.line({{v, 0}, {v, 15}});
            s.line({{0, v}, {15, v}});
        }
    }
}

// The white strokes run one pixel to either side of the slanting black ones and come first, as a
// rim that keeps the mark readable on a dark symbol. Strokes reaching y -4 are cut off at the top
// edge.
void labelMark(IconSurface& s) {
    s.setPen(kWhite, 1);
    s.line({{6, 5}, {3, -4}});
    s.line({{3, 5}, {0, -4}});
    s.line({{1, 5}, {4, -4}});
    s.line({{-1, 5}, {2, -4}});
    s.setPen(kBlack, 1);
    s.line({{0, 5}, {3, -4}});
    s.line({{4, 5}, {1, -4}});
    s.line({{5, 5}, {2, -4}});
    s.line({{1, 3}, {4, 3}});
}

// The kind's drawing of a layer picture; a bitmap that cannot be read raises.
void drawLayer(IconSurface& s, const LayerEntry& e, bool blackOutline = false) {
    const auto colour = static_cast<COLORREF>(e.Color);
    // A requested black outline wins; otherwise FillMode makes the edge merge with the fill, and
    // without it PgnColor shows.
    const COLORREF outline = blackOutline ? kBlack : e.FillMode ? colour : static_cast<COLORREF>(e.PgnColor);
    switch (e.Type) {
    case LTypePoint:
        // Style 99 pastes a picture file at its own size, so what reaches beyond the surface is
        // cut off. The file is read before anything is painted, so a failed read leaves the
        // surface as it was.
        if (e.Style == 99) {
            QImage picture;
            if (!picture.load(QString::fromStdString(G::BmpDir + e.BMPPath)))
                throw std::runtime_error("シンボルのビットマップを読めません: " + G::BmpDir + e.BMPPath);
            s.setBackgroundPicture(picture);
        } else {
            pointSymbol(s, e.Style, colour);
        }
        break;
    case LTypeLine: lineSample(s, colour); break;
    case LTypePolygon: polygonShape(s, outline, colour); break;
    case LTypeCircle: circles(s, outline, colour); break;
    case LTypeText: letter(s, colour); break;
    case LTypeMesh: mesh(s, e); break;
    default: break;
    }
}

// The grey picture of a hidden layer or class: the kind's drawing in grey, with the S mark
// for a class.
QImage hiddenPicture(int kind, int style, bool cls) {
    IconSurface s(16, kWhite);
    s.clear();
    if (cls) SubLayerMark(s);
    LayerEntry e;
    e.Type = static_cast<std::int16_t>(kind);
    e.Style = static_cast<std::int16_t>(style);
    e.Color = static_cast<std::int32_t>(kHidden);
    // This lighter grey shows in the mesh, whose middle area becomes the mean per channel: (160 +
    // 224) / 2 = 192, or 0xC0.
    e.Color2 = static_cast<std::int32_t>(0xE0E0E0);
    e.PgnColor = static_cast<std::int32_t>(kGrey);
    // Gives polygons and circles an outline in the grey of their fill, and leaves the grid out of
    // the mesh.
    e.FillMode = true;
    // For style 99 drawLayer would look for a bitmap file; a fixed framed drawing is used instead,
    // so the stock needs no file.
    if (kind == LTypePoint && style == 99) {
        s.setPen(kGrey, 1);
        s.setFill(0xE0E0E0, 0);
        s.polygon({{3, 4}, {13, 4}, {13, 12}, {3, 12}, {3, 4}});
        s.line({{4, 10}, {7, 7}, {9, 9}, {12, 6}});
    } else {
        drawLayer(s, e);
    }
    return s.image();
}

QImage lamp(COLORREF fill) {
    IconSurface s(16, kWhite);
    s.clear();
    s.setPen(0x404040, 1);
    s.setFill(fill, 0);
    s.ellipse({3, 3}, {14, 14});
    return s.image();
}

QImage bitmapPicture(bool cls) {
    IconSurface s(16, kWhite);
    s.clear();
    if (cls) SubLayerMark(s);
    s.setPen(0x804000, 1);
    s.setFill(0xF0D0A0, 0);
    s.polygon({{3, 4}, {13, 4}, {13, 12}, {3, 12}, {3, 4}});
    s.line({{4, 10}, {7, 7}, {9, 9}, {12, 6}}, 0x008000);
    return s.image();
}

QImage rasterPicture(bool on) {
    IconSurface s(16, kWhite);
    s.clear();
    s.setPen(on ? 0x606060 : 0xA0A0A0, 1);
    s.setFill(on ? 0xE0C080 : 0xE0E0E0, 0);
    s.polygon({{1, 3}, {15, 3}, {15, 13}, {1, 13}, {1, 3}});
    if (on) {
        s.setPen(0x208020, 1);
        s.setFill(0x40B040, 0);
        s.polygon({{2, 12}, {6, 7}, {9, 10}, {11, 8}, {14, 12}, {2, 12}});
        s.setFill(0x00C0FF, 0);
        s.ellipse({10, 4}, {14, 8});
    } else {
        s.line({{3, 11}, {13, 5}}, 0xA0A0A0);
    }
    return s.image();
}

QImage rootPicture() {
    IconSurface s(16, kWhite);
    s.clear();
    s.setPen(0x806000, 1);
    s.setFill(0x40C0F0, 0);  // a folder
    s.polygon({{1, 4}, {6, 4}, {7, 5}, {14, 5}, {14, 13}, {1, 13}, {1, 4}});
    s.setPen(0x806000, 1);
    s.line({{1, 7}, {14, 7}});
    return s.image();
}

// Yields 6 + 7 + 4 + 1 + 7 + 4 + 4 = 33 pictures. The grey ones are looked up by the keys
// HiddenPicture forms, such as _L01Off3 for a point layer of style 3, so both sides must change
// together.
std::vector<Icon> makeStock() {
    std::vector<Icon> out;
    auto add = [&](const char* key, QImage img) { out.push_back({key, std::move(img)}); };
    add("lampOn", lamp(0x00C000));
    add("lampOff", lamp(0xC0C0C0));
    add("lampGray", lamp(0x80E0E0));
    add("root", rootPicture());
    add("RstOn", rasterPicture(true));
    add("RstOff", rasterPicture(false));
    // These are the styles pointSymbol can draw; 6 to 9 have no symbol and get no key.
    for (int style : {0, 1, 2, 3, 4, 5, 10}) add(("_L01Off" + std::to_string(style)).c_str(), hiddenPicture(1, style, false));
    for (int kind : {2, 3, 4, 5}) add(("_L0" + std::to_string(kind) + "Off").c_str(), hiddenPicture(kind, 0, false));
    add("_L10Off", hiddenPicture(LTypeMesh, 0, false));
    for (int style : {0, 1, 2, 3, 4, 5, 10}) add(("_S01Off" + std::to_string(style)).c_str(), hiddenPicture(1, style, true));
    for (int kind : {2, 3, 4, 5}) add(("_S0" + std::to_string(kind) + "Off").c_str(), hiddenPicture(kind, 0, true));
    add("BmpOn", bitmapPicture(false));
    add("_L01Off99", hiddenPicture(1, 99, false));
    add("BmpSOn", bitmapPicture(true));
    add("_S01Off99", hiddenPicture(1, 99, true));
    return out;
}

// A step of the build that may fail: reported, and the build goes on.
template <class F>
void step(F&& f) {
    try {
        // Whatever f painted or stored before it raised stays in place. Exceptions not derived
        // from std::exception pass through to the caller.
        f();
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
}

}  // namespace

IconSurface::IconSurface(int size, COLORREF background)
    : size_(size), background_(background), image_(size, size, QImage::Format_RGB32) {
    clear();
}

void IconSurface::clear() { image_.fill(qcolor(background_)); }

void IconSurface::setBackgroundPicture(const QImage& picture) {
    // Painted at once, not kept as a separate layer below, so it covers earlier marks; a mark
    // meant to show must be drawn afterwards.
    QPainter p(&image_);
    p.drawImage(0, 0, picture);
}

void IconSurface::setPen(COLORREF colour, int width) {
    pen_ = colour;
    penWidth_ = std::max(1, width);
}

void IconSurface::setFill(COLORREF colour, int style) {
    fill_ = colour;
    fillStyle_ = style;
}

void IconSurface::polygon(std::initializer_list<QPoint> points) {
    QPainter p(&image_);
    QPolygon poly(points);
    // The inside by the even-odd rule, then the outline along the same pixels the fill
    // leaves at its right and bottom edges.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(QPolygonF(poly));
    path.closeSubpath();
    const auto brush = hatch(fillStyle_);
    // Filled first, so that the outline wins on the pixels both touch.
    if (brush != Qt::NoBrush) p.fillPath(path, QBrush(qcolor(fill_), brush));
    QPen pen(qcolor(pen_), penWidth_ == 1 ? 0 : penWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(poly);
}

// For the lamp's corners at 3 and 14 the rectangle is 14 - 3 - 1 = 10 wide; its one-pixel outline
// then covers 3 to 13 and leaves out 14.
void IconSurface::ellipse(QPoint a, QPoint b) {
    const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    if (right - left < 2 || bottom - top < 2) return;
    QPainter p(&image_);
    p.setPen(QPen(qcolor(pen_), penWidth_ == 1 ? 0 : penWidth_));
    const auto brush = hatch(fillStyle_);
    p.setBrush(brush == Qt::NoBrush ? QBrush() : QBrush(qcolor(fill_), brush));
    // The box leaves out its right and bottom edges.
    p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void IconSurface::line(std::initializer_list<QPoint> points, std::optional<COLORREF> colour) {
    if (points.size() < 2) return;
    QPainter p(&image_);
    // A flat-capped aliased line leaves out its end point.
    p.setPen(QPen(qcolor(colour.value_or(pen_)), penWidth_ == 1 ? 0 : penWidth_, Qt::SolidLine, Qt::FlatCap));
    const QPoint* prev = nullptr;
    for (const QPoint& pt : points) {
        if (prev) p.drawLine(*prev, pt);
        prev = &pt;
    }
}

const std::vector<Icon>& StockPictures() {
    static const std::vector<Icon> stock = makeStock();
    return stock;
}

QImage StockPicture(const std::string& key) {
    for (const auto& icon : StockPictures())
        if (icon.key == key) return icon.image;
    return {};
}

COLORREF MiddleColour(COLORREF a, COLORREF b) {
    auto mid = [](COLORREF x, COLORREF y, int shift) {
        // Dividing as double keeps the half for the rounding: 160 and 225 give 192.5 and so 192,
        // while 161 and 226 give 193.5 and so 194.
        return static_cast<int>(vb::roundHalfEven((double((x >> shift) & 255) + double((y >> shift) & 255)) / 2));
    };
    return rgb(mid(a, b, 0), mid(a, b, 8), mid(a, b, 16));
}

void SubLayerMark(IconSurface& s) {
    s.setPen(kBlack, 1);
    s.line({{3, 1}, {1, 1}, {1, 3}, {3, 3}, {3, 5}, {0, 5}});
}

QImage LayerIcon(const LayerEntry& e) { return LayerIcon(e, LayerIconStyle{}); }

QImage LayerIcon(const LayerEntry& e, const LayerIconStyle& style) {
    IconSurface s(16, kWhite);
    return LayerIcon(s, e, style);
}

QImage LayerIcon(IconSurface& s, const LayerEntry& e, const LayerIconStyle& style) {
    s.clear();
    bool drawn = false;
    step([&] {
        drawLayer(s, e, style.blackOutline);
        drawn = true;
    });
    // drawn is still false when drawLayer raised. The marks below go on top of the placeholder as
    // well.
    if (!drawn && !style.placeholder.isNull()) {
        s.clear();
        s.setBackgroundPicture(style.placeholder);
    }
    // Both marks share the top-left corner, so the label mark comes last and its white rim sets it
    // off from the S.
    if (style.subLayerMark) SubLayerMark(s);
    if (e.AtrLabNo != 0) labelMark(s);
    // An image that merely shared its pixels would force the reused surface to detach into new
    // storage at its next drawing.
    return s.image().copy();
}

LegendIcons BuildLegendIcons(IKelvra4& map) {
    LegendIcons out;
    // Both surfaces are reused for every picture. Storing image() shares its pixels, and the next
    // clear or drawing detaches the surface from them, so stored pictures do not change.
    IconSurface small(16, kWhite), large(32, kWhite);
    for (const LayerEntry& e : G::Layers) {
        // A deleted layer keeps its entry with an empty code, and gets no picture.
        if (e.Code.empty()) continue;
        small.clear();
        // A bitmap that cannot be read leaves a white square, which is still stored below, so the
        // layer keeps its key.
        step([&] { drawLayer(small, e); });
        if (e.AtrLabNo != 0) labelMark(small);
        out.small.push_back({e.Code, small.image()});
        if (!e.HasAttrTable) continue;
        // A database error ends the classes of this layer alone; pictures already stored stay, and
        // the next layer follows.
        step([&] {
            auto rs = G::ProjDb->OpenRecordset("SELECT * FROM [T_サブレイヤ設定] WHERE [Code] = ?",
                                               dao::RecordsetType::Snapshot, {e.Code});
            if (rs->Eof()) return;
            // small still holds the layer's own picture, label mark included, and becomes the
            // catch-all once the S is added. This must happen before the loop clears the surface.
            SubLayerMark(small);
            out.small.push_back({e.Code + "_9999", small.image()});
            for (; !rs->Eof(); rs->MoveNext()) {
                const std::string key = e.Code + "_" + rs->Get("Index").toString();
                const COLORREF k = rgb(int(rs->Get("ColorR").toInt()), int(rs->Get("ColorG").toInt()),
                                       int(rs->Get("ColorB").toInt()));
                const COLORREF o = rgb(int(rs->Get("PgnColorR").toInt()), int(rs->Get("PgnColorG").toInt()),
                                       int(rs->Get("PgnColorB").toInt()));
                const int style = static_cast<int>(rs->Get("Style").toInt());
                const COLORREF pen = rs->Get("FillMode").toBool() ? o : k;
                small.clear();
                SubLayerMark(small);
                large.clear();
                switch (e.Type) {
                case LTypePoint:
                    if (style == 99) {
                        // BmpSOn brings its own S mark and covers the one just drawn. On the large
                        // surface it takes up the top-left 16 of 32 pixels.
                        small.setBackgroundPicture(StockPicture("BmpSOn"));
                        large.setBackgroundPicture(StockPicture("BmpSOn"));
                    } else {
                        pointSymbol(small, style, k);
                        pointSymbol(large, style, k);
                    }
                    break;
                case LTypeLine: {
                    lineSample(small, k);
                    // A step of its own, so that a missing line type costs the large sample alone:
                    // it is stored blank, and the remaining classes follow.
                    step([&] {
                        if (style < 0 || style >= static_cast<int>(G::LineTypeCodes.size()))
                            throw std::runtime_error("線種がありません: " + std::to_string(style));
                        QPainter painter(&large.image());
                        map.KvrDrawLine(&painter, 0, 0, 100, 100, 2, 28, 30, 6,
                                        G::LineTypeCodes[static_cast<std::size_t>(style)], 1, k);
                    });
                    break;
                }
                case LTypePolygon:
                    polygonShape(small, pen, k);
                    large.setPen(pen, 1);
                    large.setFill(k, style);
                    large.polygon({{6, 29}, {2, 14}, {9, 14}, {9, 3}, {29, 3}, {28, 29}, {6, 29}});
                    break;
                // Circles and texts are drawn on the small surface alone, so their large picture
                // is stored as a plain white square.
                case LTypeCircle: circles(small, pen, k); break;
                case LTypeText: letter(small, k); break;
                default: break;
                }
                // A class numbered like the catch-all cannot take its key: that small
                // picture is refused, its large one still stored.
                const bool taken = std::any_of(out.small.begin(), out.small.end(),
                                               [&](const Icon& icon) { return icon.key == key; });
                if (taken) modFunc::ShowErrorMessage("キーが重複しています: " + key, 35602);
                else out.small.push_back({key, small.image()});
                out.large.push_back({key, large.image()});
            }
        });
    }
    return out;
}

}  // namespace dorn::modLegendIcons
