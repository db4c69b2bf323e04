/*
 * Applies layer entries to a map control and reads the control's records back to see what arrived.
 * A test puts figures into the control and entries into G::Layers, calls a modBridge function and
 * looks at the layer, sub-layer or datum records of the store. ApplyLayerSettings takes 0 for all
 * entries or the index of a single one, and the single form leaves the drawing order alone.
 * Sub-layer styles and labels also draw on the project database, so those tests write its rows
 * first. The colour ramp of meshes is checked by itself, without a control.
 */
#include <fstream>

#include "app/layers/bridge/modBridge.h"
#include "tests/app/layers/bridge_fixture.h"

using namespace dorn;
using namespace dorn::testing;
using dorn::modBridge::ApplyLayerSettings;

namespace {

class Bridge : public BridgeFixture {
protected:
    // A bottom-up BMP of the given size written by the image library.
    void bitmap(const std::string& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        // An ASSERT in a helper leaves only the helper. The calling test is marked as failed but
        // goes on without the bitmap.
        ASSERT_TRUE(img.save(QString::fromStdString(G::BmpDir + name), "BMP"));
    }
};

TEST_F(Bridge, PointLayerSymbolOrBitmapByStyle) {
    // The two bitmaps differ in size, so the width and height in the layer record tell which file
    // was really read.
    bitmap("pt.bmp", 12, 8);
    bitmap("own.bmp", 5, 7);
    struct Case {
        std::int16_t style;
        std::string bmp;
        bool useScale;
        bool imgDisplay;
        std::string file;
        int w, h;
        double minScale;
    } cases[] = {
        {98, "", false, false, "", 0, 0, 0.0},
        {99, "", false, true, "pt.bmp", 12, 8, 1.0},        // default files of the bitmap folder
        {99, "own.bmp", true, true, "own.bmp", 5, 7, 0.5},  // its own range
        {99, "own.bmp", false, true, "own.bmp", 5, 7, 1.0},  // range off: 1 and 1 whatever is stored
    };
    for (const auto& c : cases) {
        // Only the entries are cleared between the cases; the control lives on through all of
        // them.
        G::Layers.reset();
        addFeature("P", 1, 1, LTypePoint, {0}, {0});
        const auto i = addLayer("P", LTypePoint);
        entry(i).Style = c.style;
        entry(i).Width = 3;
        entry(i).BMPPath = c.bmp;
        entry(i).BMPUseScale = c.useScale;
        // Every case stores the same range of 0.5 to 4, so only BMPUseScale decides whether 0.5 or
        // 1 reaches the control.
        entry(i).BMPMinScale = 0.5;
        entry(i).BMPMaxScale = 4.0;
        entry(i).BMPPos = 2;
        ApplyLayerSettings(map, 0, true);
        const auto* l = layer("P");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->imgDisplay != 0, c.imgDisplay) << c.style;
        if (c.imgDisplay) {
            EXPECT_EQ(l->imgFile, G::BmpDir + c.file);
            EXPECT_EQ(l->imgActFile, G::BmpDir + "ptu.bmp");  // no active image of its own
            EXPECT_EQ(l->bmWidth, c.w);
            EXPECT_EQ(l->bmHeight, c.h);
            EXPECT_EQ(l->imgMinScale, c.minScale);
            EXPECT_EQ(l->imgPos, 2);
        } else {
            EXPECT_EQ(l->pointType, 98);
            EXPECT_EQ(l->lineSize, 3);
        }
    }
}

