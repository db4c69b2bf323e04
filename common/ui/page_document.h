#pragma once
// The page document of the layout editor: one page in twips (1440 an inch, from the page's
// top-left corner, y down) made of a map layer and recorded drawing over it.
//
// The map layer is an image at the document's resolution that a caller's map drawer paints
// through painter() while the document is open. Everything else is recorded as a list of
// commands in twips; replaying that list paints the preview, the printed page and the PDF
// alike, so text stays text on paper. Each overlay pass replaces the previous one and
// leaves the map layer and what was drawn while the document was open.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace dorn::ui {

// A Windows colour value 0x00BBGGRR as drawn.
QColor colorOfBgr(std::uint32_t bgr);

// The six attributes of the current font; the name as stored, drawn through the
// substitution table.
struct PageFont {
    QString name = QStringLiteral("ＭＳ Ｐゴシック");
    double size = 10;  // points
    bool bold = false, italic = false, strikethrough = false, underline = false;
    bool operator==(const PageFont&) const = default;
};

// Width and height in twips of a text in a font; lines split at line breaks.
using TextMeasure = std::function<QSizeF(const QString& text, const PageFont& font)>;
// The measure from the font files.
QSizeF measureTextWithFonts(const QString& text, const PageFont& font);

// Brush styles: 0 solid, 1 none, then the hatches.
enum BrushStyle : int {
    BrushSolid = 0,
    BrushNone = 1,
    BrushHorizontal = 2,
    BrushVertical = 3,
    BrushUpwardDiagonal = 4,    // "/"
    BrushDownwardDiagonal = 5,  // "\"
    BrushCross = 6,
    BrushDiagonalCross = 7,
};
enum PenStyle : int { PenSolid = 0, PenDash = 1, PenDot = 2, PenDashDot = 3, PenDashDotDot = 4, PenNone = 5 };
// Picture fit: the picture object's codes.
enum PictureFit : int { PictureKeepAspect = 10, PictureStretch = 11 };

// The drawing state a command list starts from and replays through.
struct PageDrawState {
    PageFont font;
    std::uint32_t brushColor = 0xFFFFFF, penColor = 0, textColor = 0;  // 0x00BBGGRR
    int brushStyle = BrushSolid;
    int penStyle = PenSolid;
    double penWidth = 0;  // twips; 0 the thinnest line the device draws
    int textAlign = 0;    // horizontal 0 left, 1 centre, 2 right, + 3 x vertical 0 top, 1 bottom, 2 middle
    bool operator==(const PageDrawState&) const = default;
};

struct PageCommand {
    enum class Op {
        FontName, FontSize, FontBold, FontItalic, FontStrikethrough, FontUnderline,
        BrushColor, PenColor, TextColor, BrushStyle, PenStyle, PenWidth, TextAlign,
        Line, LineTo, Rect, Polygon, Ellipse, Picture, TextBox,
    };
    explicit PageCommand(Op o) : op(o) {}
    PageCommand(Op o, double a, double b, double c, double d, int k = 0) : op(o), v{a, b, c, d}, code(k) {}

    Op op;
    double v[4] = {0, 0, 0, 0};  // coordinates, or the value set in v[0]
    int code = 0;                // picture fit; text box wrap flag
    QString text;                // font name, text
    std::vector<QPointF> points;
    QImage picture;
};

// A recorded list with the state it starts from.
struct PageRecording {
    PageDrawState start;
    std::vector<PageCommand> commands;
    // One command a line, numbers in twips without locale ("rect 0 0 1440 1440").
    QString dump() const;
};

// Replays a recording on a painter whose units are twips.
void replay(QPainter& painter, const PageRecording& recording);

class PageDocument {
public:
    PageDocument();
    ~PageDocument();
    PageDocument(const PageDocument&) = delete;
    PageDocument& operator=(const PageDocument&) = delete;

    // ---- document and map layer ----
    // Starts a new document: earlier drawing is discarded, the map layer is a white image of
    // the page at the resolution, and painter() draws on it until endDoc.
    void startDoc();
    void endDoc();
    bool isDocOpen() const { return mapPainter_ != nullptr; }
    bool hasPage() const { return !map_.isNull(); }
    // The painter of the map layer (device units), null while no document is open.
    QPainter* painter() const { return mapPainter_.get(); }
    const QImage& mapLayer() const { return map_; }

    // Dots per inch of the map layer (96 unless set); applies from the next startDoc.
    void setResolution(int dpi);
    int resolution() const { return dpi_; }
    double twipsPerDeviceUnitX() const { return 1440.0 / dpi_; }
    double twipsPerDeviceUnitY() const { return 1440.0 / dpi_; }

