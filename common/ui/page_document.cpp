/*
 * Records drawing calls in twips and plays them back on any painter: a screen image, a PDF or a
 * printer. PageDocument holds the current drawing state, a base recording, an overlay recording
 * and a bitmap laid under both. Setters change the state and add a command; a recording also keeps
 * the state it began with, so Replayer can play it without the document. Image, PDF and printer
 * output all go through paintPage, which expects a painter already scaled to twips. WritePdfFile
 * writes through an OutputFile, so a PDF takes its name only when complete.
 */
#include "common/ui/page_document.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStaticText>
#include <QHash>

#include <algorithm>
#include <cmath>

#include "common/ui/dialogs.h"
#include "common/ui/fonts.h"
#include "common/ui/messagebox.h"
#include "common/ui/output_file.h"
#include "common/ui/paper_size.h"
#include "common/vb/numbers.h"

namespace dorn::ui {

namespace {

constexpr double kTwipsPerMm = 1440.0 / 25.4;
constexpr int kPdfDpi = 1200;
// Hatch lines a twelfth of an inch apart (eight pixels on a 96-dpi screen) on every device,
// so a printed hatch looks as the preview shows it.
constexpr double kHatchStep = 120;
// A screen pixel on the page (96 dpi): the unit of the patterns of the thinnest dashed and dotted lines.
constexpr double kScreenPixel = 15;

// Font sizes are twips on the page: pixels of the painter's twip units.
QFont qfontOf(const PageFont& f) {
    QFont q(QString::fromStdString(substituteFontFamily(f.name.toStdString())));
    // Points times 20 are twips: 10.5 points give 210. Qt takes no pixel size below 1.
    q.setPixelSize(std::max(1, int(std::lround(f.size * 20))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setStrikeOut(f.strikethrough);
    q.setUnderline(f.underline);
    return q;
}

QString withLineFeeds(QString text) {
    // Pairs first: with the single carriage returns done first, each pair would turn into two line
    // feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Twelve digits hide the last-bit noise of doubles: 0.1 + 0.2 is written as 0.3.
QString number(double v) { return QString::number(v, 'g', 12); }

// At least six digits, in the byte order of the stored colour: 255, which is red, becomes
// 0x0000FF. toUpper raises the x of the prefix too, so it is put back.
QString hex(std::uint32_t v) { return QStringLiteral("0x%1").arg(v, 6, 16, QLatin1Char('0')).toUpper().replace("0X", "0x"); }

QString quoted(const QString& s) {
    QString q = s;
    // Backslashes first, or those put before quotation marks would be doubled. Line breaks are
    // escaped so that a command stays on one line of the dump.
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    q.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

const char* opName(PageCommand::Op op) {
    using O = PageCommand::Op;
    switch (op) {
        case O::FontName: return "fontName";
        case O::FontSize: return "fontSize";
        case O::FontBold: return "fontBold";
        case O::FontItalic: return "fontItalic";
        case O::FontStrikethrough: return "fontStrikethrough";
        case O::FontUnderline: return "fontUnderline";
        case O::BrushColor: return "brushColor";
        case O::PenColor: return "penColor";
        case O::TextColor: return "textColor";
        case O::BrushStyle: return "brushStyle";
        case O::PenStyle: return "penStyle";
        case O::PenWidth: return "penWidth";
        case O::TextAlign: return "textAlign";
        case O::Line: return "line";
        case O::LineTo: return "lineTo";
        case O::Rect: return "rect";
        case O::Polygon: return "polygon";
        case O::Ellipse: return "ellipse";
        case O::Picture: return "picture";
        case O::TextBox: return "textBox";
    }
    return "?";
}

// Used both while recording and while replaying, so the two follow the same state; drawing
// commands fall to the default and change nothing.
void apply(PageDrawState& s, const PageCommand& c) {
    using O = PageCommand::Op;
    switch (c.op) {
        case O::FontName: s.font.name = c.text; break;
        case O::FontSize: s.font.size = c.v[0]; break;
        case O::FontBold: s.font.bold = c.v[0] != 0; break;
        case O::FontItalic: s.font.italic = c.v[0] != 0; break;
        case O::FontStrikethrough: s.font.strikethrough = c.v[0] != 0; break;
        case O::FontUnderline: s.font.underline = c.v[0] != 0; break;
        case O::BrushColor: s.brushColor = std::uint32_t(c.v[0]); break;
        case O::PenColor: s.penColor = std::uint32_t(c.v[0]); break;
        case O::TextColor: s.textColor = std::uint32_t(c.v[0]); break;
        case O::BrushStyle: s.brushStyle = int(c.v[0]); break;
        case O::PenStyle: s.penStyle = int(c.v[0]); break;
        case O::PenWidth: s.penWidth = c.v[0]; break;
        case O::TextAlign: s.textAlign = int(c.v[0]); break;
        default: break;
    }
}

// Painting one recording: the pen, brush and font built again only when the state changed.
class Replayer {
public:
    Replayer(QPainter& p, const PageDrawState& start) : p_(p), s_(start) {
        const QTransform t = p.deviceTransform();
        // The root of the determinant is the length of a twip in device units, also under
        // rotation: 1/15 at 96 dpi, 5/6 at 1200. It is read once, so the painter must have its
        // scale before the Replayer is made.
        deviceScale_ = std::sqrt(std::abs(t.determinant()));
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setRenderHint(QPainter::TextAntialiasing, true);
        p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }

    void run(const PageCommand& c) {
        using O = PageCommand::Op;
        switch (c.op) {
            case O::Line:
                usePen();
                p_.drawLine(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3]));
                break;
            case O::LineTo:
                usePen();
                p_.drawLine(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3]));
                break;
            case O::Rect: {
                QPainterPath path;
                // The two corners may come in either order.
                path.addRect(QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized());
                shape(path);
                break;
            }
            case O::Ellipse: {
                QPainterPath path;
                path.addEllipse(QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized());
                shape(path);
                break;
            }
            case O::Polygon: {
                if (c.points.size() < 2) break;
                QPainterPath path;
                // Where a polygon crosses itself, an area enclosed twice stays unfilled.
                path.setFillRule(Qt::OddEvenFill);
                path.addPolygon(QPolygonF(QList<QPointF>(c.points.begin(), c.points.end())));
                path.closeSubpath();
                shape(path);
                break;
            }
            case O::Picture: picture(c); break;
            case O::TextBox: textBox(c); break;
            default:
                apply(s_, c);
                // This rests on the font operations standing first in Op, up to FontUnderline: one
                // placed after it would leave the old font in use. The other settings mark the pen
                // as out of date, even a brush change, which costs only a rebuild.
                if (c.op <= O::FontUnderline) fontValid_ = false;
                else penValid_ = false;
                break;
        }
    }

private:
    void usePen() {
        if (!penValid_) {
            if (s_.penStyle == PenNone) {
                pen_ = QPen(Qt::NoPen);
            } else {
                // Narrower than a device unit: the device's thinnest line, dashed or not. A thin
                // pattern keeps the size the preview shows, a screen pixel a unit, on every device.
                const bool thin = s_.penWidth * deviceScale_ < 1;
                // Indexed by the pen style; PenNone was dealt with above, and the clamp keeps
                // other values inside the table.
                static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                      Qt::DashDotDotLine};
                pen_ = QPen(colorOfBgr(s_.penColor), thin ? 0 : s_.penWidth, styles[std::clamp(s_.penStyle, 0, 4)],
                            Qt::FlatCap, Qt::MiterJoin);
                // A cosmetic pen ignores the painter's scale, so width 0 stays one device unit
                // wide.
                pen_.setCosmetic(thin);
                if (thin && s_.penStyle != PenSolid) {
                    QList<qreal> dashes = pen_.dashPattern();
                    // The dashes of a thin pen count in device units. Times 15 twips and the
                    // device scale, a unit becomes 1 on a 96-dpi screen and 12.5 at 1200 dpi,
                    // which is the same length on paper.
                    for (qreal& d : dashes) d *= kScreenPixel * deviceScale_;
                    pen_.setDashPattern(dashes);
                }
            }
            penValid_ = true;
        }
        p_.setPen(pen_);
    }

