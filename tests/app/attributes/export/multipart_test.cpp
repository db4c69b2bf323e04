// A line record of two parts, written by shapelib and imported as two figures under the
// record's one id and its one row, through every road that reaches a figure: the coordinate
// CSV, the shapefile export (read back by shapelib), the deletion of either part, the
// point-coordinate editor, the line cut and the measures; and a shapefile of multi-part
// lines and polygons imported and exported again as ogrinfo reads it.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/analysis/cut/modLineCut.h"
#include "app/attributes/export/modExport.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/import/shape/modImportShape.h"
#include "app/layers/bridge/modBridge.h"
#include "app/mainwindow/editpt/frmEditPt.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/mainwindow/modFigures.h"
#include "app/startup/feedback.h"
#include "common/geodesy/coord_transformer.h"
#include "common/text/cp932.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "mapcontrol/view/control/figure_places.h"
#include "tests/app/import/import_fixture.h"
#include "tests/app/analysis/shapely.h"
#include "tests/app/import/shapefile_writer.h"
#include "tests/support/test_services.h"

namespace dorn::testing {
namespace {

namespace fs = std::filesystem;
using Points = std::vector<double>;  // x0 y0 x1 y1 ...

const Points kFirst = {0, 0, 10, 0};
const Points kSecond = {20, 20, 30, 30, 40, 20};

struct NamedRecord {
    std::vector<Points> parts;
    std::string name;
};

// A shapefile of one type with the text field 名称.
void writeShapefile(const fs::path& p, int type, const std::vector<NamedRecord>& records) {
    std::vector<ShapeRecord> shapes;
    for (const NamedRecord& r : records) {
        ShapeRecord& s = shapes.emplace_back();
        for (const Points& part : r.parts) s.parts.push_back({part});
        s.values = {r.name};
    }
    writeShapefile(p, type, {"名称"}, shapes);
}

// The main window as the point editor sees it.
struct EditorHost : EditPtHost, test::TestServices {
    explicit EditorHost(mapcontrol::IKelvra4& m) : TestServices(&m) {}
    int toolBandHeight() override { return 40; }
};

std::optional<std::vector<std::string>> ogrFeatures(const fs::path& shp);

class MultiPart : public ImportFixture {
protected:
    std::string code;
    std::int32_t layerIndex = 0;

    void SetUp() override {
        ImportFixture::SetUp();
        ASSERT_EQ(registry.regsvr("libShapefileReader.so"), 0);
        writeShapefile(data / "in" / "l.shp", SHPT_ARC, {{{kFirst, kSecond}, "二本"}});
        const auto made = importAll(data / "in" / "l.shp", 1);
        ASSERT_EQ(made.size(), 1u);
        code = made[0].Code;
        layerIndex = made[0].index;
        G::ProjMaxGroupNo = 1;
        map.put_Zoom(100000);
        map.KvrMapJumpToXY(20, 15);
        ctrl->paintOffscreen();
    }

    struct Made {
        std::string Code;
        std::int32_t index;
    };
    // Imports the file or folder into group 1 under layer numbers from `number` and puts its
    // layers into the layer table, shown, selectable and editable.
    std::vector<Made> importAll(const fs::path& path, std::int32_t number) {
        std::vector<LayerEntry> layers;
        EXPECT_TRUE(modImport::ImportShapefile(map, path.string(), true, db(), 1, number, layers));
        std::vector<Made> out;
        for (LayerEntry e : layers) {
            if (e.Code.empty()) continue;
            e.Name = e.Code;
            e.Draw = true;
            e.MinScale = 0;
            e.MaxScale = vb::Currency::fromDouble(1e9);
            e.IsEdit = true;
            e.IsActive = true;
            e.HasAttrTable = true;
            out.push_back({e.Code, G::Layers.append(e)});
        }
        modBridge::ApplyLayerSettings(map, 0, false);
        ctrl->paintOffscreen();
        return out;
    }
    const LayerEntry& layer() const { return G::Layers[static_cast<std::size_t>(layerIndex)]; }
    // The polygons written by shapelib into <name>/in, imported and exported to <name>/out:
    // ogrinfo's features of the two files, nothing where either step failed.
    using Features = std::optional<std::vector<std::string>>;
    std::pair<Features, Features> roundTrip(const std::string& name, const std::vector<NamedRecord>& records) {
        const fs::path in = data / name / "in", out = data / name / "out";
        writeShapefile(in / "p.shp", SHPT_POLYGON, records);
        const auto made = importAll(in / "p.shp", 5);
        fs::create_directories(out);
        if (made.size() != 1u ||
            !modExport::ExportLayerShapefile(map, &db(), G::Layers[static_cast<std::size_t>(made[0].index)],
                                             (out / "p.shp").string(), false))
            return {};
        return {ogrFeatures(in / "p.shp"), ogrFeatures(out / "p.shp")};
    }


