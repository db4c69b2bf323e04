// The list box extent grows to the widest text added and never shrinks.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/layers/rasters/modListExtent.h"

namespace dorn {
namespace {

using modListExtent::HorizontalExtent;
using modListExtent::WidenListBoxExtent;

// The form gets a 20-point font and the list an 8-point one, so a width measured with the list's
// own font would fail the comparison.
TEST(ListExtent, GrowsWithTheWidestTextMeasuredWithTheFormsFont) {
    QWidget form;
    QFont big = form.font();
    big.setPointSize(20);
    form.setFont(big);
    auto* list = new QListWidget(&form);
    QFont small = big;
    small.setPointSize(8);
    list->setFont(small);
    const QFontMetrics fm(big);
    const QString shortText = "a.tif", longText = "/data/raster/sheets/2024/533945.tif";
    WidenListBoxExtent(*list, shortText);
    EXPECT_EQ(HorizontalExtent(*list), fm.horizontalAdvance(shortText) + 4);
    WidenListBoxExtent(*list, longText);
    EXPECT_EQ(HorizontalExtent(*list), fm.horizontalAdvance(longText) + 4);
    // Inserted at row 0, the short text pushes the earlier rows down and must not narrow the
    // extent.
    WidenListBoxExtent(*list, shortText, 0);
    EXPECT_EQ(HorizontalExtent(*list), fm.horizontalAdvance(longText) + 4);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), shortText);
    EXPECT_EQ(list->item(2)->text(), longText);
    // Row 1 is the first text added, when the extent was still small; its hint must have grown
    // with the later, longer text.
    EXPECT_EQ(list->item(1)->sizeHint().width(), HorizontalExtent(*list));
}

}  // namespace
}  // namespace dorn