    void shape(const QPainterPath& path) {
        // The fill comes first so that the outline, which is centred on the edge, stays whole on
        // top of it.
        if (s_.brushStyle == BrushSolid) p_.fillPath(path, colorOfBgr(s_.brushColor));
        else if (s_.brushStyle != BrushNone) hatch(path);
        usePen();
        p_.setBrush(Qt::NoBrush);
        p_.drawPath(path);
    }

    void hatch(const QPainterPath& path) {
        const QRectF b = path.boundingRect();
        p_.save();
        // The lines below span the bounding box; the clip cuts them to the shape, and keeps within
        // a clip the painter already has.
        p_.setClipPath(path, Qt::IntersectClip);
        QPen pen(colorOfBgr(s_.brushColor), 0);
        pen.setCosmetic(true);
        p_.setPen(pen);
        const int st = s_.brushStyle;
        // Lines lie at multiples of 120 from the page's origin, not from the shape, so the hatches
        // of neighbouring shapes meet. A top edge at 250 starts at 240, and the clip hides that
        // first line.
        auto from = [](double v) { return std::floor(v / kHatchStep) * kHatchStep; };
        if (st == BrushHorizontal || st == BrushCross)
            for (double y = from(b.top()); y <= b.bottom(); y += kHatchStep) p_.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
        if (st == BrushVertical || st == BrushCross)
            for (double x = from(b.left()); x <= b.right(); x += kHatchStep) p_.drawLine(QPointF(x, b.top()), QPointF(x, b.bottom()));
        // y grows downwards: "/" runs along x + y = k, "\" along y - x = k.
        if (st == BrushUpwardDiagonal || st == BrushDiagonalCross)
            for (double k = from(b.left() + b.top()); k <= b.right() + b.bottom(); k += kHatchStep)
                p_.drawLine(QPointF(k - b.bottom(), b.bottom()), QPointF(k - b.top(), b.top()));
        // For a box from (0, 0) to (240, 240), k runs from -240 to 240 in steps of 120; k = 120
        // draws from (-120, 0) to (120, 240), and the clip removes the part left of the box.
        if (st == BrushDownwardDiagonal || st == BrushDiagonalCross)
            for (double k = from(b.top() - b.right()); k <= b.bottom() - b.left(); k += kHatchStep)
                p_.drawLine(QPointF(b.top() - k, b.top()), QPointF(b.bottom() - k, b.bottom()));
        p_.restore();
    }