TEST_F(Bridge, KindStepsReachTheLayerRecords) {
    addFeature("L", 1, 1, LTypeLine, {0, 1}, {0, 1});
    addFeature("G", 1, 1, LTypePolygon, {0, 1, 1, 0}, {0, 0, 1, 0});
    addFeature("E", 1, 1, LTypeEllipse, {0, 1}, {0, 1});
    const auto l = addLayer("L", LTypeLine, 30);
    entry(l).Style = 2;  // position 2: line type 21
    entry(l).Width = 4;
    entry(l).Color = 0x0000FF;
    const auto g = addLayer("G", LTypePolygon, 20);
    entry(g).Style = 7;
    entry(g).PgnMode = true;
    entry(g).FillMode = true;  // held negated: the outline is off
    entry(g).PgnStyle = 3;
    entry(g).PgnColor = 0x00FF00;
    entry(g).Width = 2;
    const auto e = addLayer("E", LTypeEllipse, 10);
    entry(e).Style = 5;
    entry(e).Color = 0x123456;
    entry(e).IsActive = true;
    entry(e).IsEdit = true;
    ApplyLayerSettings(map, 0, true);

    EXPECT_EQ(layer("L")->lineType, 21);
    EXPECT_EQ(layer("L")->lineSize, 4);
    EXPECT_EQ(layer("L")->color, 0x0000FFu);
    EXPECT_EQ(layer("L")->index, 30);
    const auto* pg = layer("G");
    EXPECT_EQ(pg->polygonType, 7);
    EXPECT_EQ(pg->fillMode, 1);
    // The control counts the other way round: 1 means no outline and 0 means an outline.
    EXPECT_EQ(pg->outlineMode, 1);
    EXPECT_EQ(pg->color2, 0x00FF00u);
    EXPECT_EQ(pg->lineSize, 2);
    const auto* el = layer("E");
    EXPECT_EQ(el->color, 0x123456u);
    EXPECT_EQ(el->active, 1);
    EXPECT_EQ(el->editFlag, 1);
    EXPECT_EQ(el->lineType, 0);  // an ellipse gets no style of its own
    EXPECT_EQ(el->index, 10);
}

TEST_F(Bridge, VisibilityByDrawRangeAndLabels) {
    // At zoom 1000 a layer shows if it is drawn and MinScale <= 1000 <= MaxScale, both ends
    // included. Its labels follow the same test and need a label column as well. Label-only hides
    // the layer itself only when there are labels to show in its place, so a layer without labels
    // does not vanish altogether.
    struct Case {
        bool draw;
        std::int32_t minScale;
        double maxScale;
        std::int32_t labels;
        bool labelOnly;
        bool layerShown, labelShown;
    } cases[] = {
        {true, 1000, 5000, 0, false, true, false},   // zoom 1000 = MinScale
        {true, 500, 1000, 0, false, true, false},    // zoom 1000 = MaxScale
        {true, 1001, 5000, 1, false, false, false},  // one above the zoom: hidden with its labels
        {true, 10, 999, 1, false, false, false},
        {false, 0, 1e6, 1, false, false, false},
        {true, 0, 1e6, 1, true, false, true},  // label-only: just its labels
        {true, 0, 1e6, 0, true, true, false},  // label-only without labels stays shown
        {true, 0, 1e6, 1, false, true, true},
    };
    map.put_Zoom(1000);
    for (const auto& c : cases) {
        G::Layers.reset();
        addFeature("A", 1, 1, LTypePoint, {0}, {0});
        addFeature("A_LABEL", 0, 1, LTypeText, {0}, {0});
        const auto i = addLayer("A", LTypePoint);
        entry(i).Draw = c.draw;
        entry(i).MinScale = c.minScale;
        entry(i).MaxScale = vb::Currency::fromDouble(c.maxScale);
        entry(i).AtrLabNo = c.labels;
        entry(i).IsLabelOnly = c.labelOnly;
        // Pass 0 applies all settings and pass 1 only refreshes the visibility. Between them both
        // layers are set to the opposite of what is expected, so a refresh that did nothing would
        // fail.
        for (int pass = 0; pass < 2; ++pass) {
            // The full application and the refresh must never disagree.
            if (pass == 0) ApplyLayerSettings(map, 0, true);
            else modBridge::RefreshLayerVisibility(map, false);
            EXPECT_EQ(layer("A")->display != 0, c.layerShown) << c.minScale << "-" << c.maxScale << " pass " << pass;
            // Without a label column the state of A_LABEL is not checked, so labelShown has no
            // effect in those cases.
            if (c.labels) {
                EXPECT_EQ(layer("A_LABEL")->display != 0, c.labelShown) << c.minScale << " pass " << pass;
            }
            EXPECT_TRUE(map.get_MapDraw());
            // Reset so that the second pass shows its own work.
            map.KvrSetLayDspMode("A", !c.layerShown);
            map.KvrSetLayDspMode("A_LABEL", !c.labelShown);
        }
    }
}