    // Every figure of the group in the map's order: its id and points.
    std::vector<std::pair<int, Points>> figures() {
        std::vector<std::pair<int, Points>> out;
        std::vector<double> x, y;
        for (int k = 0; k < map.KvrGetLayDatCnt(code, 1); ++k) {
            EXPECT_TRUE(mapcontrol::ReadFigure(map, code, 1, k, x, y));
            Points p;
            for (std::size_t i = 0; i < x.size(); ++i) p.insert(p.end(), {x[i], y[i]});
            out.emplace_back(map.KvrGetDatInfo(code, 1, k), std::move(p));
        }
        return out;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        auto rs = db().OpenRecordset("SELECT [DatID], [名称] FROM [A_" + code + "] ORDER BY [DatID]",
                                     dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof(); rs->MoveNext()) out.push_back(rs->Get(0).toString() + rs->Get(1).toString());
        return out;
    }
    // The user picks the figure at the place: it alone is selected.
    void pick(std::int32_t place) {
        map.KvrResetActiveAll();
        ASSERT_TRUE(map.KvrSetActDatAt(code, 1, place, true));
    }
    // The two parts and the row back as the import made them.
    void restore() {
        map.KvrDelLayGrpDat(code, 1);
        map.KvrAddLayer(code, 1, mapcontrol::LTypeLine, layer().Index);
        for (const Points& part : {kFirst, kSecond}) {
            std::vector<double> x, y;
            for (std::size_t k = 0; k + 1 < part.size(); k += 2) {
                x.push_back(part[k]);
                y.push_back(part[k + 1]);
            }
            const std::vector<double> z(x.size(), 0.0);
            ASSERT_TRUE(map.KvrAddDatEx(code, 1, 1, 0, x, y, z));
        }
        db().Execute("DELETE FROM [A_" + code + "]");
        db().Execute("INSERT INTO [A_" + code + "] ([Group], [DatID], [名称]) VALUES (1, 1, '二本')");
        modBridge::ApplyLayerSettings(map, 0, false);
        ctrl->paintOffscreen();
    }
};

TEST_F(MultiPart, TheImportMadeTwoFiguresOfOneIdAndOneRow) {
    EXPECT_EQ(figures(), (std::vector<std::pair<int, Points>>{{1, kFirst}, {1, kSecond}}));
    EXPECT_EQ(rows(), std::vector<std::string>{"1二本"});
}

TEST_F(MultiPart, TheCoordinateCsvWritesEachFigure) {
    const std::string csv = (data / "l.csv").string();
    modExport::WriteCoordinateCsv(map, csv, layer(), false);
    std::ifstream in(csv, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], code + ",1,1,0,0,10,0\r");
    EXPECT_EQ(lines[2], code + ",1,1,20,20,30,30,40,20\r");
    // Only the selected part when only the selection goes out.
    pick(1);
    modExport::WriteCoordinateCsv(map, csv, layer(), true);
    std::ifstream again(csv, std::ios::binary);
    lines.clear();
    for (std::string line; std::getline(again, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{lines.front(), code + ",1,1,20,20,30,30,40,20\r"}));
}

TEST_F(MultiPart, TheShapefileExportWritesOneRecordOfBothPartsWithItsRow) {
    const std::string shp = (data / "out" / "l.shp").string();
    fs::create_directories(data / "out");
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, &db(), layer(), shp, false));
    SHPHandle h = SHPOpen(shp.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    int records = 0, type = 0;
    double lo[4], hi[4];
    SHPGetInfo(h, &records, &type, lo, hi);
    EXPECT_EQ(type, SHPT_ARC);
    ASSERT_EQ(records, 1);
    SHPObject* o = SHPReadObject(h, 0);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nParts, 2);
    EXPECT_EQ(o->panPartStart[0], 0);
    EXPECT_EQ(o->panPartStart[1], 2);
    Points read;
    for (int i = 0; i < o->nVertices; ++i) read.insert(read.end(), {o->padfX[i], o->padfY[i]});
    EXPECT_EQ(read, (Points{0, 0, 10, 0, 20, 20, 30, 30, 40, 20}));
    SHPDestroyObject(o);
    SHPClose(h);
    DBFHandle d = DBFOpen(shp.c_str(), "rb");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(DBFGetRecordCount(d), 1);
    EXPECT_EQ(text::cp932ToUtf8(DBFReadStringAttribute(d, 0, 0)).value_or("?"), "二本");
    DBFClose(d);
}