    void picture(const PageCommand& c) {
        if (c.picture.isNull() || c.v[2] <= 0 || c.v[3] <= 0) return;
        QRectF r(c.v[0], c.v[1], c.v[2], c.v[3]);
        if (c.code == PictureKeepAspect) {
            // A 200 x 100 picture in a 1000 x 1000 box becomes 1000 x 500, centred, with 250 free
            // above and below.
            const QSizeF s = QSizeF(c.picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            r = QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
        }
        p_.drawImage(r, c.picture);
    }

    // There are two ways to draw: a single line that fits, or that may not wrap, is placed by hand
    // from a cached layout, and the rest goes to drawText, which breaks lines. Unlike the corners
    // of a Rect, v holds left, top, width and height here.
    void textBox(const PageCommand& c) {
        if (c.text.isEmpty()) return;
        if (!fontValid_) {
            font_ = qfontOf(s_.font);
            metrics_.emplace(font_);
            // The separator keeps the end of the font's key apart from the start of the text in
            // the keys that staticText builds.
            fontKey_ = font_.key() + QChar(0x1F);
            fontValid_ = true;
        }
        p_.setFont(font_);
        p_.setPen(colorOfBgr(s_.textColor));
        // The painter now holds the text colour instead of pen_, so the next line or shape makes
        // its pen afresh.
        penValid_ = false;
        const int a = std::clamp(s_.textAlign, 0, 8);
        const QRectF box(c.v[0], c.v[1], c.v[2], c.v[3]);
        const bool oneLine = !c.text.contains(QLatin1Char('\n')) && !c.text.contains(QLatin1Char('\r'));
        if (oneLine) {
            // Most boxes hold one short line, drawn again on every pass: its layout is kept.
            const QStaticText& line = staticText(c.text);
            const double w = line.size().width();
            // Without wrapping (code 0) the line is drawn here whatever its width, and can run
            // past the sides of the box.
            if (!c.code || w <= box.width()) {
                // The remainder by 3 is left, centre or right, the quotient top, bottom or middle:
                // code 5 gives 2 and 1, which is right and bottom.
                const int h = a % 3, v = a / 3;
                const double x = h == 0 ? box.left() : h == 1 ? box.center().x() - w / 2 : box.right() - w;
                const double lineTop = v == 0   ? box.top()
                                       : v == 1 ? box.bottom() - metrics_->height()
                                                : box.center().y() - metrics_->height() / 2;
                p_.drawStaticText(QPointF(x, lineTop), line);
                return;
            }
        }
        static const int horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        static const int vertical[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter};
        int flags = horizontal[a % 3] | vertical[a / 3];
        if (c.code) flags |= Qt::TextWordWrap;
        p_.drawText(box, flags, withLineFeeds(c.text));
    }

    // The reference holds only until the next call, which may empty the table or move its entries
    // as it grows.
    const QStaticText& staticText(const QString& text) {
        // Shared by every replay on the interface thread; emptied when it grows large.
        static QHash<QString, QStaticText> cache;
        const QString key = fontKey_ + text;
        auto it = cache.find(key);
        if (it == cache.end()) {
            if (cache.size() >= 20000) cache.clear();
            QStaticText st(text);
            st.setTextFormat(Qt::PlainText);
            st.setPerformanceHint(QStaticText::AggressiveCaching);
            // Laid out for the current scale and font; drawing under another scale makes Qt lay
            // the text out again.
            st.prepare(p_.transform(), font_);
            it = cache.insert(key, st);
        }
        return *it;
    }

    QPainter& p_;
    PageDrawState s_;
    double deviceScale_ = 1;
    QPen pen_;
    bool penValid_ = false;
    QFont font_;
    std::optional<QFontMetricsF> metrics_;
    QString fontKey_;
    bool fontValid_ = false;
};

double twipsOfMm(double mm) { return vb::roundHalfEven(mm * kTwipsPerMm); }

// The PDF writer gives the media box in whole points ("[0 0 595.000000 842.000000]"). The
// box is written again with the paper's own size, its top edge kept where the drawing
// hangs from, padded with blanks to its old length so no offset of the file moves.
bool exactMediaBox(OutputFile& out, const QSizeF& points) {
    // The file is read back through its path, so the bytes still in the buffer must reach it
    // first.
    if (!out.flushBuffer()) return false;
    QFile f(QString::fromStdString(out.temporary().string()));
    if (!f.open(QIODevice::ReadOnly)) return true;  // the box stays as written
    // Latin-1 turns each byte into one character, even in binary streams, so the position of a
    // match is also its byte offset in the file.
    const QString data = QString::fromLatin1(f.readAll());
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    for (auto it = box.globalMatch(data); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
        // A box that differs by a point or more from the wanted size is left alone.
        if (std::abs(w - points.width()) >= 1 || std::abs(h - points.height()) >= 1) continue;
        // For A4 the size is 595.2756 x 841.8898 points and h is 842, so the bottom edge rises to
        // 0.1102 and the box reads [0 0.1102 595.2756 842]. That is 33 characters with its name,
        // against 37 before, so 4 blanks follow.
        QByteArray text = "/MediaBox [0 " + QByteArray::number(h - points.height(), 'f', 4) + ' ' +
                          QByteArray::number(points.width(), 'f', 4) + ' ' + QByteArray::number(h, 'g', 12) + ']';
        const qsizetype length = m.capturedLength();
        // A longer text would run over whatever follows the box in the file.
        if (text.size() > length) continue;
        text += QByteArray(length - text.size(), ' ');
        if (!out.patch(m.capturedStart(), text)) return false;
    }
    return true;
}

}  // namespace

// Red sits in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
QColor colorOfBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QSizeF measureTextWithFonts(const QString& text, const PageFont& font) {
    const QFontMetricsF fm(qfontOf(font));
    // An empty text splits into one empty line, so it still has the height of a line, and a break
    // at the end adds one more.
    const QStringList lines = withLineFeeds(text).split(QLatin1Char('\n'));
    double w = 0;
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    return {w, fm.height() * lines.size()};
}

// The starting state is not part of the text, and a picture shows only its place, fit and pixel
// size, so recordings that differ in nothing but these hidden parts dump alike.
QString PageRecording::dump() const {
    using O = PageCommand::Op;
    QString out;
    for (const PageCommand& c : commands) {
        out += QLatin1String(opName(c.op));
        switch (c.op) {
            case O::FontName: out += QLatin1Char(' ') + quoted(c.text); break;
            case O::BrushColor:
            case O::PenColor:
            case O::TextColor: out += QLatin1Char(' ') + hex(std::uint32_t(c.v[0])); break;
            case O::Line:
            case O::LineTo:
            case O::Rect:
            case O::Ellipse:
                for (double v : c.v) out += QLatin1Char(' ') + number(v);
                break;
            case O::Polygon:
                for (std::size_t i = 0; i < c.points.size(); ++i)
                    out += (i ? QStringLiteral(", ") : QStringLiteral(" ")) + number(c.points[i].x()) + QLatin1Char(' ') +
                           number(c.points[i].y());
                break;
            case O::Picture:
                for (double v : c.v) out += QLatin1Char(' ') + number(v);
                out += QStringLiteral(" %1 %2x%3").arg(c.code).arg(c.picture.width()).arg(c.picture.height());
                break;
            case O::TextBox:
                for (double v : c.v) out += QLatin1Char(' ') + number(v);
                out += QLatin1Char(' ') + quoted(c.text);
                if (!c.code) out += QStringLiteral(" nowrap");
                break;
            default: out += QLatin1Char(' ') + number(c.v[0]); break;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void replay(QPainter& painter, const PageRecording& recording) {
    painter.save();
    // The Replayer begins with the recording's own state, not with what an earlier replay left.
    // The save and restore around it keep its pen, font and render hints from reaching what is
    // painted next.
    Replayer r(painter, recording.start);
    for (const PageCommand& c : recording.commands) r.run(c);
    painter.restore();
}

// ---- PageDocument ----

PageDocument::PageDocument() : measure_(measureTextWithFonts) {}
PageDocument::~PageDocument() { endDoc(); }

void PageDocument::setResolution(int dpi) {
    // The map in use keeps the resolution it was made with; a new value counts from the next
    // startDoc.
    if (dpi > 0) dpi_ = dpi;
}

void PageDocument::startDoc() {
    endDoc();
    base_ = {};
    overlay_ = {};
    inOverlay_ = false;
    // The drawing state is carried over, so a font or colour set before startDoc still counts in
    // the new page.
    base_.start = state_;
    // At 96 dpi a width of 11906 twips gives 793.7, so 794 pixels. The lower limit of 1 avoids a
    // null image, which no painter can open.
    const int w = std::max(1, int(std::lround(pageWidth() * dpi_ / 1440.0)));
    const int h = std::max(1, int(std::lround(pageHeight() * dpi_ / 1440.0)));
    map_ = QImage(w, h, QImage::Format_RGB32);
    map_.fill(Qt::white);
    // Qt wants dots per metre, and an inch is 0.0254 m: 96 dpi become 3780.
    map_.setDotsPerMeterX(int(std::lround(dpi_ / 0.0254)));
    map_.setDotsPerMeterY(int(std::lround(dpi_ / 0.0254)));
    // dpi_ may change later, while paintPage needs the resolution this image was made at.
    mapDpi_ = dpi_;
    mapPainter_ = std::make_unique<QPainter>(&map_);
}

void PageDocument::endDoc() {
    // The destructor and startDoc come through here too, since a painter must end before its image
    // is destroyed or replaced. A second call finds no painter and does nothing.
    if (!mapPainter_) return;
    mapPainter_->end();
    mapPainter_.reset();
}

void PageDocument::setPaperSize(std::int32_t code) {
    // An unknown code leaves the paper as it was. pageWidth, pageHeight, printOn and
    // pageSizePoints dereference the looked-up size without a test, so paper_ must hold a code the
    // lookup knows.
    if (PageSizeOfPaperCode(code)) paper_ = code;
}

void PageDocument::setOrientation(int code) {
    if (OrientationOfCode(code)) orientation_ = code;
}

double PageDocument::pageWidth() const {
    const QSizeF mm = PageSizeOfPaperCode(paper_)->size(QPageSize::Millimeter);
    // Orientation 2 is landscape: the paper's size is given upright, and its sides are swapped
    // here.
    return twipsOfMm(orientation_ == 2 ? mm.height() : mm.width());
}

double PageDocument::pageHeight() const {
    const QSizeF mm = PageSizeOfPaperCode(paper_)->size(QPageSize::Millimeter);
    return twipsOfMm(orientation_ == 2 ? mm.width() : mm.height());
}

void PageDocument::beginOverlay() {
    // A second call drops the former overlay and leaves the base as it was, so a changing part can
    // be drawn again without recording the whole page.
    overlay_ = {};
    overlay_.start = state_;
    inOverlay_ = true;
}

void PageDocument::endOverlay() { inOverlay_ = false; }

void PageDocument::record(PageCommand c) {
    PageRecording& r = target();
    // apply has to read c before the move below, which may leave its text empty.
    apply(state_, c);
    r.commands.push_back(std::move(c));
}

namespace {
PageCommand valueCommand(PageCommand::Op op, double v) {
    PageCommand c(op);
    c.v[0] = v;
    return c;
}
}  // namespace

void PageDocument::setFontName(const QString& name) {
    PageCommand c(PageCommand::Op::FontName);
    c.text = name;
    record(std::move(c));
}
void PageDocument::setFontSize(double points) { record(valueCommand(PageCommand::Op::FontSize, points)); }
void PageDocument::setFontBold(bool on) { record(valueCommand(PageCommand::Op::FontBold, on)); }
void PageDocument::setFontItalic(bool on) { record(valueCommand(PageCommand::Op::FontItalic, on)); }
void PageDocument::setFontStrikethrough(bool on) { record(valueCommand(PageCommand::Op::FontStrikethrough, on)); }
void PageDocument::setFontUnderline(bool on) { record(valueCommand(PageCommand::Op::FontUnderline, on)); }
void PageDocument::setFont(const PageFont& f) {
    setFontName(f.name);
    setFontSize(f.size);
    setFontBold(f.bold);
    setFontItalic(f.italic);
    setFontStrikethrough(f.strikethrough);
    setFontUnderline(f.underline);
}
// Only the three colour bytes are kept, so a set top byte reaches neither the state nor the dump.
void PageDocument::setBrushColor(std::uint32_t bgr) { record(valueCommand(PageCommand::Op::BrushColor, bgr & 0xFFFFFF)); }
void PageDocument::setPenColor(std::uint32_t bgr) { record(valueCommand(PageCommand::Op::PenColor, bgr & 0xFFFFFF)); }
void PageDocument::setTextColor(std::uint32_t bgr) { record(valueCommand(PageCommand::Op::TextColor, bgr & 0xFFFFFF)); }
void PageDocument::setBrushStyle(int style) {
    // A style outside the range is ignored: the state stays and nothing is recorded.
    if (style >= BrushSolid && style <= BrushDiagonalCross) record(valueCommand(PageCommand::Op::BrushStyle, style));
}
void PageDocument::setPenStyle(int style) {
    if (style >= PenSolid && style <= PenNone) record(valueCommand(PageCommand::Op::PenStyle, style));
}
// A negative width becomes 0, which replay draws as the device's thinnest line.
void PageDocument::setPenWidthTwips(double twips) { record(valueCommand(PageCommand::Op::PenWidth, std::max(0.0, twips))); }
void PageDocument::setPenWidthPoints(double points) { setPenWidthTwips(points * 20); }
void PageDocument::setTextAlign(int code) {
    if (code >= 0 && code <= 8) record(valueCommand(PageCommand::Op::TextAlign, code));
}

void PageDocument::drawLine(double x1, double y1, double x2, double y2) {
    PageCommand c(PageCommand::Op::Line, x1, y1, x2, y2);
    last_ = {x2, y2};
    record(std::move(c));
}

void PageDocument::lineTo(double x, double y) {
    // last_ is the end of the latest line, from drawLine or from lineTo. The start is stored with
    // the command, so replay needs no current point of its own.
    PageCommand c(PageCommand::Op::LineTo, last_.x(), last_.y(), x, y);
    last_ = {x, y};
    record(std::move(c));
}

void PageDocument::drawRect(double left, double top, double right, double bottom) {
    record(PageCommand(PageCommand::Op::Rect, left, top, right, bottom));
}

void PageDocument::drawPolygon(const std::vector<QPointF>& vertices) {
    PageCommand c(PageCommand::Op::Polygon);
    c.points = vertices;
    record(std::move(c));
}

void PageDocument::drawEllipse(double left, double top, double right, double bottom) {
    record(PageCommand(PageCommand::Op::Ellipse, left, top, right, bottom));
}

void PageDocument::drawPicture(const QImage& picture, double left, double top, double width, double height, int fit) {
    // Takes a width and a height where drawRect takes a second corner. A fit other than
    // PictureKeepAspect counts as stretching.
    PageCommand c(PageCommand::Op::Picture, left, top, width, height,
                  fit == PictureKeepAspect ? PictureKeepAspect : PictureStretch);
    // QImage shares its pixels until one side changes them, so this copy is cheap and a later
    // change by the caller does not reach the recording.
    c.picture = picture;
    record(std::move(c));
}

void PageDocument::drawTextBox(const QString& text, double left, double top, double width, double height, bool wrap) {
    PageCommand c(PageCommand::Op::TextBox, left, top, width, height, wrap ? 1 : 0);
    c.text = text;
    record(std::move(c));
}

// Measured in the font set at the time of the call, so the font has to be set before the text is
// measured.
double PageDocument::textWidth(const QString& text) const { return measure_(text, state_.font).width(); }
double PageDocument::textHeight(const QString& text) const { return measure_(text, state_.font).height(); }
// An empty function brings the font-based measure back, so measure_ can be called without a test.
void PageDocument::setTextMeasure(TextMeasure measure) { measure_ = measure ? std::move(measure) : measureTextWithFonts; }

void PageDocument::paintPage(QPainter& p) const {
    // From bottom to top: white paper, the map, the base, the overlay. Each covers what lies under
    // it.
    p.fillRect(QRectF(0, 0, pageWidth(), pageHeight()), Qt::white);
    if (!map_.isNull()) {
        // At the size it was made, so the map keeps its scale on every device.
        const double k = 1440.0 / mapDpi_;
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // At 96 dpi a map pixel covers 1440 / 96 = 15 twips.
        p.drawImage(QRectF(0, 0, map_.width() * k, map_.height() * k), map_);
        p.restore();
    }
    replay(p, base_);
    replay(p, overlay_);
}

QImage PageDocument::pageImage(int dpi) const {
    if (dpi <= 0) return {};
    QImage img(std::max(1, int(std::lround(pageWidth() * dpi / 1440.0))),
               std::max(1, int(std::lround(pageHeight() * dpi / 1440.0))), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    // The scale must be set before paintPage, because Replayer reads it to decide which pens are
    // thin.
    p.scale(dpi / 1440.0, dpi / 1440.0);
    paintPage(p);
    return img;
}

bool PageDocument::printOn(QPagedPaintDevice& device) const {
    const QPageLayout layout(*PageSizeOfPaperCode(paper_),
                             orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    // Set before the painter begins, as the first page takes its size then. The zero margins of
    // the layout put the origin at the corner of the paper.
    if (!device.setPageLayout(layout)) return false;
    QPainter p;
    if (!p.begin(&device)) return false;
    // Across and down are scaled apart, as a printer may have a different resolution in each
    // direction.
    p.scale(device.logicalDpiX() / 1440.0, device.logicalDpiY() / 1440.0);
    paintPage(p);
    // end can still fail while the last output is finished, so its result decides.
    return p.end();
}

QSizeF PageDocument::pageSizePoints() const {
    // From the millimetres: the page size's own points are whole.
    const QSizeF pt = PageSizeOfPaperCode(paper_)->size(QPageSize::Millimeter) * (72 / 25.4);
    return orientation_ == 2 ? pt.transposed() : pt;
}

bool PageDocument::writePdf(const QString& path, std::string* why) const {
    return WritePdfFile(path, [this](QPagedPaintDevice& pdf) { return printOn(pdf); }, pageSizePoints(), why);
}

bool WritePdfFile(const QString& path, const std::function<bool(QPagedPaintDevice&)>& paint, const QSizeF& exactPoints,
                  std::string* why) {
    OutputFile out(path);
    bool painted = out.open();
    if (painted) {
        // The block ends the writer's life before the file is read back and committed, so it
        // cannot write to out afterwards.
        QPdfWriter pdf(&out);
        pdf.setCreator(QStringLiteral("Dorn"));
        pdf.setResolution(kPdfDpi);
        painted = paint(pdf);
    }
    // The order matters: the page box is corrected while the temporary still exists, and commit
    // comes last. When a step fails, those after it are skipped and the target keeps its earlier
    // content.
    const bool written = painted && (exactPoints.isEmpty() || exactMediaBox(out, exactPoints)) && out.commit();
    // A failed write has its own reason in out; without one, the painting itself failed and a
    // general text is given.
    if (!written && why) *why = out.failed() ? out.error() : std::string("ページを描けませんでした。");
    return written;
}

// ---- printers ----

PrinterChoice OpenPrinter(QWidget* parent, const QString& deviceName, const QString& title) {
    PrinterChoice out;
    // The search goes from the named printer to the system's default and then to the first one
    // available; only when all three give nothing does the PDF way below follow.
    QPrinterInfo info = deviceName.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(deviceName);
    if (info.isNull()) info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && !QPrinterInfo::availablePrinterNames().isEmpty())
        info = QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().front());
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!info.isNull()) {
        printer->setPrinterName(info.printerName());
        // A printer that is listed but cannot be used counts as a failure; there is no turn to PDF
        // in that case.
        if (!printer->isValid()) {
            out.failed = true;
            return out;
        }
        out.printer = std::move(printer);
        return out;
    }
    // A system without any printer: the page is written as a PDF file instead, which the
    // user is told before a file dialog asks for its name.
    const std::string stored =
        deviceName.isEmpty() ? std::string() : "（印刷設定のプリンタ「" + deviceName.toStdString() + "」もありません）";
    MsgBox("このシステムにはプリンタがありません" + stored + "。\r\nページを PDF ファイルに出力します。", Information,
           title.toStdString());
    FileDialogOptions o;
    o.title = title;
    o.filter = QStringLiteral("PDF ファイル (*.pdf)|*.pdf|");
    o.overwritePrompt = true;
    const auto path = showSave(parent, o);
    // Closing the file dialog is reported as cancelled, which PrintDocument keeps apart from a
    // failure.
    if (!path) {
        out.cancelled = true;
        return out;
    }
    // With this format and a file name, printsToFile is true, so PrintDocumentOn takes the way
    // through writePdf.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(*path);
    out.printer = std::move(printer);
    return out;
}

bool PrintDocumentOn(QPrinter& printer, const PageDocument& doc, std::string* why) {
    // Full page puts the origin at the corner of the paper instead of the printable area, where
    // the recorded coordinates begin.
    printer.setFullPage(true);
    printer.setCopyCount(doc.copies());
    // A printer that makes a file writes it as the PDF output does, whole or not at all.
    if (printsToFile(printer)) {
        // Only the file name is taken from the printer here; the PDF has a writer of its own, and
        // the copy count plays no part in it.
        const bool written = doc.writePdf(printer.outputFileName(), why);
        // The caller's message names no file: the reason names it.
        if (!written && why) *why = printer.outputFileName().toStdString() + "\r\n" + *why;
        return written;
    }
    // On this way why is left as it was; a reason is given only for output to a file.
    return doc.printOn(printer);
}

PrintResult PrintDocument(QWidget* parent, const PageDocument& doc, const QString& title, std::string* why) {
    PrinterChoice c = OpenPrinter(parent, doc.device(), title);
    if (c.cancelled) return PrintResult::Cancelled;
    if (c.failed || !c.printer) return PrintResult::Failed;
    return PrintDocumentOn(*c.printer, doc, why) ? PrintResult::Printed : PrintResult::Failed;
}

bool printsToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

bool ShowPrintSetup(QWidget* parent, PageDocument& doc) {
    const auto choice = choosePrintSetup(parent, {doc.device(), doc.paperSize(), doc.orientation()});
    // A cancelled dialog leaves the document unchanged. After a choice, the setters for paper and
    // orientation still ignore codes they do not know.
    if (!choice) return false;
    doc.setDevice(choice->device);
    doc.setPaperSize(choice->paperSize);
    doc.setOrientation(choice->orientation);
    return true;
}

}  // namespace dorn::ui