TEST_F(Bridge, LabelLayerIndexFontAndOrder) {
    addFeature("A", 1, 1, LTypePoint, {0}, {0});
    addFeature("A_LABEL", 0, 1, LTypeText, {0}, {0});
    map.KvrSetDatString("A_LABEL", 0, 1, 0, 0, " x");
    const auto i = addLayer("A", LTypePoint, 40);
    entry(i).AtrLabNo = 1;
    entry(i).FontName = "ＭＳ ゴシック";
    entry(i).FontSize = 12;
    entry(i).FontColor = 0x0000FF;
    entry(i).FontStrike = 1;
    ApplyLayerSettings(map, 0, true);
    // The label layer takes the index just below its layer's: 40 gives 39.
    EXPECT_EQ(layer("A_LABEL")->index, 39);
    const auto* label = datum("A_LABEL", 0, 1)->label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->size, 12);
    EXPECT_EQ(label->foreColor, 0x0000FFu);
    // The entry names no background colour; the labels get white.
    EXPECT_EQ(label->backColor, 0xFFFFFFu);
    EXPECT_EQ(label->strike, 1);
    EXPECT_EQ(label->underline, 0);

    // One layer applied: its own index stays, the others keep theirs.
    entry(i).Index = 5;
    entry(i).FontSize = 20;
    // The new font size arrives, but the changed index 5 does not: only a run over all layers
    // hands out indexes.
    ApplyLayerSettings(map, i, true);
    EXPECT_EQ(layer("A")->index, 40);
    EXPECT_EQ(datum("A_LABEL", 0, 1)->label()->size, 20);
}

TEST_F(Bridge, TextLayerStylesEveryTextOfGroupsOneToMax) {
    for (int id = 1; id <= 3; ++id) {
        addFeature("T", 1, id, LTypeText, {0}, {0});
        map.KvrSetDatString("T", 1, id, 0, 0, "t");
    }
    // The fixture sets ProjMaxGroupNo to 2, so group 3 lies outside the groups that are styled.
    // Group 2 has no texts here, and its absence must do no harm.
    addFeature("T", 3, 9, LTypeText, {0}, {0});  // beyond ProjMaxGroupNo
    map.KvrSetDatString("T", 3, 9, 0, 0, "u");
    const auto i = addLayer("T", LTypeText);
    entry(i).FontSize = 33;
    entry(i).Color = 0x00AA00;
    entry(i).FontPos = 4;
    ApplyLayerSettings(map, 0, true);
    for (int id = 1; id <= 3; ++id) {
        EXPECT_EQ(datum("T", 1, id)->label()->size, 33);
        EXPECT_EQ(datum("T", 1, id)->label()->foreColor, 0x00AA00u);
        EXPECT_EQ(datum("T", 1, id)->label()->pos, 4);
    }
    EXPECT_NE(datum("T", 3, 9)->label()->size, 33);
}

