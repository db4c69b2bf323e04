#include "app/layers/bridge/modBridge.h"
#include "app/layers/bridge/modSubLayerColor.h"
#include "tests/app/layers/bridge_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace SC = dorn::modSubLayerColor;

namespace {

class SubLayerColor : public BridgeFixture {
protected:
    void classRow(const std::string& code, int index, int style, int r = 10, int g = 20, int b = 30) {
        db().Execute(
            "INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [Style], [PgnStyle], [FillMode], [PgnMode], "
            "[ColorR], [ColorG], [ColorB], [PgnColorR], [PgnColorG], [PgnColorB], [Weight]) "
            "VALUES (?, ?, 'n', ?, 2, False, True, ?, ?, ?, 7, 8, 9, 3)",
            {code, index, style, r, g, b});
    }
    void condition(const std::string& code, int index, int no, int op, int field, const dao::Value& data) {
        db().Execute("INSERT INTO [T_サブレイヤ条件] VALUES (?, ?, ?, ?, ?, ?)", {code, index, no, op, field, data});
    }
    int subOf(const std::string& code, int group, int id) { return datum(code, group, id)->subNo; }
};

// What a wait view would show: the messages set before each forced pump as one line, the
// other pumps counted, and its closing when the caller's scope ends.
struct Recording {
    std::vector<std::string> calls;
    int pumps = 0;
};

struct RecordingFeedback : dorn::Feedback {
    explicit RecordingFeedback(Recording& r) : record(r) {}
    ~RecordingFeedback() override { record.calls.push_back("end"); }
    void setMessage(const std::string& message) override {
        Feedback::setMessage(message);
        shown += (shown.empty() ? "" : "|") + message;
    }
    void pump(bool force) override {
        if (!force) {
            ++record.pumps;
            return;
        }
        record.calls.push_back(shown);
        shown.clear();
    }
    Recording& record;
    std::string shown;
};

TEST_F(SubLayerColor, ClassesArePushedUnderTheirIndex) {
    addFeature("G", 1, 1, LTypePolygon, {0, 1, 1, 0}, {0, 0, 1, 0});
    const auto i = addLayer("G", LTypePolygon);
    entry(i).Style = 4;
    entry(i).PgnStyle = 1;
    entry(i).Color = 0x0000FF;
    entry(i).PgnColor = 0x00FF00;
    entry(i).FillMode = true;
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('G', '用途別', 0)");
    for (int index : {3, 7, 9}) classRow("G", index, index);
    SC::PaintColor(map, i);
    for (int index : {3, 7, 9}) {
        const auto* s = subLayer("G", index);
        ASSERT_NE(s, nullptr) << index;
        EXPECT_EQ(s->name, "用途別");  // the classification's title, not the class name
        EXPECT_EQ(s->polygonType, index);
        EXPECT_EQ(s->lineType, 2);
        EXPECT_EQ(s->color, 0x1E140Au);
        EXPECT_EQ(s->color2, 0x090807u);
        EXPECT_EQ(s->outlineMode, 1);  // stored outline off (False): Not gives -1, the control's off
        EXPECT_EQ(s->fillMode, 0);
    }
    EXPECT_EQ(subLayer("G", 1), nullptr);
    const auto* other = subLayer("G", 9999);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->name, "その他");
    EXPECT_EQ(other->polygonType, 4);
    EXPECT_EQ(other->color2, 0x00FF00u);
    EXPECT_EQ(other->outlineMode, 1);
}

TEST_F(SubLayerColor, PaintColorByKindAndMissingRows) {
    addFeature("L", 1, 1, LTypeLine, {0, 1}, {0, 1});
    addFeature("P", 1, 1, LTypePoint, {0}, {0});
    addFeature("C", 1, 1, LTypeCircle, {0, 1}, {0, 0});
    const auto l = addLayer("L", LTypeLine);
    entry(l).Style = 1;
    entry(l).Width = 5;
    const auto p = addLayer("P", LTypePoint);
    const auto c = addLayer("C", LTypeCircle);
    const auto none = addLayer("N", LTypePoint);

    // An empty classification table: not even the visibility refresh.
    map.KvrSetLayDspMode("L", false);
    SC::PaintColor(map, l);
    EXPECT_EQ(layer("L")->display, 0);

    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('L', 't', 0), ('P', 't', 0), ('C', 't', 0)");
    classRow("L", 1, 2);
    classRow("P", 1, 99);
    classRow("P", 2, 5);
    classRow("C", 1, 1);
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(G::BmpDir + "s.bmp"), "BMP"));
    db().Execute("UPDATE [T_サブレイヤ設定] SET [BMPPath] = 's.bmp', [BMPUseScale] = False, [BMPMinScale] = 3 "
                 "WHERE [Code] = 'P' AND [Index] = 1");

    SC::PaintColor(map, l);
    EXPECT_EQ(subLayer("L", 1)->lineType, 21);
    EXPECT_EQ(subLayer("L", 1)->lineSize, 3);
    EXPECT_EQ(subLayer("L", 9999)->lineType, 11);
    EXPECT_EQ(subLayer("L", 9999)->lineSize, 5);
    EXPECT_EQ(layer("L")->display, 1);  // refreshed

    SC::PaintColor(map, p);
    const auto* bmp = subLayer("P", 1);
    EXPECT_EQ(bmp->pointType, 99);
    EXPECT_EQ(bmp->imgDisplay, 1);
    EXPECT_EQ(bmp->bmWidth, 6);
    EXPECT_EQ(bmp->bmHeight, 4);
    EXPECT_EQ(bmp->imgMinScale, 1.0);  // range off: 1 to 1
    EXPECT_EQ(bmp->imgPos, 4);         // Null anchor
    EXPECT_EQ(subLayer("P", 2)->imgDisplay, 0);

    SC::PaintColor(map, c);     // a circle layer gets no sub-layers
    SC::PaintColor(map, none);  // no classification: only the refresh
    EXPECT_EQ(layer("C")->subLayerCount(), 0);
}

