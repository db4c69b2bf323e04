// The texts of the point-coordinate editor: degree-minute-second angles and the sheet
// captions each vertex answers.

#include <gtest/gtest.h>

#include "app/mainwindow/editpt/modEditPt.h"

namespace dorn::modEditPt {
namespace {

TEST(GetStr, WritesDegreesMinutesAndSecondsWithFourDecimals) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {35.123456, "35°7′24″.4416"},
        {139.5, "139°30′0″"},
        {35.05, "35°3′0″"},           // not 35°2′59″.9999 from an unrounded split
        {36.99999999, "37°0′0″"},     // 59.99996 seconds carry into the minute and the degree
        {35.0001, "35°0′0″.3600"},    // the fraction keeps four digits
        {35.00000001, "35°0′0″"},     // a fraction below 0.00005 seconds is 0: no fraction
        {138.000025, "138°0′0″.0900"},
        {0, "0°0′0″"},
        {-35.123456, "-35°7′24″.4416"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetStr(c.v), c.text) << c.v;
}

TEST(SheetRowValue, FirstVertexAnswersPlainAndStartCaptionsLastTheEndOnes) {
    struct Case {
        const char* caption;
        bool first;
        std::optional<SheetValue> value;
    };
    const Case cases[] = {
        {"X座標（世界測地）", true, SheetValue::JgdX},
        {"始点：Y座標（世界測地）", true, SheetValue::JgdY},
        {"X座標（日本測地）", true, SheetValue::TokyoX},
        {"始点：Y座標（日本測地）", true, SheetValue::TokyoY},
        {"緯度（世界測地）", true, SheetValue::JgdLat},
        {"始点：経度（世界測地）", true, SheetValue::JgdLon},
        {"緯度（日本測地）", true, SheetValue::TokyoLat},
        {"経度（日本測地）", true, SheetValue::TokyoLon},
        {"終点：X座標（世界測地）", false, SheetValue::JgdX},
        {"終点：経度（日本測地）", false, SheetValue::TokyoLon},
        {"終点：X座標（世界測地）", true, std::nullopt},
        {"X座標（世界測地）", false, std::nullopt},
        {"始点：X座標（世界測地）", false, std::nullopt},
        {"名称", true, std::nullopt},
        {"X座標(世界測地)", true, std::nullopt},  // half-width brackets are another field
    };
    for (const Case& c : cases) EXPECT_EQ(SheetRowValue(c.caption, c.first), c.value) << c.caption;
}

TEST(SheetValueText, PlaneValuesWithFourDecimalsAnglesAsGetStr) {
    VertexValues v;
    v.jgdX = -12345.67891;
    v.tokyoY = 2.5;
    v.jgdLat = 35.123456;
    EXPECT_EQ(SheetValueText(v, SheetValue::JgdX), "-12345.6789");
    EXPECT_EQ(SheetValueText(v, SheetValue::TokyoY), "2.5000");
    EXPECT_EQ(SheetValueText(v, SheetValue::JgdLat), "35°7′24″.4416");
}

}  // namespace
}  // namespace dorn::modEditPt