// A text layer stored with kOwnTextAnchor styles its texts and leaves each one's anchor and
// angle; a position chosen later anchors them all as before. Its label layer, whose labels
// have no anchor of their own, stands on the bottom left.
TEST_F(Bridge, TextLayerOfOwnAnchorsKeepsEachTextsAnchorAndAngle) {
    // Anchor and angle of the texts 1 to 3, found by id - 1. The third is turned by 30 so that a
    // lost angle would show.
    const std::pair<std::int32_t, double> own[] = {{5, 0}, {8, 0}, {2, 30}};
    for (int id = 1; id <= 3; ++id) {
        addFeature("T", 1, id, LTypeText, {0}, {0});
        map.KvrSetDatString("T", 1, id, 0, 0, "t");
        const auto& [pos, angle] = own[id - 1];
        ASSERT_TRUE(map.KvrSetStrStyle("T", 1, id, "", 10, 0, pos, angle, false, false, false, 0, 0xFFFFFF));
    }
    addFeature("T_LABEL", 0, 1, LTypeText, {0}, {0});
    map.KvrSetDatString("T_LABEL", 0, 1, 0, 0, " x");
    const auto i = addLayer("T", LTypeText);
    entry(i).FontSize = 33;
    entry(i).Color = 0x00AA00;
    entry(i).FontUline = 1;
    entry(i).FontPos = kOwnTextAnchor;
    entry(i).AtrLabNo = 1;
    ApplyLayerSettings(map, 0, true);
    // The second run starts from texts that are already styled, and must still leave their anchors
    // and angles alone.
    ApplyLayerSettings(map, i, true);  // again, as a page's apply does
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        const auto* l = datum("T", 1, id)->label();
        EXPECT_EQ(l->size, 33);
        EXPECT_EQ(l->foreColor, 0x00AA00u);
        EXPECT_EQ(l->underline, 1);
        EXPECT_EQ(l->pos, own[id - 1].first);
        EXPECT_EQ(l->angle, own[id - 1].second);
    }
    EXPECT_EQ(datum("T_LABEL", 0, 1)->label()->pos, kLabelAnchorForOwn);

    // An ordinary position ends the special case: all texts take anchor 5 and the angle goes back
    // to 0, also for the third, which stood at 30. The label layer follows with the same anchor.
    entry(i).FontPos = 5;
    ApplyLayerSettings(map, i, true);
    for (int id = 1; id <= 3; ++id) {
        EXPECT_EQ(datum("T", 1, id)->label()->pos, 5);
        EXPECT_EQ(datum("T", 1, id)->label()->angle, 0);
    }
    EXPECT_EQ(datum("T_LABEL", 0, 1)->label()->pos, 5);
}

TEST_F(Bridge, TextLayerStylesEveryFigureOfAnIdThatNamesSeveral) {
    G::ProjMaxGroupNo = 1;
    for (int k = 0; k < 2; ++k) {
        addFeature("T", 1, 4, LTypeText, {double(k)}, {0});
        // Both figures carry the id 4, so k picks which of them gets the string.
        map.KvrSetDatString("T", 1, 4, k, 0, "t");
    }
    const auto i = addLayer("T", LTypeText);
    entry(i).FontSize = 33;
    ApplyLayerSettings(map, 0, true);
    // A lookup by id gives back a single datum, so the group's data are read directly to see both
    // figures.
    const auto& g = ctrl->store().group(ctrl->store().FindGroupSlot("T", 1));
    ASSERT_EQ(g.data.size(), 2u);
    for (const auto& d : g.data) EXPECT_EQ(d.label()->size, 33);
}

TEST_F(Bridge, RedrawSwitchAndEmptyCodes) {
    addFeature("A", 1, 1, LTypePoint, {0}, {0});
    const auto i = addLayer("A", LTypePoint);
    G::Layers.append(LayerEntry{});  // a deleted layer: no call at all
    // With the redraw flag false the caller's own setting of the drawing switch has to survive,
    // here switched off.
    map.put_MapDraw(false);
    ApplyLayerSettings(map, 0, false);
    EXPECT_FALSE(map.get_MapDraw());  // neither switched on nor off
    EXPECT_EQ(layer("A")->display, 1);
    map.put_MapDraw(true);
    // A layer index that names no entry pushes nothing but still sorts and redraws.
    entry(i).Color = 0x111111;
    ApplyLayerSettings(map, 99, true);
    EXPECT_NE(layer("A")->color, 0x111111u);
    EXPECT_TRUE(map.get_MapDraw());
    // Had the entry with the empty code been pushed, the control might now hold a layer without a
    // name.
    EXPECT_EQ(ctrl->store().FindLayer(""), -1);
}