TEST_F(SubLayerColor, ConditionsCompareDatesNumbersAndPatterns) {
    struct Case {
        int op;
        const char* value;
        const char* data;
        bool holds;
    } cases[] = {
        {1, "3.2", "3.4", true},  // decimals count
        {2, "3.6", "3.4", true},
        {3, "3.4", "3.4", true},
        {4, "3.39", "3.4", false},
        {1, "3000000000", "4000000000", true},  // beyond 32 bits
        {1, "2020/01/02", "2020/01/10", true},  // dates as dates
        {2, "2020/01/02", "2019/12/31", true},
        {1, "10", "abc", false},  // data that does not convert
        {1, "word", "5", false},  // neither date nor number
        {3, "0", "7", true},
        {7, "anything", "x", true},  // unknown operator: ignored
        {0, "東京都", "東京*", true},
        {0, "Tokyo", "to*", false},
        {0, "Tokyo", "*TO*", true},
        {0, "x", "", true},
        {0, "0", "0", true},
    };
    for (const auto& c : cases) EXPECT_EQ(SC::ConditionHolds(c.op, c.value, c.data), c.holds) << c.value << " " << c.op << " " << c.data;
}

TEST_F(SubLayerColor, AttributePathFirstClassWinsElseCatchAll) {
    for (int id = 1; id <= 6; ++id) addFeature("A", 1, id, LTypePoint, {double(id)}, {0});
    // A second figure of feature 3, after the others: its row's class is its class too.
    addFeature("A", 1, 3, LTypePoint, {30}, {0});
    const auto secondOf3 = [&] { return ctrl->store().group(ctrl->store().FindGroupSlot("A", 1)).data.at(6).subNo; };
    const auto i = addLayer("A", LTypePoint);
    attributeTable("A", {"種別", "面積"},
                   {{1, 1, "住宅", "120"}, {1, 2, "住宅", "80"}, {1, 3, "商業", "500"}, {1, 4, "工業", nullptr},
                    {1, 5, "住宅", "100.5"}, {1, 6, nullptr, "1"}});
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('A', '用途', 0)");
    for (int c : {2, 5, 8}) classRow("A", c, 1);
    // Class 2: 住宅 and area >= 100. Class 5: area > 90. Class 8: Null area (read as 0) <= 0.
    condition("A", 2, 1, 0, 0, "住宅");
    condition("A", 2, 2, 4, 1, "100");
    condition("A", 5, 1, 2, 1, "90");
    condition("A", 8, 1, 3, 1, "0");
    SC::PaintColor(map, i);
    Recording feedback;
    {
        RecordingFeedback view(feedback);
        SC::SetColor(map, i, view);
    }
    EXPECT_EQ(subOf("A", 1, 1), 2);
    EXPECT_EQ(subOf("A", 1, 2), 9999);
    EXPECT_EQ(subOf("A", 1, 3), 5);
    EXPECT_EQ(subOf("A", 1, 4), 8);
    EXPECT_EQ(subOf("A", 1, 5), 2);  // 100.5 >= 100 with its decimals
    EXPECT_EQ(subOf("A", 1, 6), 9999);
    EXPECT_EQ(secondOf3(), 5);
    EXPECT_TRUE(entry(i).IsSubLayer);
    ASSERT_EQ(feedback.calls.size(), 2u);
    EXPECT_EQ(feedback.calls[0], "ｻﾌﾞﾚｲﾔ設定を行っています。しばらくお待ちください...|用途");
    EXPECT_EQ(feedback.calls[1], "end");
    EXPECT_GT(feedback.pumps, 0);

    // ClearColor puts every figure back into sub-layer 0.
    SC::ClearColor(map, i);
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(subOf("A", 1, id), 0);
    EXPECT_EQ(secondOf3(), 0);
    EXPECT_FALSE(entry(i).IsSubLayer);
}