TEST_F(MultiPart, DeletingAPartLeavesTheOtherAndTheRowTillTheLast) {
    modFigures::DeletionHost host{[] { return true; }, {}, {}};
    const struct {
        std::int32_t place;
        Points left;
    } cases[] = {{0, kSecond}, {1, kFirst}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        restore();
        pick(c.place);
        const auto chosen = modFigures::ActiveFigures(map);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].place, c.place);
        const auto r = modFigures::DeleteFigures(map, db(), chosen, host);
        EXPECT_TRUE(r.deleted);
        // The picked part went; the other stays unselected, and the row with it.
        EXPECT_EQ(figures(), (std::vector<std::pair<int, Points>>{{1, c.left}}));
        EXPECT_EQ(map.KvrGetActDatCnt(), 0);
        EXPECT_EQ(rows(), std::vector<std::string>{"1二本"});
        // The last figure of the id takes the row with it.
        pick(0);
        modFigures::DeleteFigures(map, db(), modFigures::ActiveFigures(map), host);
        EXPECT_TRUE(figures().empty());
        EXPECT_TRUE(rows().empty());
    }
    // Both parts selected at once: both go, and the row.
    restore();
    pick(0);
    map.KvrSetActDatAt(code, 1, 1, true);
    modFigures::DeleteFigures(map, db(), modFigures::ActiveFigures(map), host);
    EXPECT_TRUE(figures().empty());
    EXPECT_TRUE(rows().empty());
}

TEST_F(MultiPart, ThePointEditorEditsThePickedPart) {
    const fs::path grid = test::sharedDataDir() / "TKY2JGD.par";
    if (!fs::exists(grid)) GTEST_SKIP() << "the TKY2JGD grid is not in the shared data";
    G::EditCoordTransformer = std::make_shared<geodesy::CoordTransformer>();
    ASSERT_TRUE(G::EditCoordTransformer->LoadShiftParam(grid));
    G::EditShiftGridLoaded = true;
    pick(1);
    EditorHost host(map);
    frmEditPt f(host, nullptr);
    f.EditCode = code;
    f.EditGroup = 1;
    f.EditDatID = 1;
    int shownRows = 0;
    std::function<void()> poll = [&] {
        if (!f.isVisible()) {
            QTimer::singleShot(5, &f, poll);
            return;
        }
        shownRows = f.ssCoord->maxRows();
        const double y = f.ssCoord->text(2, 1).toDouble();
        ui::driver::typeIntoCell(*f.ssCoord, 2, 1, QString::number(y + 1.0, 'f', 4));
        f.cmdOk->click();
        if (f.isVisible()) f.reject();
    };
    QTimer::singleShot(0, &f, poll);
    EXPECT_EQ(f.exec(), QDialog::Accepted) << ::testing::PrintToString(shown());
    G::EditCoordTransformer.reset();
    G::EditShiftGridLoaded = false;
    EXPECT_EQ(shownRows, 3) << "the second part's three vertices";
    const auto after = figures();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].second, kFirst) << "the first part is left alone";
    const Points& moved = after[1].second;
    ASSERT_EQ(moved.size(), kSecond.size());
    EXPECT_NEAR(std::hypot(moved[0] - kSecond[0], moved[1] - kSecond[1]), 1.0, 0.01);
    for (std::size_t k = 2; k < moved.size(); ++k) EXPECT_NEAR(moved[k], kSecond[k], 1e-6);
}

