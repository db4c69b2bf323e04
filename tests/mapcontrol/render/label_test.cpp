// Text layers and data labels: fonts, anchors, angles, halo and fill, same-string
// suppression and the font reuse.

#include "render_fixture.h"

#include "common/text/cp932.h"

#include <gtest/gtest.h>

namespace dorn::mapcontrol::test {
namespace {

// A text-layer datum carrying a label at its point.
int label(Scene& s, const std::string& code, double x, double y, const std::string& text, const LabelStyle& st) {
    const int id = s.datum(code, {{x, -y}});
    s.store.SetDatumText(code, 1, id, x, -y, text);
    s.store.SetDatumTextStyle(code, 1, id, st);
    return id;
}

LabelStyle style(int pos = 0, double angle = 0.0, int bits = 0, int fill = 0) {
    LabelStyle st;
    st.fontName = "ＭＳ ゴシック";
    st.size = 9;
    st.style = bits;
    st.pos = pos;
    st.angle = angle;
    st.fill = static_cast<std::uint8_t>(fill);
    st.foreColor = 0x000000;
    st.backColor = 0x00FFFF;  // yellow
    return st;
}

TEST(LabelFontTest, HeightEscapementWeightAndFace) {
    CDatumTextLabel l;
    l.size = 10;
    EXPECT_EQ(LabelDrawer::LabelFont(l, 96).height, -13);
    EXPECT_EQ(LabelDrawer::LabelFont(l, 600).height, -83);
    EXPECT_EQ(LabelDrawer::LabelFont(l, 96).face, "標準明朝");
    struct Angle {
        double angle;
        int escapement;
    };
    for (const Angle a : {Angle{45.0, 450}, Angle{0.04, 0}, Angle{0.05, 1}, Angle{90.0, 900}, Angle{-30.0, -299}}) {
        l.angle = a.angle;
        EXPECT_EQ(LabelDrawer::LabelFont(l, 96).escapement, a.escapement) << a.angle;
    }
    l.style = 1 | 2 | 4;
    l.fontName = "@ＭＳ 明朝";
    const LogicalFont f = LabelDrawer::LabelFont(l, 96);
    EXPECT_EQ(f.weight, 700);
    EXPECT_TRUE(f.italic);
    EXPECT_EQ(f.face, "@ＭＳ 明朝");
    l.fontName = std::string(40, 'F');
    EXPECT_EQ(LabelDrawer::LabelFont(l, 96).face, std::string(31, 'F'));
}

TEST(LabelAlignTest, NineAnchors) {
    using A = Qt::Alignment;
    const A want[10] = {Qt::AlignLeft | Qt::AlignTop,       Qt::AlignLeft | Qt::AlignBaseline,
                        Qt::AlignLeft | Qt::AlignBottom,     Qt::AlignHCenter | Qt::AlignTop,
                        Qt::AlignHCenter | Qt::AlignBaseline, Qt::AlignHCenter | Qt::AlignBottom,
                        Qt::AlignRight | Qt::AlignTop,       Qt::AlignRight | Qt::AlignBaseline,
                        Qt::AlignRight | Qt::AlignBottom,    Qt::AlignLeft | Qt::AlignTop};
    for (int pos = 0; pos < 10; ++pos) EXPECT_EQ(LabelDrawer::TextAlignFromPos(pos), want[pos]) << pos;
    EXPECT_EQ(LabelDrawer::TextAlignFromPos(-1), want[0]);
}

// Columns: the nine anchors; rows: angles 0, 45, 90, each with halo and then with fill; last
// both at 0.
QImage labelGrid() {
    Scene s(QSize(640, 560));
    s.layer("T", LTypeText, 1);
    for (int row = 0; row < 7; ++row)
        for (int pos = 0; pos < 9; ++pos) {
            const double angle = row < 6 ? (row / 2) * 45.0 : 0.0;
            const bool halo = row % 2 == 0, fill = row % 2 == 1 || row == 6;
            label(s, "T", 35 + pos * 70, 40 + row * 75, "A字g", style(pos, angle, halo ? 4 : 0, fill ? 1 : 0));
        }
    QImage img = s.draw(QSize(640, 540));
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 0));
    for (int row = 0; row < 7; ++row)
        for (int pos = 0; pos < 9; ++pos) {
            const QPoint c(35 + pos * 70, 40 + row * 75);
            p.drawPoint(c + QPoint(-3, 0));
            p.drawPoint(c + QPoint(3, 0));
            p.drawPoint(c + QPoint(0, -3));
            p.drawPoint(c + QPoint(0, 3));
        }
    return img;
}

