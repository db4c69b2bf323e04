/*
 * Builds a modal preview dialog in code and fits it to one picture. ShowSetData creates the
 * window, lets setData load the file and take width, height and zoom from previewSize, centres the
 * result and blocks in exec until it is closed. After that the toolbar drives it: zoom_ holds the
 * last valid zoom, which the buttons and the combo box write and pass to the viewer. Layout
 * figures are twips and go through px before they reach Qt.
 */
#include "picturelist/f_Prev.h"

#include <cmath>
#include <limits>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include "common/ui/fonts.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "picturelist/picture_viewer.h"

namespace dorn::picturelist {

namespace {
constexpr double kFrameWidth = 460, kFrameHeight = 770;
constexpr double kMinWidth = 4110;
}  // namespace

PreviewSize previewSize(double W, double H, double T, double screenW, double screenH) {
    // Each step that cannot be computed is skipped, as the window's own steps were.
    double width = W + kFrameWidth;
    double height = H + T + kFrameHeight;
    const double a = screenW != 0 ? (screenH - 600) / screenW : 0;
    const bool tall = screenH < H + T + kFrameHeight;
    const bool wide = W + kFrameWidth > screenW;
    // 1 stands for too tall and 2 for too wide, so 3 is both. With W 12000, H 18000 and T 540 on a
    // screen of 19200 × 14400 only the height is too large (19310): byHeight sets height 13800, d
    // is 1.5, and width becomes 12490 / 1.5 + 460, about 8787, at zoom 69.
    const int mode = (tall ? 1 : 0) + (wide ? 2 : 0);
    const double d = W != 0 ? H / W : 0;
    auto byHeight = [&] {
        height = screenH - 600;
        if (d != 0) width = (height - (T + kFrameHeight)) / d + kFrameWidth;
    };
    auto byWidth = [&] {
        width = screenW;
        height = width * d + T + kFrameHeight;
    };
    if (mode == 1) {
        byHeight();
    } else if (mode == 2) {
        byWidth();
    } else if (mode == 3) {
        // Later assignments replace earlier ones, so the last fit decides. A portrait image starts
        // from the height, a square or landscape one from the width, and comparing d with the
        // screen ratio a tells whether the other side must rule.
        if (d > 1) {
            byHeight();
            if (a > d) {
                width = screenW;
                height = d * screenW + T + kFrameHeight;
            }
        } else {
            byWidth();
            if (a < d) byHeight();
        }
    }
    PreviewSize r;
    if (H != 0) {
        // The zoom is the image area left in the final height as a percentage of H. It is taken
        // before the minimum width is applied, so widening a narrow window does not change it.
        // With H 0, or a result outside 16 bits, the default of 100 stays.
        const double z = vb::roundHalfEven((height - (T + kFrameHeight)) / H * 100);
        if (z >= std::numeric_limits<std::int16_t>::min() && z <= std::numeric_limits<std::int16_t>::max())
            r.zoom = static_cast<std::int16_t>(z);
    }
    if (width < kMinWidth) width = kMinWidth;
    r.width = static_cast<std::int32_t>(vb::roundHalfEven(width));
    r.height = static_cast<std::int32_t>(vb::roundHalfEven(height));
    return r;
}

std::string FormatZoom(std::int32_t zoom) {
    std::string s = std::to_string(zoom);
    if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
    return s;
}

f_Prev::f_Prev(QWidget* parent) : QDialog(parent) {
    loading_ = true;
    setModal(true);
    picMenu = new QWidget(this);
    auto button = [&](const QString& text, const QString& tip, double x) {
        auto* b = new QToolButton(picMenu);
        b->setText(text);
        if (!tip.isEmpty()) b->setToolTip(tip);
        b->setGeometry(px(x), 0, px(555), px(435));
        return b;
    };
    cmdZoom[0] = button(QStringLiteral("＋"), QStringLiteral("拡大"), 0);
    cmdZoom[1] = button(QStringLiteral("－"), QStringLiteral("縮小"), 540);
    cmbZoom = new QComboBox(picMenu);
    cmbZoom->setEditable(true);
    QFont mono(QString::fromStdString(ui::substituteFontFamily("ＭＳ ゴシック")));
    mono.setPointSize(9);
    cmbZoom->setFont(mono);
    cmbZoom->setGeometry(px(1140), px(60), px(675), px(315));
    lblZoom = new QLabel(QStringLiteral("%"), picMenu);
    lblZoom->setGeometry(px(1860), px(90), px(200), px(255));
    for (double x : {2100.0, 3360.0}) {
        auto* line = new QFrame(picMenu);
        line->setFrameShape(QFrame::VLine);
        line->setGeometry(px(x), 0, 2, px(435));
    }
    opnMode[0] = button(QStringLiteral("□"), QStringLiteral("通常"), 2220);
    opnMode[1] = button(QStringLiteral("◇"), QStringLiteral("ﾌｨｯﾄ"), 2760);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        opnMode[i]->setCheckable(true);
        group->addButton(opnMode[i], i);
    }
    cmdPrint = button(QStringLiteral("印刷"), QString(), 3420);
    Lunmar1 = new PictureViewer(this);
    Lunmar1->setGeometry(0, px(540), px(7875), px(5715));
    Lunmar1->setZoom(200);