TEST_F(Bridge, SubLayerStyleOfAClassOrTheCatchAll) {
    addFeature("P", 1, 1, LTypePoint, {0}, {0});
    addFeature("G", 1, 1, LTypePolygon, {0, 1, 1, 0}, {0, 0, 1, 0});
    addFeature("C", 1, 1, LTypeCircle, {0, 1}, {0, 0});
    const auto p = addLayer("P", LTypePoint);
    entry(p).Style = 6;
    entry(p).Color = 0x0000FF;
    const auto g = addLayer("G", LTypePolygon);
    entry(g).Style = 3;
    entry(g).PgnColor = 0x00FF00;
    addLayer("C", LTypeCircle);
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('G', '用途', 0)");
    db().Execute(
        "INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [Style], [FillMode], [PgnMode], [ColorR], [ColorG], "
        "[ColorB], [PgnColorR], [PgnColorG], [PgnColorB]) VALUES ('G', 4, '住宅', 8, True, False, 255, 128, 0, 1, 2, 3)");

    // 9999 is the number of the catch-all class. It needs no row in the database: style 6 and the
    // colour come from the layer entry itself.
    modBridge::ReadSubLayerStyle(map, "P", 9999, true);
    const auto* other = subLayer("P", 9999);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->name, "その他");
    EXPECT_EQ(other->pointType, 6);
    EXPECT_EQ(other->color, 0x0000FFu);

    modBridge::ReadSubLayerStyle(map, "G", 4, false);
    const auto* cls = subLayer("G", 4);
    ASSERT_NE(cls, nullptr);
    // The sub-layer is named after the layer's heading, not after its class, which is stored under
    // another name.
    EXPECT_EQ(cls->name, "用途");
    EXPECT_EQ(cls->display, 0);  // written, hidden
    EXPECT_EQ(cls->polygonType, 8);
    // 255, 128, 0 with red in the low byte gives 0x0080FF. The fill colour 1, 2, 3 becomes
    // 0x030201 in the same way.
    EXPECT_EQ(cls->color, 0x0080FFu);
    EXPECT_EQ(cls->color2, 0x030201u);  // not the 0 the sub-layer call leaves
    // The class row holds the outline the plain way round, while a layer entry holds it negated.
    // The same True therefore gives 0 here and 1 for a layer.
    EXPECT_EQ(cls->outlineMode, 0);     // stored outline True: the control's "on"
    EXPECT_EQ(cls->fillMode, 1);

    modBridge::ReadSubLayerStyle(map, "G", 5, true);     // no row
    modBridge::ReadSubLayerStyle(map, "C", 9999, true);  // a circle has no catch-all
    modBridge::ReadSubLayerStyle(map, "ZZ", 9999, true);  // not in the layer table
    // None of the three calls may leave anything behind, neither a sub-layer nor a new layer for
    // the unknown code.
    EXPECT_EQ(subLayer("G", 5), nullptr);
    EXPECT_EQ(subLayer("C", 9999), nullptr);
    EXPECT_EQ(layer("ZZ"), nullptr);
}