TEST_F(MultiPart, TheLineCutCutsThePickedPart) {
    pick(1);
    const auto chosen = analysis::modLineCut::SelectedLine(map);
    ASSERT_TRUE(chosen.line) << chosen.message;
    EXPECT_EQ(chosen.line->place, 1);
    Feedback feedback;
    const std::vector<double> lengths = {10, 100};
    const auto r = analysis::modLineCut::CutLine(map, &db(), chosen.layerIndex, *chosen.line, lengths, feedback);
    EXPECT_EQ(r.pieceIds, (std::vector<std::int32_t>{2, 3}));
    const double d = 10 / std::sqrt(2.0);
    const auto after = figures();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], (std::pair<int, Points>{1, kFirst}));
    EXPECT_EQ(after[1], (std::pair<int, Points>{1, kSecond}));
    ASSERT_EQ(after[2].first, 2);
    ASSERT_EQ(after[2].second.size(), 4u);
    EXPECT_NEAR(after[2].second[2], 20 + d, 1e-9);
    EXPECT_NEAR(after[2].second[3], 20 + d, 1e-9);
    ASSERT_EQ(after[3].first, 3);
    ASSERT_EQ(after[3].second.size(), 6u);
    EXPECT_NEAR(after[3].second[0], 20 + d, 1e-9);
    EXPECT_EQ(Points(after[3].second.begin() + 2, after[3].second.end()), (Points{30, 30, 40, 20}));
    // The pieces take copies of the line's row; the parts keep theirs.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1二本", "2二本", "3二本"}));
}

TEST_F(MultiPart, MeasuresTakeTheFigureOrTheWholeFeature) {
    const double second = 2 * std::hypot(10.0, 10.0);
    EXPECT_NEAR(modMeasure::GetFigureLength(map, code, 1, 0), 10, 1e-9);
    EXPECT_NEAR(modMeasure::GetFigureLength(map, code, 1, 1), second, 1e-9);
    EXPECT_NEAR(modMeasure::GetFeatureLength(map, code, 1, 1), 10 + second, 1e-9);
    double x = 0, y = 0;
    ASSERT_TRUE(modMeasure::GetFeatureCenter(map, code, 1, 1, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20.0, 20.0)) << "the middle of all five vertices";
    // The sheet opened on a part shows the length of that part.
    for (const auto& [place, length] : {std::pair{0, 10.0}, std::pair{1, second}}) {
        pick(place);
        const auto sheet = modSheet::ReadFeatureSheet(&map, code, 1, 1);
        ASSERT_GE(sheet.attrRows.size(), 3u);
        EXPECT_EQ(sheet.attrRows[2].caption, "[距離]");
        EXPECT_EQ(sheet.attrRows[2].value, modSheet::LengthText(length)) << place;
    }
}