    QObject::connect(cmdZoom[0], &QToolButton::clicked, this, [this] { zoomIn(); });
    QObject::connect(cmdZoom[1], &QToolButton::clicked, this, [this] { zoomOut(); });
    QObject::connect(cmbZoom, qOverload<int>(&QComboBox::activated), this, [this](int) { applyComboText(); });
    cmbZoom->lineEdit()->installEventFilter(this);
    cmbZoom->installEventFilter(this);
    QObject::connect(group, &QButtonGroup::idClicked, this, [this](int id) { chooseMode(id); });
    QObject::connect(cmdPrint, &QToolButton::clicked, this, [this] { printImage(); });

    for (const char* z : {" 200", " 150", " 100", "  75", "  50", "  25"}) cmbZoom->addItem(QString::fromLatin1(z));
    // Adding the first entry selects it, so the selection is cleared before the starting text is
    // set. None of this reaches applyComboText, since activated is sent for user choices only.
    cmbZoom->setCurrentIndex(-1);
    cmbZoom->setEditText(QStringLiteral(" 100"));
    zoom_ = 100;
    opnMode[0]->setChecked(true);
    chooseMode(0);  // ignored while loading
    resize(px(8820), px(7530));
    loading_ = false;
}

int f_Prev::px(double twips) const { return static_cast<int>(vb::roundHalfEven(twips / tpp_)); }

QSize f_Prev::sizeTwips() const { return QSize(width() * tpp_, height() * tpp_); }

// The viewer keeps its top edge, which setData also reads as T. A window of 588 × 502 pixels at 15
// twips per pixel leaves it 581 × 439; one smaller than the margins gives 0 instead of a negative
// size.
void f_Prev::resizeEvent(QResizeEvent*) {
    const int top = Lunmar1->y();
    picMenu->setGeometry(0, 0, width(), px(495));
    Lunmar1->setGeometry(0, top, std::max(0, width() - px(100)), std::max(0, height() - top - px(400)));
}

void f_Prev::setData(const std::string& FileName, const std::string& FileTitle, QSize screenTwips) {
    // A failed load is not reported here. If both stay 0, the window becomes 4110 × 1310 twips
    // with T at 540, and the zoom is 100.
    std::int32_t W = 0, H = 0;
    (void)Lunmar1->load(FileName, W, H);
    const double T = Lunmar1->y() * tpp_;
    const PreviewSize s = previewSize(W, H, T, screenTwips.width(), screenTwips.height());
    zoom_ = s.zoom;
    Lunmar1->setZoom(zoom_);
    cmbZoom->setEditText(QString::number(zoom_));
    resize(px(s.width), px(s.height));
    setWindowTitle(QString::fromStdString(FileTitle));
}

void f_Prev::ShowSetData(const std::string& FileName, const std::string& FileTitle) {
    f_Prev w;
    // Used when Qt reports no primary screen: 1280 × 960 pixels at 15 twips each. The move below
    // follows setData because centring needs the final size.
    QSize screen(19200, 14400);
    if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry().size() * w.tpp_;
    w.setData(FileName, FileTitle, screen);
    if (QScreen* s = QGuiApplication::primaryScreen()) w.move(s->geometry().center() - w.rect().center());
    w.exec();
}

void f_Prev::setZoom(std::int16_t z) {
    zoom_ = z;
    cmbZoom->setEditText(QString::fromStdString(FormatZoom(zoom_)));
    Lunmar1->setZoom(zoom_);
}

void f_Prev::zoomIn() {
    if (zoom_ > std::numeric_limits<std::int16_t>::max() - 20) return;  // stays at the last valid zoom
    setZoom(static_cast<std::int16_t>(zoom_ + 20));
}

// Steps stop at 20: 50 goes to 30, then to 20. A typed zoom below 20 is raised to 20.
void f_Prev::zoomOut() {
    const int z = zoom_ - 20;
    setZoom(static_cast<std::int16_t>(z <= 20 ? 20 : z));
}

// The text is left as typed, even when it is rejected; leaveCombo rewrites it from zoom_ once the
// line edit loses focus.
void f_Prev::applyComboText() {
    bool ok = false;
    const int z = cmbZoom->currentText().trimmed().toInt(&ok);
    // Text that is no whole number, or out of range, leaves the last valid zoom.
    if (!ok || z < 1 || z > std::numeric_limits<std::int16_t>::max()) return;
    zoom_ = static_cast<std::int16_t>(z);
    Lunmar1->setZoom(zoom_);
}

void f_Prev::leaveCombo() { cmbZoom->setEditText(QString::fromStdString(FormatZoom(zoom_))); }

// Mode 0 is normal and leaves the zoom controls usable; another value fits the image to the window
// and disables them. zoom_ is not touched either way.
void f_Prev::chooseMode(int mode) {
    if (loading_) return;
    const bool normal = mode == 0;
    Lunmar1->setNormal(normal);
    Lunmar1->setMode(normal ? 0 : 1);
    for (QWidget* w : {static_cast<QWidget*>(cmdZoom[0]), static_cast<QWidget*>(cmdZoom[1]),
                       static_cast<QWidget*>(cmbZoom), static_cast<QWidget*>(lblZoom)})
        w->setEnabled(normal);
}

void f_Prev::printImage() {
    const int answer = ui::MsgBox("画像の印刷を行います。\r\nよろしいですか？", ui::YesNo | ui::Question, "画像印刷");
    if (answer == ui::ResYes) Lunmar1->print();
}

bool f_Prev::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbZoom->lineEdit() || watched == cmbZoom) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            applyComboText();
            // Swallowed so that QDialog does not take Return as a press of a default button.
            return true;
        }
        if (event->type() == QEvent::FocusOut && watched == cmbZoom->lineEdit()) leaveCombo();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace dorn::picturelist