TEST(TextLayer, LabelGridMatchesGolden) { EXPECT_EQ(goldenDiff(labelGrid(), "label_grid"), 0); }

// Ink in the box around a point.
int inkNear(const QImage& img, QPoint c, int r) {
    int n = 0;
    for (int y = std::max(0, c.y() - r); y <= std::min(img.height() - 1, c.y() + r); ++y)
        for (int x = std::max(0, c.x() - r); x <= std::min(img.width() - 1, c.x() + r); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

TEST(TextLayer, CentreBaselineAnchorCentresTheText) {
    Scene s;
    s.layer("T", LTypeText, 1);
    label(s, "T", 100, 75, "HHHH", style(4));
    const QImage img = s.draw();
    // The ink reaches as far left of the anchor as right of it, and stays above the baseline.
    int left = 200, right = -1, bottom = -1;
    for (int y = 40; y < 110; ++y)
        for (int x = 40; x < 160; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(right - left, 15);
    EXPECT_LE(std::abs((100 - left) - (right + 1 - 100)), 2);
    EXPECT_LE(bottom, 74);
    EXPECT_GE(bottom, 71);
}

TEST(TextLayer, SameStringsOfAGroupAreDrawnOnce) {
    Scene s;
    s.layer("T", LTypeText, 1);
    s.store.cutSameString = 1;
    const int a1 = label(s, "T", 30, 40, "A", style());
    const int b = label(s, "T", 90, 40, "B", style());
    const int a2 = label(s, "T", 150, 40, "A", style());
    QImage img = s.draw();
    EXPECT_GT(inkNear(img, QPoint(34, 46), 6), 0);
    EXPECT_GT(inkNear(img, QPoint(94, 46), 6), 0);
    EXPECT_EQ(inkNear(img, QPoint(154, 46), 8), 0);
    const auto& data = s.store.group(s.store.FindGroupSlot("T", 1)).data;
    EXPECT_EQ(data[a2 - 1].inView, 0);
    EXPECT_EQ(data[b - 1].inView, 1);
    (void)a1;

    // Off the painted area the first one suppresses nothing: the third one is drawn.
    Scene t;
    t.layer("T", LTypeText, 1);
    t.store.cutSameString = 1;
    label(t, "T", 5000, 40, "A", style());
    label(t, "T", 90, 40, "B", style());
    label(t, "T", 150, 40, "A", style());
    img = t.draw();
    EXPECT_GT(inkNear(img, QPoint(154, 46), 6), 0);
}

TEST(TextLayer, SameStringsInTwoGroupsAreBothDrawnAndOffTheSwitchAllAre) {
    Scene s;
    s.layer("T", LTypeText, 1);
    s.layer("U", LTypeText, 2);
    s.store.cutSameString = 1;
    label(s, "T", 30, 40, "A", style());
    label(s, "U", 150, 40, "A", style());
    QImage img = s.draw();
    EXPECT_GT(inkNear(img, QPoint(34, 46), 6), 0);
    EXPECT_GT(inkNear(img, QPoint(154, 46), 6), 0);

    Scene t;
    t.layer("T", LTypeText, 1);
    label(t, "T", 30, 40, "A", style());
    label(t, "T", 150, 40, "A", style());
    img = t.draw();
    EXPECT_GT(inkNear(img, QPoint(154, 46), 6), 0);
}

TEST(TextLayer, HiddenSubLayerHidesTheLabelAShownOneKeepsItsOwnLook) {
    Scene s;
    s.layer("T", LTypeText, 1);
    const int a = label(s, "T", 30, 40, "A", style());
    const int b = label(s, "T", 130, 40, "B", style());
    s.store.SetSubLayer("T", "", 1, 0, 0, 1, 0x0000FF, 0);
    s.store.SetSubLayer("T", "", 2, 1, 0, 1, 0x0000FF, 0);
    s.store.SetDatumSubLayer("T", 1, a, 1);
    s.store.SetDatumSubLayer("T", 1, b, 2);
    const QImage img = s.draw();
    EXPECT_EQ(inkNear(img, QPoint(34, 46), 8), 0);
    // Drawn black, not in the sub-layer's red.
    bool black = false, red = false;
    for (int y = 36; y < 56; ++y)
        for (int x = 126; x < 146; ++x) {
            black |= (img.pixel(x, y) & 0xFFFFFF) == 0;
            red |= (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        }
    EXPECT_TRUE(black);
    EXPECT_FALSE(red);
}

TEST(DataLabels, DrawnOnlyWithStrVisibleAndOnlyForDrawnShapes) {
    auto build = [](Scene& s) {
        s.layer("L", LTypeLine, 1);
        s.L("L").color = 0x00FF00;
        const int id = s.datum("L", {{20, -100}, {180, -100}});
        s.store.SetDatumText("L", 1, id, 40, -40, "LINE");
        s.layer("T", LTypeText, 2);
        label(s, "T", 40, 120, "TEXT", style());
    };
    Scene off;
    build(off);
    QImage img = off.draw();
    EXPECT_EQ(inkNear(img, QPoint(50, 45), 8), 0);
    EXPECT_GT(inkNear(img, QPoint(50, 126), 8), 0);  // text layers do not ask StrVisible

    Scene on;
    build(on);
    on.store.digStrVisible = 1;
    img = on.draw();
    EXPECT_GT(inkNear(img, QPoint(50, 45), 8), 0);

    // A point whose symbol was culled gets no label, even with the label in view.
    Scene culled;
    culled.layer("P", LTypePoint, 1);
    const int id = culled.datum("P", {{-500, 40}});
    culled.store.SetDatumText("P", 1, id, 40, -40, "PT");
    culled.store.digStrVisible = 1;
    img = culled.draw();
    EXPECT_EQ(inkNear(img, QPoint(46, 46), 8), 0);
}

TEST(TextLayer, HaloedLabelsFollowAChangeOfColourOrFill) {
    // Haloed level labels are kept as pictures between passes: a new look must show.
    Scene s;
    s.layer("T", LTypeText, 1);
    LabelStyle st = style(0, 0.0, 4);
    st.foreColor = 0xFF0000;  // blue
    const int id = label(s, "T", 60, 60, "HALO", st);
    auto count = [](const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 50; y < 90; ++y)
            for (int x = 50; x < 120; ++x) n += img.pixel(x, y) == c;
        return n;
    };
    QImage img = s.draw();
    EXPECT_GT(count(img, qRgb(0, 0, 255)), 10);
    EXPECT_GT(count(img, qRgb(255, 255, 0)), 10);  // the yellow halo
    st.foreColor = 0x0000FF;  // red
    s.store.SetDatumTextStyle("T", 1, id, st);
    img = s.draw();
    EXPECT_EQ(count(img, qRgb(0, 0, 255)), 0);
    EXPECT_GT(count(img, qRgb(255, 0, 0)), 10);
    st.fill = 1;
    s.store.SetDatumTextStyle("T", 1, id, st);
    const int filled = count(s.draw(), qRgb(255, 255, 0));
    EXPECT_GT(filled, count(img, qRgb(255, 255, 0)));
}

TEST(TextLayer, LabelsOfOneStyleShareOneFont) {
    Scene s;
    s.layer("T", LTypeText, 1);
    for (int i = 0; i < 200; ++i) label(s, "T", 10 + i % 20 * 9, 10 + i / 20 * 13, std::to_string(i), style());
    s.draw();
    EXPECT_EQ(s.labels.fontsMade(), 1);
    s.draw();
    EXPECT_EQ(s.labels.fontsMade(), 1);
}

// Width and height of the ink in the image, inside the window's frame line.
QSize inkBox(const QImage& img) {
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            }
    return r < 0 ? QSize() : QSize(r - l + 1, b - t + 1);
}

// One 20-point label anchored at its centre on the baseline at (100, 75).
QImage oneLabel(const std::string& font, const std::string& text) {
    Scene s;
    s.layer("T", LTypeText, 1);
    LabelStyle st = style(4);
    st.fontName = font;
    st.size = 20;
    label(s, "T", 100, 75, text, st);
    return s.draw();
}

TEST(TextLayer, VerticalFontsStandDoubleByteCharactersUpright) {
    // "一" is a level stroke; in a vertical font it turns to stand across the baseline.
    auto box = [](const std::string& font, const std::string& text) { return inkBox(oneLabel(font, text)); };
    const QSize level = box("ＭＳ 明朝", "一"), upright = box("@ＭＳ 明朝", "一");
    EXPECT_GT(level.width(), 3 * level.height());
    EXPECT_GT(upright.height(), 3 * upright.width());
    // Half-width characters lie along the baseline as they are.
    EXPECT_EQ(box("@ＭＳ 明朝", "--"), box("ＭＳ 明朝", "--"));
}

TEST(TextLayer, DuplicateCodesFromAFileDrawTheirCharacters) {
    // Labels as a file gives them: the NEC and IBM duplicates draw the glyphs of the
    // characters they stand for, a byte that means nothing draws as U+FFFD.
    auto draw = [](const std::string& text) { return oneLabel("ＭＳ 明朝", text); };
    const struct {
        const char* what;
        std::string raw;
        const char* same;
    } cases[] = {
        {"NEC-selected IBM small roman one", "\xEE\xEF", "ⅰ"},
        {"NEC row 13 approximately equal", "\x87\x90", "≒"},
        {"NEC-selected IBM kanji", "\xED\x40", "纊"},
        {"undecodable byte", "\x80", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage got = draw(text::cp932ToUtf8Kept(c.raw));
        EXPECT_EQ(got, draw(c.same));
        EXPECT_NE(got, draw("")) << "something is drawn";
    }
    EXPECT_NE(draw("ⅰ"), draw("≒"));
}

TEST(TextLayer, LabelHeightFollowsTheTargetsResolution) {
    Scene s;
    s.layer("T", LTypeText, 1);
    LabelStyle st = style();
    st.size = 10;
    label(s, "T", 20, 20, "H", st);
    auto inkHeight = [](const QImage& img) {
        int top = img.height(), bottom = -1;
        // Inside the frame line of the window image.
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    const int screen = inkHeight(s.draw());
    QImage print(400, 400, QImage::Format_RGB32);
    print.fill(Qt::white);
    QPainter p(&print);
    const DeviceMetric printer{23622, 600};
    s.buffers.DrawToUserDC(p, IntRect{0, 0, 400, 400}, 20, 20, 3779, 0, &printer);
    p.end();
    const int printed = inkHeight(print);
    EXPECT_GT(screen, 5);
    // An "H" is about 0.7 of the 13 and 83 pixel characters.
    EXPECT_NEAR(printed, screen * 83.0 / 13.0, 6.0);
    EXPECT_EQ(inkHeight(s.draw()), screen);  // the window's labels keep their size afterwards
}

}  // namespace
}  // namespace dorn::mapcontrol::test
