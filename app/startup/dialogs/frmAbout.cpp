/*
 * Builds the version window in code and makes two line edits in it act as links. The pictures and
 * the hand pointer are painted at run time, so no image files are loaded. The constructor places
 * the children and installs the dialog as event filter on itself, its labels and both links. From
 * then on eventFilter picks the pointer on mouse moves and hands a double-clicked address to the
 * function held by shellOpen.
 */
#include "app/startup/dialogs/frmAbout.h"

#include <QBitmap>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "app/startup/form_support.h"
#include "common/ui/fonts.h"

namespace dorn {

namespace {

using dorn::form_units::px;

const char* const kMaker = "Dorn開発";

// The program's icon: a folded map with a red marker.
QPixmap programIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(QColor(0, 128, 128));
    p.drawPolygon(QPolygon({{3, 6}, {12, 3}, {20, 6}, {29, 3}, {29, 26}, {20, 29}, {12, 26}, {3, 29}}));
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(12, 3, 12, 26);
    p.drawLine(20, 6, 20, 29);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QPoint(16, 14), 4, 4);
    return pm;
}

// The picture beside the addresses: an envelope under a globe line.
QPixmap addressPicture(QSize size) {
    // The circle takes its size from the width and the envelope hangs from the bottom edge. At 38
    // x 41 pixels the circle spans 30 pixels from y = 2 and the envelope starts at y = 25; drawn
    // later and filled white, it covers the circle's lower edge.
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.drawEllipse(QRect(4, 2, size.width() - 8, size.width() - 8));
    const QRect env(3, size.height() - 16, size.width() - 6, 13);
    p.setBrush(Qt::white);
    p.drawRect(env);
    p.drawLine(env.topLeft(), env.center());
    p.drawLine(env.topRight(), env.center());
    return pm;
}

// The hand pointer: 32 x 32, two colours, the fingertip at (12, 6).
QCursor makeHandCursor() {
    // The parts overlap on purpose: simplified() merges them into one outline, so no edges show
    // where the fingers meet the palm.
    QPainterPath hand;
    hand.addRoundedRect(QRectF(10, 4, 5, 14), 2.5, 2.5);   // pointing finger
    hand.addRoundedRect(QRectF(14, 11, 4, 9), 2, 2);
    hand.addRoundedRect(QRectF(17, 12, 4, 9), 2, 2);
    hand.addRoundedRect(QRectF(20, 13, 4, 9), 2, 2);
    hand.addRoundedRect(QRectF(6, 15, 5, 6), 2, 2);        // thumb
    hand.addRoundedRect(QRectF(9, 16, 15, 11), 4, 4);      // palm
    // In a two-bitmap cursor a pixel set in both is black, one set in the mask alone is white, and
    // one set in neither is transparent. The mask is therefore the filled hand and the shape only
    // its outline.
    QBitmap shape(32, 32), mask(32, 32);
    shape.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        QPainter m(&mask);
        // The wider pen lets the mask reach past the one-pixel outline drawn below, which leaves a
        // white rim around the black line.
        m.setPen(QPen(Qt::color1, 2));
        m.setBrush(Qt::color1);
        m.drawPath(hand.simplified());
    }
    {
        QPainter s(&shape);
        s.setPen(QPen(Qt::color1, 1));
        s.setBrush(Qt::NoBrush);
        s.drawPath(hand.simplified());
    }
    return QCursor(shape, mask, 12, 6);
}

}  // namespace

const QString frmAbout::kUrl = QStringLiteral("https://dorn.example.org/");
const QString frmAbout::kMail = QStringLiteral("support@dorn.example.org");