    // ---- paper and printer ----
    // The paper codes of the paper table; a code without a size keeps the previous size.
    void setPaperSize(std::int32_t code);
    std::int32_t paperSize() const { return paper_; }
    // 1 portrait, 2 landscape; other codes are refused.
    void setOrientation(int code);
    int orientation() const { return orientation_; }
    double pageWidth() const;   // twips, with the orientation
    double pageHeight() const;
    QSizeF pageSizePoints() const;  // the paper's own size, with the orientation
    // The printer asked for, kept as given even where the system lacks it.
    void setDevice(const QString& name) { device_ = name; }
    const QString& device() const { return device_; }
    void setCopies(int copies) { copies_ = copies < 1 ? 1 : copies; }
    int copies() const { return copies_; }

    // ---- overlay ----
    // Each begin clears the previous overlay; drawing outside a pass goes under it.
    void beginOverlay();
    void endOverlay();
    bool inOverlay() const { return inOverlay_; }
    const PageRecording& overlay() const { return overlay_; }
    const PageRecording& base() const { return base_; }

    // ---- drawing state ----
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontStrikethrough(bool on);
    void setFontUnderline(bool on);
    void setFont(const PageFont& font);
    void setBrushColor(std::uint32_t bgr);
    void setPenColor(std::uint32_t bgr);
    void setTextColor(std::uint32_t bgr);
    void setBrushStyle(int style);  // 0-7; others ignored
    void setPenStyle(int style);    // 0-5; others ignored
    void setPenWidthTwips(double twips);
    void setPenWidthPoints(double points);
    void setTextAlign(int code);    // 0-8; others ignored
    const PageDrawState& state() const { return state_; }
    double penWidth() const { return state_.penWidth; }  // twips

    // ---- drawing ----
    void drawLine(double x1, double y1, double x2, double y2);
    void lineTo(double x, double y);  // on from the last point drawn
    void drawRect(double left, double top, double right, double bottom);
    void drawPolygon(const std::vector<QPointF>& vertices);
    void drawEllipse(double left, double top, double right, double bottom);
    void drawPicture(const QImage& picture, double left, double top, double width, double height,
                     int fit = PictureStretch);
    // wrap false: lines break only at the text's own line breaks.
    void drawTextBox(const QString& text, double left, double top, double width, double height, bool wrap = true);

    // Size of a text in the current font, twips, through the measure.
    double textWidth(const QString& text) const;
    double textHeight(const QString& text) const;
    void setTextMeasure(TextMeasure measure);

    // ---- output ----
    // The page painted on a painter whose units are twips: white, the map layer, the
    // drawing, the overlay.
    void paintPage(QPainter& painter) const;
    // The page's picture at a resolution.
    QImage pageImage(int dpi) const;
    // Writes the page on a paged device (printer or PDF writer) set to the page's size and
    // orientation with no margins; false when the device refuses.
    bool printOn(QPagedPaintDevice& device) const;
    // PDF file with the fonts embedded, written whole or not at all (WritePdfFile); false
    // with the reason in `why` when it cannot be written.
    bool writePdf(const QString& path, std::string* why = nullptr) const;

private:
    void record(PageCommand c);
    PageRecording& target() { return inOverlay_ ? overlay_ : base_; }

    int dpi_ = 96;
    int mapDpi_ = 96;  // of the map layer made last
    std::int32_t paper_ = 9;
    int orientation_ = 1;
    QString device_;
    int copies_ = 1;
    QImage map_;
    std::unique_ptr<QPainter> mapPainter_;
    PageRecording base_, overlay_;
    bool inOverlay_ = false;
    PageDrawState state_;
    QPointF last_;
    TextMeasure measure_;
};

// ---- printers ----

// The printer for a device name: that printer where the system has it, else the default
// printer; where the system has no printer at all, a PDF file the user names (nullopt
// printer and cancelled when the user declines). failed when a printer exists but cannot
// be used.
struct PrinterChoice {
    std::unique_ptr<QPrinter> printer;
    bool cancelled = false;
    bool failed = false;
};
PrinterChoice OpenPrinter(QWidget* parent, const QString& deviceName, const QString& title);

enum class PrintResult { Printed, Cancelled, Failed };
// The document on its device (OpenPrinter), copies as set; a failed file named, with its
// reason, in `why`.
PrintResult PrintDocument(QWidget* parent, const PageDocument& doc, const QString& title, std::string* why = nullptr);
// The document on a given printer, which keeps its output format and file.
bool PrintDocumentOn(QPrinter& printer, const PageDocument& doc, std::string* why = nullptr);
// Whether the printer writes a PDF file rather than printing.
bool printsToFile(const QPrinter& printer);

// A PDF file at path written through a temporary beside it (OutputFile): paint draws the
// pages on a PDF writer (creator "Dorn", 1200 dpi) and sets its page layout, the media
// box is made exact to the points given (none when empty), and the file replaces the
// earlier one only whole. False with the reason in `why` when anything failed.
bool WritePdfFile(const QString& path, const std::function<bool(QPagedPaintDevice&)>& paint, const QSizeF& exactPoints,
                  std::string* why = nullptr);

// The printer setup dialog: device, paper code and orientation; true when confirmed, and
// then the document holds the choice.
bool ShowPrintSetup(QWidget* parent, PageDocument& doc);

}  // namespace dorn::ui