TEST_F(Bridge, LabelPointsByKindAndRowsWithoutValues) {
    addFeature("L", 1, 1, LTypeLine, {0, 10}, {0, 10});
    addFeature("L", 1, 2, LTypeLine, {0, 10, 20}, {0, 10, 20});
    addFeature("L", 1, 3, LTypeLine, {0, 10, 20, 30}, {0, 10, 20, 30});
    addFeature("L", 2, 1, LTypeLine, {5, 6}, {7, 8});  // same id, other group
    addFeature("L", 1, 4, LTypeLine, {1, 2}, {1, 2});
    addFeature("G", 1, 1, LTypePolygon, {0, 4, 4, 0, 0}, {0, 0, 2, 2, 0});
    addLayer("L", LTypeLine, 20);
    addLayer("G", LTypePolygon, 10);
    // The rows cover the cases a label can meet: the same id in two groups, a Null value, and a
    // row whose feature is not in the control.
    attributeTable("L", {"名称"},
                   {{1, 1, "abc"}, {1, 2, "b"}, {1, 3, "c"}, {2, 1, "d"}, {1, 4, nullptr}, {1, 5, "no feature"}});
    attributeTable("G", {"x", "名称"}, {{1, 1, "", "公園"}});

    // The last argument counts the columns after the two keys from 1. Table A_L has its text in
    // column 1, A_G in column 2.
    modBridge::BuildLabelLayer(map, "L", 1);
    struct Expect {
        int id;
        double x;
        const char* text;
    } labels[] = {{1, 0, " abc"}, {2, 10, " b"}, {3, 10, " c"}};
    for (const auto& e : labels) {
        const auto* d = datum("L_LABEL", 0, e.id);
        ASSERT_NE(d, nullptr) << e.id;
        ASSERT_NE(d->label(), nullptr);
        EXPECT_EQ(d->points.at(0).x, e.x) << e.id;
        EXPECT_EQ(d->label()->text, e.text);
    }
    // All labels go into group 0 whatever group their feature has, so id 1 occurs twice there.
    EXPECT_EQ(map.KvrGetLayDatCnt("L_LABEL", 0), 4);  // ids 1, 2, 3 and group 2's id 1
    EXPECT_EQ(datum("L_LABEL", 0, 4), nullptr);      // Null value
    // The plain lookup of id 1 finds the label at x 0. With true as the last argument it finds the
    // other one, from group 2, at x 5.
    EXPECT_EQ(ctrl->store().findDatum("L_LABEL", 0, 1, true)->points.at(0).x, 5);

    modBridge::BuildLabelLayer(map, "G", 2);
    const auto* pl = datum("G_LABEL", 0, 1);
    ASSERT_NE(pl, nullptr);
    // Corners at x 0, 4, 4, 0 give 8 / 4 = 2. Counting the closing point as well would give 8 / 5
    // = 1.6.
    EXPECT_EQ(pl->points.at(0).x, 2);  // mean of the four corners, not the closing point
    EXPECT_EQ(pl->points.at(0).y, 1);

    // A row is its whole feature: the label of a feature of several figures (the parts of one
    // multi-part record) stands at the middle vertex of all their vertices in turn, or at the
    // mean of all their corners.
    addFeature("L", 1, 6, LTypeLine, {0, 10}, {0, 0});
    addFeature("L", 1, 6, LTypeLine, {20, 30, 40}, {20, 30, 20});
    addFeature("G", 1, 2, LTypePolygon, {10, 12, 12, 10}, {0, 0, 2, 0});
    addFeature("G", 1, 2, LTypePolygon, {20, 22, 22, 20}, {0, 0, 2, 0});
    db().Execute("INSERT INTO [A_L] VALUES (1, 6, '二本')");
    db().Execute("INSERT INTO [A_G] VALUES (1, 2, '', '二島')");
    modBridge::BuildLabelLayer(map, "L", 1);
    const auto* two = datum("L_LABEL", 0, 6);
    ASSERT_NE(two, nullptr);
    // The two figures have 2 + 3 vertices. The third of the five is the first vertex of the second
    // figure, at 20, 20.
    EXPECT_EQ(std::make_pair(two->points.at(0).x, two->points.at(0).y), std::make_pair(20.0, 20.0));
    // The labels were built anew and not added to: the four from before and one for id 6.
    EXPECT_EQ(map.KvrGetLayDatCnt("L_LABEL", 0), 5) << "one label for the row";
    modBridge::BuildLabelLayer(map, "G", 2);
    const auto* islands = datum("G_LABEL", 0, 2);
    ASSERT_NE(islands, nullptr);
    // Without the closing points the corners are at x 10, 12, 12 and 20, 22, 22: 98 / 6, about
    // 16.33. This lies between the two islands, on neither of them.
    EXPECT_NEAR(islands->points.at(0).x, 98.0 / 6.0, 1e-9);

    // A missing or empty table leaves the labels as they were.
    modBridge::BuildLabelLayer(map, "NONE", 1);
    db().Execute("DELETE FROM [A_L]");
    modBridge::BuildLabelLayer(map, "L", 1);
    EXPECT_EQ(map.KvrGetLayDatCnt("L_LABEL", 0), 5);
}

