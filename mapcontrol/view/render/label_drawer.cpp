// Text layers and data labels.

#include "mapcontrol/view/render/label_drawer.h"

#include "common/text/cp932.h"
#include "common/ui/fonts.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <unordered_set>

namespace dorn::mapcontrol {

namespace {

constexpr const char* kDefaultFace = "標準明朝";
constexpr std::size_t kMaxFaceBytes = 31;
constexpr std::size_t kMaxTextsPerFace = 200000;  // laid-out texts kept per font
constexpr std::size_t kMaxFaces = 64;              // fonts kept from one pass to the next
constexpr std::size_t kMaxHaloBytes = 32u << 20;   // halo pictures kept per font

// The halo: the text in the background colour one pixel off diagonally, four times.
const QPoint kHaloOffsets[4] = {QPoint(-1, 1), QPoint(-1, -1), QPoint(1, 1), QPoint(1, -1)};

bool sameFontFields(const CDatumTextLabel& a, const CDatumTextLabel& b) {
    return a.size == b.size && (a.style & 3) == (b.style & 3) && a.angle == b.angle && a.underline == b.underline &&
           a.strike == b.strike && a.fontName == b.fontName;
}

}  // namespace

// One piece of a laid-out text: a glyph run with its baseline at y = 0, and for vertical
// fonts the centre of its cell when the glyph is turned upright.
struct Piece {
    QGlyphRun run;
    bool turned = false;
    QPointF centre;
};

// A haloed level label drawn once into an image, reused while its colours, fill and place
// within the pixel stay the same: the halo is four more writes of the text, and glyphs cost
// far more than one image transfer.
struct HaloPicture {
    COLORREF fore = 0, back = 0;
    bool fill = false;
    double fx = 0.0, fy = 0.0;  // where the text origin lies within its pixel
    QImage image;
    QPoint topLeft;  // of the image, from the text origin's pixel
};

struct LaidOutText {
    std::vector<Piece> pieces;
    double width = 0.0;
    std::unique_ptr<HaloPicture> halo;
    bool turned() const {
        for (const Piece& p : pieces)
            if (p.turned) return true;
        return false;
    }
};

struct LabelDrawer::Face {
    QFont font;
    bool vertical = false;
    double ascent = 0.0, descent = 0.0;
    std::unordered_map<std::string, LaidOutText> texts;
    std::size_t haloBytes = 0;  // held by the halo pictures of texts

    QRawFont raw;

    explicit Face(const QFont& f, bool vert) : font(f), vertical(vert), raw(QRawFont::fromFont(f)) {
        const QFontMetricsF fm(font);
        ascent = fm.ascent();
        descent = fm.descent();
    }

    // One run straight from the font's glyph table when it has every glyph (no shaping
    // needed for the scripts of the labels); false leaves the text to the full layout.
    bool layOutDirect(const QString& s, LaidOutText& out) const {
        if (!raw.isValid()) return false;
        const QList<quint32> glyphs = raw.glyphIndexesForString(s);
        if (glyphs.isEmpty()) return s.isEmpty();
        for (quint32 g : glyphs)
            if (g == 0) return false;
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        QList<QPointF> pos;
        pos.reserve(glyphs.size());
        double x = 0.0;
        for (const QPointF& a : advances) {
            pos << QPointF(x, 0.0);
            x += a.x();
        }
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(pos);
        run.setUnderline(font.underline());
        run.setStrikeOut(font.strikeOut());
        out.pieces.push_back(Piece{run, false, QPointF()});
        out.width = x;
        return true;
    }

    // Glyph runs of one line of text, moved so that the baseline lies at y = 0 and the text
    // starts at x.
    void layOut(const QString& s, double x, bool turned, LaidOutText& out) const {
        QTextLayout layout(s, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid()) return;
        const double advance = line.horizontalAdvance();
        for (QGlyphRun run : line.glyphRuns()) {
            QList<QPointF> pos = run.positions();
            for (QPointF& q : pos) q += QPointF(x, -line.ascent());
            run.setPositions(pos);
            run.setUnderline(font.underline());
            run.setStrikeOut(font.strikeOut());
            out.pieces.push_back(Piece{run, turned, QPointF(x + advance / 2.0, -(ascent - descent) / 2.0)});
        }
        out.width += advance;
    }

