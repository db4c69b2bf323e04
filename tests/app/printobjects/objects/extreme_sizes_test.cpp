// Boxes at the 32-bit limits, as a damaged project can hold them: the title and body lines
// keep their places past the limits instead of wrapping round, and a legend's line sample
// asks for no picture larger than the page.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "tests/app/printobjects/objects/drawn.h"
#include "tests/app/printobjects/objects/map_fixture.h"

namespace dorn::printobjects {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The tops of the recorded text boxes and rectangles.
std::vector<double> tops(const QString& dump, const QString& op) {
    std::vector<double> out;
    for (const QString& line : dump.split('\n', Qt::SkipEmptyParts))
        if (line.section(' ', 0, 0) == op) out.push_back(line.section(' ', 2, 2).toDouble());
    return out;
}

class ExtremeSizes : public MapPageFixture {};

TEST_F(ExtremeSizes, BodiesBelowATitleAtTheLimitDoNotWrapRound) {
    clsText text;
    text.Top = kMax - 100;
    text.Height = kMax;
    init(text);
    const std::vector<double> textTops = tops(drawn(page, text), "textBox");
    ASSERT_EQ(textTops.size(), 2u);
    EXPECT_EQ(textTops[0], double(kMax - 100));
    EXPECT_EQ(textTops[1], double(kMax - 100) + TitleBoxHeight(text.TitleFont.get())) << "the body under the title";

    clsTable table;
    table.Top = kMax - 100;
    table.Height = 100000;
    init(table);
    const std::vector<double> cells = tops(drawn(page, table), "textBox");
    ASSERT_EQ(cells.size(), 5u);  // the title and four cells
    for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_GT(cells[i], double(kMax - 100)) << "cell " << i;

    // A title font that large measures without wrapping.
    text.Top = 0;
    text.TitleFont->Size = 1e12;
    EXPECT_EQ(TitleBoxHeight(text.TitleFont.get()), kMax);
}

TEST_F(ExtremeSizes, ATallLegendAsksForNoPictureBeyondThePage) {
    page.setResolution(300);
    page.startDoc();
    page.endDoc();
    // Tall enough for a picture of a hundred megabytes, and as tall as a Long.
    for (const std::int32_t height : {600000, kMax}) {
        clsLegend l;
        bind(l);
        l.Height = height;
        l.ClearList();
        l.AddList("線", IconLine, 0, 0x0000FF, "");
        drawn(page, l);
        const ui::PageCommand* sample = nullptr;
        for (const auto& c : page.overlay().commands)
            if (c.op == ui::PageCommand::Op::Picture) sample = &c;
        ASSERT_NE(sample, nullptr) << height;
        EXPECT_FALSE(sample->picture.isNull()) << height;
        EXPECT_LE(sample->picture.width(), page.mapLayer().width()) << height;
        EXPECT_LE(sample->picture.height(), page.mapLayer().height()) << height;
        // Placed where the part of the cell on the page lies: under the title, from the left edge.
        const double unit = 1440.0 / 300;
        EXPECT_EQ(sample->v[0], 0);
        EXPECT_DOUBLE_EQ(sample->v[1], std::floor(TitleBoxHeight(l.TitleFont.get()) / unit) * unit);
    }
}

}  // namespace
}  // namespace dorn::printobjects