TEST_F(SubLayerColor, AttributePathEdges) {
    addFeature("A", 1, 1, LTypePoint, {0}, {0});
    const auto i = addLayer("A", LTypePoint);
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('A', 't', 0)");
    // An empty attribute table: IsSubLayer unchanged, the wait notice still closed.
    attributeTable("A", {"v"}, {});
    Recording feedback;
    {
        RecordingFeedback view(feedback);
        SC::SetColor(map, i, view);
    }
    EXPECT_FALSE(entry(i).IsSubLayer);
    EXPECT_EQ(feedback.calls.back(), "end");
    // No conditions at all: the figure is in no class.
    db().Execute("INSERT INTO [A_A] VALUES (1, 1, 'x')");
    map.KvrSetDatSubLayer("A", 1, 1, 9999);
    SC::SetColor(map, i);
    EXPECT_EQ(subOf("A", 1, 1), 0);
    EXPECT_TRUE(entry(i).IsSubLayer);
    // A field beyond the row's columns fails its condition instead of ending the run.
    classRow("A", 1, 1);
    condition("A", 1, 1, 0, 5, "x");
    SC::PaintColor(map, i);
    SC::SetColor(map, i);
    EXPECT_EQ(subOf("A", 1, 1), 9999);
    // A layer without a classification row is left alone.
    entry(i).IsSubLayer = false;
    db().Execute("DELETE FROM [T_サブレイヤ]");
    SC::SetColor(map, i);
    EXPECT_FALSE(entry(i).IsSubLayer);
}

TEST_F(SubLayerColor, LinkedPathAssignsEveryMatchingFigure) {
    for (int id = 1; id <= 4; ++id) addFeature("K", 1, id, LTypePoint, {double(id)}, {0});
    const auto i = addLayer("K", LTypePoint);
    attributeTable("K", {"地番"}, {{1, 1, "10"}, {1, 2, "10"}, {1, 3, "20"}, {1, 4, "30"}});
    db().Execute("CREATE TABLE [台帳] ([番号] TEXT, [区分] TEXT)");
    db().Execute("INSERT INTO [台帳] VALUES ('10', '甲'), ('20', NULL), ('30', '乙'), ('40', '甲')");
    LinkDefinition link;
    link.Code = "K";
    link.Name = "台帳リンク";
    link.Table = "台帳";
    link.AtrKey.append("1");
    link.LnkKey.append("1");
    G::LinkDefinitions.append(link);
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('K', '区分', 1)");
    classRow("K", 1, 1);
    classRow("K", 2, 1);
    // Field 0 is the linked table's second column: its first is never offered.
    condition("K", 1, 1, 0, 0, "甲");
    condition("K", 2, 1, 0, 0, "乙");
    SC::PaintColor(map, i);
    SC::SetColor(map, i);
    EXPECT_EQ(subOf("K", 1, 1), 1);  // both figures of key 10, not only the first
    EXPECT_EQ(subOf("K", 1, 2), 1);
    EXPECT_EQ(subOf("K", 1, 3), 9999);  // its row's Null does not take the previous row's 甲
    EXPECT_EQ(subOf("K", 1, 4), 2);
    EXPECT_TRUE(entry(i).IsSubLayer);
}

TEST_F(SubLayerColor, ClassedMapPicture) {
    // A look at the result: three classes of squares drawn in their class colours.
    map.put_Zoom(1000);
    for (int id = 1; id <= 9; ++id) {
        const double x = (id - 1) % 3 * 30, y = (id - 1) / 3 * 30;
        addFeature("Q", 1, id, LTypePolygon, {x, x + 25, x + 25, x, x}, {y, y, y + 25, y + 25, y});
    }
    const auto i = addLayer("Q", LTypePolygon);
    entry(i).Color = 0x808080;
    entry(i).PgnMode = false;
    std::vector<std::vector<dao::Value>> rows;
    for (int id = 1; id <= 9; ++id) rows.push_back({1, id, std::to_string(id * 10)});
    attributeTable("Q", {"v"}, rows);
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('Q', 'v', 0)");
    classRow("Q", 1, 0, 255, 0, 0);
    classRow("Q", 2, 0, 0, 160, 0);
    condition("Q", 1, 1, 3, 0, "30");
    condition("Q", 2, 1, 3, 0, "60");
    modBridge::ApplyLayerSettings(map, 0, true);
    SC::PaintColor(map, i);
    SC::SetColor(map, i);
    map.KvrMapJumpToXY(40, 40);
    map.KvrReDraw();
    const QImage picture = ctrl->windowPicture();
    picture.save(QString::fromStdString(std::string(DORN_BIN_DIR) + "/../tests/classed_map.png"));
    int red = 0, green = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c == QColor(255, 0, 0);
            green += c == QColor(0, 160, 0);
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
}

}  // namespace