// Returns a reference to one function kept for the whole run, so assigning to the result changes
// what later double clicks do.
std::function<void(const QString&)>& frmAbout::shellOpen() {
    static std::function<void(const QString&)> open = [](const QString& target) {
        QDesktopServices::openUrl(QUrl(target));
    };
    return open;
}

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      handCursor_(makeHandCursor()) {
    setWindowTitle(QStringLiteral("KELVRAのバージョン情報"));
    // Positions and sizes are given in twips, 15 to a pixel, so the window is 399 x 148 pixels.
    setFixedSize(px(5985), px(2220));
    setModal(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto label = [this](const QString& text, int l, int t, int w, int h) {
        auto* lb = new QLabel(text, this);
        lb->setGeometry(px(l), px(t), px(w), px(h));
        return lb;
    };
    Picture1 = label(QString(), 135, 90, 510, 510);
    Picture1->setPixmap(programIcon());
    lblApp = label(QStringLiteral("KELVRA Ver 1.0.0"), 900, 90, 4335, 195);
    Label1 = label(QStringLiteral("Copyright (C) 2026 %1 All rights reserved.").arg(QString::fromUtf8(kMaker)), 900,
                   360, 5100, 240);
    Label3 = label(QStringLiteral("このプログラムには、国土地理院長の認証を得て、\r\n"
                                  "同院の技術資料H・1-No.2　「測地成果2000のための\r\n"
                                  "座標変換ソフトウェアTKY2JGD」を使用した。\r\n"
                                  "（承認番号・承認日は配布版に記載）"),
                   900, 720, 4920, 690);
    const QFont small(QString::fromStdString(ui::substituteFontFamily("ＭＳ Ｐゴシック")), 8);
    Label3->setFont(small);
    Image1 = label(QString(), 900, 1485, 570, 615);
    Image1->setPixmap(addressPicture(Image1->size()));
    Label2 = label(QStringLiteral("%1 HP:").arg(QString::fromUtf8(kMaker)), 1575, 1530, 1635, 240);
    Label4 = label(QStringLiteral("お問い合わせ先:"), 1575, 1800, 1320, 285);

    const QFont linkFont(QString::fromStdString(ui::substituteFontFamily("ＭＳ Ｐゴシック")), 9);
    // The helper itself runs only inside this constructor and may capture by reference. The slot
    // it connects lives on with the line edit, so that one copies the pointer and the text.
    auto link = [&](const QString& text, int t) {
        auto* e = new QLineEdit(text, this);
        e->setGeometry(px(3375), px(t), px(2355), px(240));
        e->setFrame(false);
        e->setFont(linkFont);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Text, Qt::blue);
        pal.setColor(QPalette::Base, Qt::white);
        e->setPalette(pal);
        // A line edit brings its own text pointer, which would hide the one eventFilter sets on
        // the dialog.
        e->unsetCursor();  // the window's pointer shows through
        e->setMouseTracking(true);
        e->installEventFilter(this);
        // An edit is undone by writing the address back. That emits textChanged once more, now
        // with equal text, and so the chain ends.
        connect(e, &QLineEdit::textChanged, this, [e, text](const QString& now) {
            if (now != text) e->setText(text);
        });
        return e;
    };
    txtURL = link(kUrl, 1530);
    txtMail = link(kMail, 1800);

    // Without tracking, move events arrive only while a button is held down, and the pointer would
    // not change on hovering.
    setMouseTracking(true);
    // The labels are watched too, so that moving from a link straight onto a label takes the hand
    // away.
    for (QLabel* lb : {Picture1, lblApp, Label1, Label3, Image1, Label2, Label4}) {
        lb->setMouseTracking(true);
        lb->installEventFilter(this);
    }
    installEventFilter(this);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // The cursor is set on the dialog and the links inherit it.
        if (watched == txtURL || watched == txtMail) setCursor(handCursor_);
        else unsetCursor();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == txtURL) shellOpen()(txtURL->text());
        else if (watched == txtMail) shellOpen()(QStringLiteral("mailto:") + txtMail->text());
    }
    // The event is only observed here, so the line edits still handle the clicks and moves
    // themselves.
    return QDialog::eventFilter(watched, event);
}

}  // namespace dorn