// The feature lines of `ogrinfo -al` from the first feature on, the layer name taken out.
std::optional<std::vector<std::string>> ogrFeatures(const fs::path& shp) {
    const auto r = test::runCommand("ogrinfo -al -q '" + shp.string() + "' 2>/dev/null");
    if (r.status != 0) return std::nullopt;
    std::vector<std::string> out;
    std::istringstream in(r.out);
    bool started = false;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find_first_not_of(' ');
        if (at == std::string::npos) continue;
        line = line.substr(at);
        if (line.starts_with("OGRFeature(")) {
            started = true;
            line = "OGRFeature" + line.substr(line.find(')') + 1);
        }
        if (started) out.push_back(line);
    }
    return out;
}

// The lines with every polygon ring opened at its least point (x, then y), which the store's
// writer may have moved to open a ring off the point before it.
std::vector<std::string> ringsFromTheirLeastPoint(std::vector<std::string> lines) {
    for (std::string& l : lines) {
        if (!l.starts_with("POLYGON") && !l.starts_with("MULTIPOLYGON")) continue;
        std::string out;
        std::size_t at = 0;
        for (std::size_t open; (open = l.find('(', at)) != std::string::npos;) {
            const std::size_t close = l.find(')', open);
            if (l.find('(', open + 1) < close) {  // not a ring yet
                out += l.substr(at, open + 1 - at);
                at = open + 1;
                continue;
            }
            std::vector<std::string> points;
            std::istringstream in(l.substr(open + 1, close - open - 1));
            for (std::string p; std::getline(in, p, ',');) points.push_back(p);
            if (points.size() > 1 && points.front() == points.back()) points.pop_back();
            auto key = [](const std::string& p) {
                std::istringstream xy(p);
                double x = 0, y = 0;
                xy >> x >> y;
                return std::make_pair(x, y);
            };
            const auto least = std::min_element(points.begin(), points.end(),
                                                [&](const auto& a, const auto& b) { return key(a) < key(b); });
            std::rotate(points.begin(), least, points.end());
            if (!points.empty()) points.push_back(points.front());
            out += l.substr(at, open + 1 - at);
            for (std::size_t k = 0; k < points.size(); ++k) out += (k ? "," : "") + points[k];
            at = close;
        }
        l = out + l.substr(at);
    }
    return lines;
}

TEST_F(MultiPart, MultiPartLinesAndPolygonsComeBackAsTheyWereRead) {
    if (firstLine("command -v ogrinfo").empty()) GTEST_SKIP() << "gdal-bin is not installed";
    const fs::path in = data / "trip" / "in", out = data / "trip" / "out";
    writeShapefile(in / "l.shp", SHPT_ARC,
                   {{{{0, 0, 10, 0}, {20, 20, 30, 30, 40, 20}}, "二本"},
                    {{{5, 5, 6, 6}}, "一本"},
                    {{{1, 1, 2, 1}, {3, 3, 4, 4}, {5, 1, 6, 2, 7, 1}}, "三本"}});
    // Outer rings clockwise, holes the other way, as the format wants them.
    writeShapefile(in / "p.shp", SHPT_POLYGON,
                   {{{{0, 0, 0, 100, 100, 100, 100, 0, 0, 0}, {10, 10, 20, 10, 20, 20, 10, 20, 10, 10}}, "穴"},
                    {{{200, 0, 200, 10, 210, 10, 210, 0, 200, 0}, {300, 0, 300, 10, 310, 10, 310, 0, 300, 0}}, "二島"}});
    const auto made = importAll(in.string() + "/", 5);
    ASSERT_EQ(made.size(), 2u);
    fs::create_directories(out);
    for (const Made& m : made) {
        const auto& e = G::Layers[static_cast<std::size_t>(m.index)];
        const fs::path name = e.Type == 2 ? "l.shp" : "p.shp";
        ASSERT_TRUE(modExport::ExportLayerShapefile(map, &db(), e, (out / name).string(), false));
        const auto before = ogrFeatures(in / name), after = ogrFeatures(out / name);
        ASSERT_TRUE(before && after);
        EXPECT_FALSE(before->empty());
        EXPECT_EQ(*after, *before) << name;
    }
}