    LaidOutText& text(const std::string& utf8) {
        auto it = texts.find(utf8);
        if (it != texts.end()) return it->second;
        if (texts.size() >= kMaxTextsPerFace) {
            texts.clear();
            haloBytes = 0;
        }
        LaidOutText t;
        // The store keeps the file's bytes; the glyphs are those of the characters they mean.
        const std::string shown = text::keptToDisplay(utf8);
        const QString s = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
        if (!vertical) {
            if (!layOutDirect(s, t)) layOut(s, 0.0, false, t);
        } else {
            // Vertical writing: the double-byte characters stand upright in a text that
            // runs along the baseline, the others lie along it.
            for (qsizetype i = 0; i < s.size();) {
                const qsizetype n = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
                const QString ch = s.mid(i, n);
                const std::string u8 = ch.toStdString();
                const bool wide = text::cp932ByteLength(u8).value_or(2) == 2;
                layOut(ch, t.width, wide, t);
                i += n;
            }
        }
        return texts.emplace(utf8, std::move(t)).first->second;
    }
};

LabelDrawer::LabelDrawer(CMapDataStore& store) : store_(store) {}
LabelDrawer::~LabelDrawer() = default;

Qt::Alignment LabelDrawer::TextAlignFromPos(std::int32_t pos) {
    switch (pos) {
    case 1: return Qt::AlignLeft | Qt::AlignBaseline;
    case 2: return Qt::AlignLeft | Qt::AlignBottom;
    case 3: return Qt::AlignHCenter | Qt::AlignTop;
    case 4: return Qt::AlignHCenter | Qt::AlignBaseline;
    case 5: return Qt::AlignHCenter | Qt::AlignBottom;
    case 6: return Qt::AlignRight | Qt::AlignTop;
    case 7: return Qt::AlignRight | Qt::AlignBaseline;
    case 8: return Qt::AlignRight | Qt::AlignBottom;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

LogicalFont LabelDrawer::LabelFont(const CDatumTextLabel& label, int dpiY) {
    LogicalFont f;
    f.height = -CMapDataStore::MulDivRound(label.size, 72, dpiY);
    f.escapement = CMapDataStore::TruncToInt(label.angle * 10.0 + 0.5);
    f.weight = (label.style & 1) ? 700 : 400;
    f.italic = (label.style & 2) != 0;
    f.underline = label.underline != 0;
    f.strikeOut = label.strike != 0;
    f.face = label.fontName.empty() ? std::string(kDefaultFace)
                                    : text::keptToDisplay(text::cutUtf8ToCp932Bytes(label.fontName, kMaxFaceBytes));
    return f;
}

LabelDrawer::Face& LabelDrawer::faceFor(const LogicalFont& wanted) {
    // The escapement only turns the drawing: labels at other angles share the face.
    LogicalFont lf = wanted;
    lf.escapement = 0;
    auto it = faces_.find(lf);
    if (it != faces_.end()) return *it->second;
    QFont font(QString::fromStdString(ui::substituteFontFamily(lf.face)));
    font.setPixelSize(std::max(1, std::abs(lf.height)));
    font.setWeight(lf.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.italic);
    font.setUnderline(lf.underline);
    font.setStrikeOut(lf.strikeOut);
    font.setKerning(false);
    font.setStyleStrategy(QFont::NoAntialias);  // draft quality, as the label fonts ask
    ++fontsMade_;
    return *faces_.emplace(lf, std::make_unique<Face>(font, ui::isVerticalFontName(lf.face))).first->second;
}

LabelDrawer::Face& LabelDrawer::dcFace(const QFont& font) {
    if (!dcFace_ || dcFace_->font != font) {
        dcFace_ = std::make_unique<Face>(font, false);
        ++fontsMade_;
    }
    return *dcFace_;
}

int LabelDrawer::targetDpiY(const QPainter& dc) const {
    if (store_.view().targetDpi > 0) return store_.view().targetDpi;
    if (dc.device() && dc.device()->logicalDpiY() > 0) return dc.device()->logicalDpiY();
    return 96;
}

namespace {

// The place of the text origin for the anchor, from the reference point.
QPointF anchorOffset(const LabelDrawer::Face& face, const LaidOutText& t, Qt::Alignment align) {
    double x = 0.0, y = 0.0;
    if (align & Qt::AlignHCenter) x = -t.width / 2.0;
    else if (align & Qt::AlignRight) x = -t.width;
    if (align & Qt::AlignTop) y = face.ascent;
    else if (align & Qt::AlignBottom) y = -face.descent;
    return QPointF(x, y);
}

// Writes the text with its reference point at ref (device pixels), turned by the
// escapement, anchored by align; with fill the text cell is painted in back first.
void writeText(QPainter& dc, const QTransform& base, const LabelDrawer::Face& face, const LaidOutText& t,
               QPointF ref, double degrees, Qt::Alignment align, const QBrush* fill) {
    const QPointF offset = anchorOffset(face, t, align);
    double x = offset.x(), y = offset.y();
    const bool turnedText = degrees != 0.0;
    if (turnedText) {
        QTransform m = base;
        m.translate(ref.x(), ref.y());
        m.rotate(-degrees);
        dc.setTransform(m);
    } else {
        x += ref.x();
        y += ref.y();
    }
    if (fill) dc.fillRect(QRectF(x, y - face.ascent, t.width, face.ascent + face.descent), *fill);
    const QPointF at(x, y);
    for (const Piece& pc : t.pieces) {
        if (!pc.turned) {
            dc.drawGlyphRun(at, pc.run);
            continue;
        }
        const QTransform keep = dc.transform();
        QTransform m = keep;
        m.translate(at.x() + pc.centre.x(), at.y() + pc.centre.y());
        m.rotate(-90.0);
        m.translate(-(at.x() + pc.centre.x()), -(at.y() + pc.centre.y()));
        dc.setTransform(m);
        dc.drawGlyphRun(at, pc.run);
        dc.setTransform(keep);
    }
    if (turnedText) dc.setTransform(base);
}

// One write of a level text with its origin at `at`.
void writeLevel(QPainter& dc, const LabelDrawer::Face& face, const LaidOutText& t, QPointF at, const QBrush* fill) {
    if (fill) dc.fillRect(QRectF(at.x(), at.y() - face.ascent, t.width, face.ascent + face.descent), *fill);
    for (const Piece& pc : t.pieces) dc.drawGlyphRun(at, pc.run);
}

// A level haloed label through its picture; false when the picture cannot be kept (the
// caller then writes the text five times itself). The picture holds the same writes at the
// same place within the pixel, so it gives the same pixels.
bool drawHaloPicture(QPainter& dc, LabelDrawer::Face& face, LaidOutText& t, QPoint px, Qt::Alignment align,
                     const QBrush* fill, const QPen& forePen, const QPen& backPen, COLORREF fore, COLORREF back) {
    const QTransform& m = dc.transform();
    if (m.type() > QTransform::TxTranslate || m.dx() != std::floor(m.dx()) || m.dy() != std::floor(m.dy()))
        return false;
    const QPointF o = QPointF(px) + anchorOffset(face, t, align);
    const double ix = std::floor(o.x()), iy = std::floor(o.y());
    const double fx = o.x() - ix, fy = o.y() - iy;
    HaloPicture* h = t.halo.get();
    if (!h || h->fore != fore || h->back != back || h->fill != (fill != nullptr) || h->fx != fx || h->fy != fy) {
        QRectF b(0.0, -face.ascent, t.width, face.ascent + face.descent);
        for (const Piece& pc : t.pieces) b |= pc.run.boundingRect();
        b.adjust(-3.0, -3.0, 3.0, 3.0);
        const QPoint tl(static_cast<int>(std::floor(b.left())), static_cast<int>(std::floor(b.top())));
        const QSize size(static_cast<int>(std::ceil(b.right())) - tl.x() + 1,
                         static_cast<int>(std::ceil(b.bottom())) - tl.y() + 1);
        const std::size_t bytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
        const std::size_t held = h ? static_cast<std::size_t>(h->image.sizeInBytes()) : 0;
        if (face.haloBytes - held + bytes > kMaxHaloBytes) return false;
        if (!h) {
            t.halo = std::make_unique<HaloPicture>();
            h = t.halo.get();
        }
        face.haloBytes = face.haloBytes - held + bytes;
        h->fore = fore;
        h->back = back;
        h->fill = fill != nullptr;
        h->fx = fx;
        h->fy = fy;
        h->topLeft = tl;
        h->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        h->image.fill(Qt::transparent);
        QPainter p(&h->image);
        const QPointF origin(fx - tl.x(), fy - tl.y());
        p.setPen(backPen);
        for (const QPoint off : kHaloOffsets) writeLevel(p, face, t, origin + QPointF(off), fill);
        p.setPen(forePen);
        writeLevel(p, face, t, origin, fill);
    }
    dc.drawImage(QPoint(static_cast<int>(ix) + h->topLeft.x(), static_cast<int>(iy) + h->topLeft.y()), h->image);
    return true;
}

}  // namespace

void LabelDrawer::DrawTextLayer(const DrawParams& p, int gi, int li) {
    GroupRecord& g = store_.groupMutable(gi);
    const LayerRecord& L = store_.layer(li);
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    const int dpi = targetDpiY(dc);
    const QPen dcPen = dc.pen();
    const QTransform base = dc.transform();
    // Glyphs and cells are painted over what lies below whatever mix the shapes used.
    const QPainter::CompositionMode mode = dc.compositionMode();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool cut = store_.cutSameString != 0;
    std::unordered_set<std::string_view> drawnTexts;
    if (faces_.size() > kMaxFaces) faces_.clear();  // between calls: no face is in use

    const CDatumTextLabel* fontOf = nullptr;  // the label whose font fields made face
    Face* face = nullptr;
    double degrees = 0.0;
    QPen forePen(Qt::black), backPen(Qt::white);
    QBrush backBrush(Qt::white);
    COLORREF fore = 0, back = 0xFFFFFF;
    forePen.setColor(toQColor(fore));
    backPen.setColor(toQColor(back));
    backBrush.setColor(toQColor(back));

    for (DatumRecord& d : g.data) {
        if (!d.label()) continue;
        const CDatumTextLabel& lab = *d.label();
        // An earlier label of the group that was drawn with the same string hides this one.
        if (cut && d.inView == 1 && drawnTexts.contains(lab.text)) {
            d.inView = 0;
            continue;
        }
        if (d.inView == 0 || d.lineTag == -1) continue;
        if (const int s = L.findSubLayer(d.subNo); s >= 0 && L.subLayers[s].display == 0) continue;
        const QPoint px = t.toPixel(lab.x, lab.y, g.originX, g.originY);
        if (!fontOf || !sameFontFields(*fontOf, lab)) {
            const LogicalFont lf = LabelFont(lab, dpi);
            face = &faceFor(lf);
            degrees = lf.escapement / 10.0;
            fontOf = &lab;
        }
        LaidOutText& text = face->text(lab.text);
        const int w = static_cast<int>(std::ceil(text.width));
        const int h = static_cast<int>(std::ceil(face->ascent + face->descent));
        const IntRect box{px.x() - w, px.y() - h, px.x() + w, px.y() + h};
        if (!CMapDataStore::ShapeRectVisible(box, p.B, p.C)) continue;
        if (lab.foreColor != fore) {
            fore = lab.foreColor;
            forePen.setColor(toQColor(fore));
        }
        if (lab.backColor != back) {
            back = lab.backColor;
            backPen.setColor(toQColor(back));
            backBrush.setColor(toQColor(back));
        }
        if (cut) drawnTexts.insert(lab.text);
        const Qt::Alignment align = TextAlignFromPos(lab.pos);
        const QBrush* fill = lab.fill ? &backBrush : nullptr;
        if ((lab.style & 4) && degrees == 0.0 && !text.turned() &&
            drawHaloPicture(dc, *face, text, px, align, fill, forePen, backPen, fore, back))
            continue;
        if (lab.style & 4) {
            dc.setPen(backPen);
            for (const QPoint off : kHaloOffsets) writeText(dc, base, *face, text, px + off, degrees, align, fill);
        }
        dc.setPen(forePen);
        writeText(dc, base, *face, text, px, degrees, align, fill);
    }
    dc.setTransform(base);
    dc.setPen(dcPen);
    dc.setCompositionMode(mode);
}

void LabelDrawer::DrawDataLabels(const DrawParams& p, int gi, int li) {
    if (store_.digStrVisible == 0) return;
    GroupRecord& g = store_.groupMutable(gi);
    const LayerRecord& L = store_.layer(li);
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    const QPen dcPen = dc.pen();
    const QTransform base = dc.transform();
    Face* face = nullptr;
    // Data labels are written in the painter's font, black, anchored left-top, whatever
    // text layer was drawn before them.
    dc.setPen(QPen(Qt::black));
    const QPainter::CompositionMode mode = dc.compositionMode();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (DatumRecord& d : g.data) {
        if (!d.label() || d.drawn == 0 || d.inView == 0) continue;
        if (d.lineTag == -1 || (store_.lineTagMode == 1 && d.lineTag > 0)) continue;
        if (const int s = L.findSubLayer(d.subNo); s >= 0 && L.subLayers[s].display == 0) continue;
        if (!face) face = &dcFace(dc.font());
        const CDatumTextLabel& lab = *d.label();
        const QPoint px = t.toPixel(lab.x, lab.y, g.originX, g.originY);
        writeText(dc, base, *face, face->text(lab.text), px, 0.0, Qt::AlignLeft | Qt::AlignTop, nullptr);
    }
    dc.setPen(dcPen);
    dc.setCompositionMode(mode);
}

}  // namespace dorn::mapcontrol