TEST(MeshRamp, ColoursAlongTheRamp) {
    const std::int32_t c0 = 0x000000, c1 = 0x00FF00FF;  // black to magenta (255, 0, 255)
    // Each channel is worked out alone as from + (to - from) * (z - zMin) / (zMax - zMin), then
    // rounded and held within 0 to 255. For z = 200 on a range of 0 to 100 that is 510, cut to
    // 255, and on the reversed ramp -255, raised to 0.
    struct Case {
        std::int32_t from, to;
        double zMin, zMax, z;
        std::int32_t colour;
    } cases[] = {
        {c0, c1, 0, 100, 0, c0},
        {c0, c1, 0, 100, 100, c1},
        {c0, c1, 0, 100, 50, 0x00800080},   // 127.5 goes to the even 128
        {c0, 0x00010101, 0, 2, 1, 0},        // 0.5 goes to the even 0
        {c0, c1, 0, 100, 200, c1},           // past 255: 255
        {c1, c0, 0, 100, 200, 0},            // below 0: 0
        {c0, c1, 5, 5, 5, c1},               // no range: Color2
        {0x123456, 0x123456, 0, 10, 3, 0x123456},
        {c0, c1, 0, 1, 1e6, c1},             // a channel beyond 16 bits keeps Color2
    };
    for (const auto& c : cases)
        EXPECT_EQ(modBridge::MeshRampColour(c.from, c.to, c.zMin, c.zMax, c.z), c.colour) << c.z;
}

TEST_F(Bridge, MeshColoursReachTheControl) {
    map.KvrAddLayer("M", 1, LTypeMesh, 10);
    // The heights were chosen for easy sums. On a ramp from 0 to red 200 over 0 to 100, the
    // heights 0, 50, 100 and 25 give the reds 0, 100, 200 and 50.
    const std::vector<double> x = {0, 1, 0, 1}, y = {0, 0, 1, 1}, z = {0, 50, 100, 25};
    ASSERT_TRUE(map.KvrAddMeshDat("M", 1, 1, 2, 2, x, y, z));
    const auto i = addLayer("M", LTypeMesh);
    entry(i).Color = 0x000000;
    entry(i).Color2 = 0x0000C8;  // red 200
    entry(i).ZMin = 0;
    entry(i).ZMax = 100;
    ApplyLayerSettings(map, 0, true);
    const auto* d = datum("M", 1, 1);
    ASSERT_NE(d->mesh(), nullptr);
    EXPECT_EQ(d->mesh()->colors, (std::vector<COLORREF>{0, 100, 200, 50}));
}

// A folder of mesh files gives every mesh of the group the id 1: each is coloured by its own
// heights.
TEST_F(Bridge, MeshColoursReachEveryMeshOfAnId) {
    map.KvrAddLayer("M", 1, LTypeMesh, 10);
    const std::vector<double> x = {0, 1, 0, 1}, y = {0, 0, 1, 1};
    ASSERT_TRUE(map.KvrAddMeshDat("M", 1, 1, 2, 2, x, y, std::vector<double>{0, 50, 100, 25}));
    // Different heights under the same id: colours worked out once and given to both meshes would
    // fail one of the two comparisons below.
    ASSERT_TRUE(map.KvrAddMeshDat("M", 1, 1, 2, 2, x, y, std::vector<double>{100, 100, 0, 0}));
    const auto i = addLayer("M", LTypeMesh);
    entry(i).Color = 0x000000;
    entry(i).Color2 = 0x0000C8;
    entry(i).ZMin = 0;
    entry(i).ZMax = 100;
    ApplyLayerSettings(map, 0, true);
    // Both meshes answer to id 1, so they are read by their place in the group, in the order they
    // were added.
    const auto& g = ctrl->store().group(ctrl->store().FindGroupSlot("M", 1));
    ASSERT_EQ(g.data.size(), 2u);
    ASSERT_NE(g.data[0].mesh(), nullptr);
    ASSERT_NE(g.data[1].mesh(), nullptr);
    EXPECT_EQ(g.data[0].mesh()->colors, (std::vector<COLORREF>{0, 100, 200, 50}));
    EXPECT_EQ(g.data[1].mesh()->colors, (std::vector<COLORREF>{200, 200, 0, 0}));
}

}  // namespace