// Polygons whose stored list begins and ends on one point while it holds several rings: a
// square whose last hole is drawn from the outer ring's first vertex, two parts the second
// of which starts at the first's first vertex, and a square with six holes, some touching.
// The export writes the same parts and holes, with the same areas, as ogrinfo and shapely
// read from the file the import read.
TEST_F(MultiPart, RingsThatShareTheListsFirstPointComeBackAsTheyWereRead) {
    if (firstLine("command -v ogrinfo").empty()) GTEST_SKIP() << "gdal-bin is not installed";
    // Outer rings clockwise, holes the other way.
    auto turned = [](Points r, bool clockwise) {
        double a = 0;
        for (std::size_t k = 0; k + 3 < r.size(); k += 2) a += r[k] * r[k + 3] - r[k + 2] * r[k + 1];
        if ((a < 0) != clockwise)
            for (std::size_t i = 0, j = r.size() - 2; i < j; i += 2, j -= 2) std::swap(r[i], r[j]), std::swap(r[i + 1], r[j + 1]);
        return r;
    };
    const Points square = {0, 0, 100, 0, 100, 100, 0, 100, 0, 0};
    const NamedRecord twoHoles{{turned(square, true), turned({50, 50, 60, 50, 60, 60, 50, 50}, false),
                                turned({0, 0, 10, 5, 5, 10, 0, 0}, false)},
                               "二穴"};
    const NamedRecord twoParts{{turned({0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, true),
                                turned({0, 0, 0, -10, -10, -10, -10, 0, 0, 0}, true)},
                               "二島"};
    NamedRecord sixHoles{{turned(square, true)}, "六穴"};
    for (const Points& h : {Points{50, 40, 50, 50, 40, 40, 50, 40}, Points{50, 90, 40, 90, 40, 100, 50, 100, 50, 90},
                            Points{10, 30, 20, 30, 20, 40, 10, 30}, Points{40, 50, 50, 50, 50, 60, 40, 50},
                            Points{60, 70, 70, 60, 70, 70, 60, 70}, Points{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}})
        sixHoles.parts.push_back(turned(h, false));
    const auto [before, after] = roundTrip("rings", {twoHoles, twoParts, sixHoles});
    ASSERT_TRUE(before && after);
    EXPECT_EQ(ringsFromTheirLeastPoint(*after), ringsFromTheirLeastPoint(*before));
    // Shapely's reading of both files' geometries: polygons, holes, area and validity.
    std::string script;
    for (const auto* lines : {&*before, &*after})
        for (const std::string& l : *lines)
            if (l.starts_with("POLYGON") || l.starts_with("MULTIPOLYGON"))
                script += "from shapely import wkt\ng = wkt.loads('" + l +
                          "')\nps = getattr(g, 'geoms', [g])\nprint(len(ps), sum(len(p.interiors) for p in ps), "
                          "repr(g.area), g.is_valid)\n";
    const auto read = runShapely(script);
    if (!read) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(read->size(), 6u);
    const std::vector<std::string> want = {"1 2 9912.5 True", "2 0 200.0 True", "1 6 9600.0"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE((*read)[k].starts_with(want[k])) << (*read)[k];
        EXPECT_EQ((*read)[k + 3], (*read)[k]);
    }
}


// Polygons as other programs write them, whose rings a list of the rings one after another
// would lose: closing points written twice (in an outer ring, in a hole, before a second
// part), the last of six holes drawn from the first vertex with its closing point twice, a
// ring passing its own first vertex then a hole, a bow tie from its crossing vertex then a
// square, and rings wound against the format's rule. Imported and exported again, each has
// the parts, holes and area shapely reads from the file the import read, made valid where
// the file's polygon is not.
TEST_F(MultiPart, RingsAsOtherProgramsWriteThemComeBackAsShapelyReadsThem) {
    if (firstLine("command -v ogrinfo").empty()) GTEST_SKIP() << "gdal-bin is not installed";
    const Points square = {0, 0, 0, 100, 100, 100, 100, 0, 0, 0};  // clockwise, an outer ring
    const Points squareTwice = {0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0, 0};
    const Points hole = {40, 40, 60, 40, 60, 60, 40, 60, 40, 40};  // counter-clockwise, a hole
    const Points holeTwice = {40, 40, 60, 40, 60, 60, 40, 60, 40, 40, 40, 40};
    const Points part = {200, 0, 200, 50, 250, 50, 250, 0, 200, 0};
    NamedRecord sixHoles{{square}, "六穴"};
    for (const Points& h : {Points{20, 20, 30, 20, 30, 30, 20, 30, 20, 20}, Points{50, 20, 60, 20, 60, 30, 50, 30, 50, 20},
                            Points{20, 50, 30, 50, 30, 60, 20, 60, 20, 50}, Points{50, 50, 60, 50, 60, 60, 50, 60, 50, 50},
                            Points{70, 70, 80, 70, 80, 80, 70, 80, 70, 70}, Points{0, 0, 10, 5, 5, 10, 0, 0, 0, 0}})
        sixHoles.parts.push_back(h);
    const std::vector<NamedRecord> records = {
        {{squareTwice, hole}, "外周の終点二度"},
        {{square, holeTwice, {10, 10, 20, 10, 20, 20, 10, 10}}, "穴の終点二度"},
        {{squareTwice, part}, "二島の終点二度"},
        sixHoles,
        {{{0, 0, 0, 100, 100, 100, 0, 0, 100, 0, 50, -40, 0, 0}, {10, 50, 30, 70, 10, 70, 10, 50}}, "自己接触と穴"},
        {{{50, 50, 0, 0, 0, 100, 50, 50, 100, 100, 100, 0, 50, 50}, part}, "蝶結びと四角"},
        {{{0, 0, 100, 0, 100, 100, 0, 100, 0, 0}, {40, 40, 40, 60, 60, 60, 60, 40, 40, 40}}, "逆巻きの外周と穴"},
        {{square, {200, 0, 250, 0, 250, 50, 200, 50, 200, 0}}, "穴巻きの二島"},
    };
    const auto [before, after] = roundTrip("forms", records);
    ASSERT_TRUE(before && after);
    // Shapely's reading of each geometry: polygons, holes, area, and whether it was valid as
    // read; the source's made valid first.
    std::string script = "from shapely import wkt\n";
    auto geometries = [](const std::vector<std::string>& lines) {
        std::vector<std::string> g;
        for (const std::string& l : lines)
            if (l.starts_with("POLYGON") || l.starts_with("MULTIPOLYGON")) g.push_back(l);
        return g;
    };
    const auto source = geometries(*before), exported = geometries(*after);
    ASSERT_EQ(source.size(), records.size());
    ASSERT_EQ(exported.size(), records.size());
    for (const auto* list : {&source, &exported})
        for (const std::string& l : *list)
            script += "g = wkt.loads('" + l + "')\nv = g.is_valid\ng = g if v else make_valid(g)\n"
                      "ps = [p for p in getattr(g, 'geoms', [g]) if p.geom_type == 'Polygon']\n"
                      "print(len(ps), sum(len(p.interiors) for p in ps), round(sum(p.area for p in ps), 6), v)\n";
    const auto read = runShapely(script);
    if (!read) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(read->size(), 2 * records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE(records[k].name + "\n" + source[k] + "\n" + exported[k]);
        const std::string& want = (*read)[k];
        const std::string& got = (*read)[k + records.size()];
        // The same parts, holes and area, and a valid polygon as written.
        EXPECT_EQ(got.substr(0, got.rfind(' ')), want.substr(0, want.rfind(' ')));
        EXPECT_TRUE(got.ends_with("True")) << got;
    }
}

}  // namespace
}  // namespace dorn::testing
