// MIF/MID written by another widely used writer, read here and by its own reader: every
// object, ring and attribute must agree.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "common/text/cp932.h"
#include "readers/gmap/gmap_reader.h"
#include "tests/support/test_paths.h"

using namespace dorn::readers;
using namespace dorn::readers::gmap;

namespace {

struct OgrFeature {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string kind;                                  // the geometry's WKT keyword
    std::vector<std::vector<ReaderPoint>> sequences;   // points, parts or rings in order
};

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The innermost parenthesised coordinate lists of a WKT text.
std::vector<std::vector<ReaderPoint>> wktSequences(const std::string& wkt) {
    std::vector<std::vector<ReaderPoint>> out;
    std::size_t open = 0;
    while ((open = wkt.find('(', open)) != std::string::npos) {
        const std::size_t close = wkt.find(')', open);
        const std::size_t nested = wkt.find('(', open + 1);
        if (nested != std::string::npos && nested < close) {
            open = nested;
            continue;
        }
        std::string body = wkt.substr(open + 1, close - open - 1);
        for (char& c : body)
            if (c == ',') c = ' ';
        std::istringstream in(body);
        in.imbue(std::locale::classic());
        std::vector<ReaderPoint> seq;
        double x, y;
        while (in >> x >> y) seq.push_back(ReaderPoint{x, y, 0});
        out.push_back(std::move(seq));
        open = close;
    }
    return out;
}

std::vector<OgrFeature> parseOgrinfo(const std::string& text) {
    std::vector<OgrFeature> features;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        if (features.empty() || line.rfind("  ", 0) != 0) continue;
        const std::string body = line.substr(2);
        if (body.rfind("Style = ", 0) == 0) continue;
        const std::size_t type = body.find(" (");
        const std::size_t eq = body.find(") = ");
        if (type != std::string::npos && eq != std::string::npos && type < eq) {
            features.back().fields.emplace_back(body.substr(0, type), body.substr(eq + 4));
            continue;
        }
        const std::size_t space = body.find(' ');
        features.back().kind = body.substr(0, space);
        features.back().sequences = wktSequences(body);
    }
    return features;
}

int32_t layerTypeOf(const std::string& kind) {
    if (kind == "POINT") return LayerPoint;
    if (kind == "LINESTRING" || kind == "MULTILINESTRING") return LayerLine;
    if (kind == "POLYGON" || kind == "MULTIPOLYGON") return LayerPolygon;
    return -1;
}

}  // namespace

static void compare(const std::filesystem::path& mif, const std::string& infoText) {
    std::vector<OgrFeature> expected;
    for (auto& f : parseOgrinfo(infoText))
        if (!f.kind.empty()) expected.push_back(std::move(f));  // objects without geometry are no layer here
    ASSERT_EQ(expected.size(), 7u);

    GmapReader reader;
    ASSERT_TRUE(reader.openFile(mif));
    ASSERT_TRUE(reader.readFile()) << reader.lastError();
    const ReaderModel& m = reader.model();
    EXPECT_EQ(m.fileXyType, 1);  // "CoordSys Earth Projection 1, 104"
    ASSERT_EQ(m.layers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        const OgrFeature& want = expected[i];
        const ReaderLayer& got = m.layers[i];
        EXPECT_EQ(got.type, layerTypeOf(want.kind));
        ASSERT_EQ(got.attributeNames.size(), want.fields.size());
        for (std::size_t k = 0; k < want.fields.size(); ++k) EXPECT_EQ(got.attributeNames[k], want.fields[k].first);
        ASSERT_EQ(got.data.size(), want.sequences.size());
        for (std::size_t r = 0; r < got.data.size(); ++r) {
            SCOPED_TRACE("record " + std::to_string(r));
            const auto& pts = got.data[r].points;
            ASSERT_EQ(pts.size(), want.sequences[r].size());
            for (std::size_t p = 0; p < pts.size(); ++p) {
                EXPECT_NEAR(pts[p].x, want.sequences[r][p].x, 1e-9 * (1 + std::fabs(pts[p].x)));
                EXPECT_NEAR(pts[p].y, want.sequences[r][p].y, 1e-9 * (1 + std::fabs(pts[p].y)));
            }
            const auto& values = got.data[r].attributes;
            ASSERT_EQ(values.size(), want.fields.size());
            for (std::size_t k = 0; k < values.size(); ++k)
                EXPECT_EQ(dorn::text::cp932ToUtf8(values[k]).value_or("<not CP932>"), want.fields[k].second);
        }
    }
}

TEST(GdalCompare, MifWrittenByOgr2ogr) {
    if (!onPath("ogr2ogr") || !onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    // CP932 as asked, and the writer's default: UTF-8 bytes under Charset "Neutral".
    for (const char* encoding : {"-lco ENCODING=CP932", ""}) {
        SCOPED_TRACE(encoding);
        dorn::test::TempDir dir;
        const auto source = dorn::test::dataDir() / "readers/gmap/features.geojson";
        const std::string convert = std::string("ogr2ogr -f \"MapInfo File\" -dsco FORMAT=MIF ") + encoding + " '" +
                                    (dir / "out").string() + "' '" + source.string() + "' 2>&1";
        ASSERT_EQ(std::system(convert.c_str()), 0);
        const auto mif = dir / "out" / "features.mif";
        const std::string info =
            "ogrinfo -al -q '" + mif.string() + "' > '" + (dir / "info.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(info.c_str()), 0);
        compare(mif, dorn::test::readFile(dir / "info.txt"));
    }
}
