// ShapefileReader on shapefiles written by ogr2ogr, compared with what ogr2ogr reads back,
// and the automation class the import creates by class id.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <array>
#include <regex>
#include <sstream>

#include "app/import/outside/code_page_names.h"
#include "app/import/outside/shapefile_object.h"
#include "app/import/outside/shapefile_reader.h"
#include "common/com/client.h"
#include "common/com/registry.h"
#include "common/com/variant.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;
using dorn::import::outside::ShapefileReader;

namespace {

// One feature as ogr2ogr reports it, the reference that ShapefileReader's answers are checked
// against.
struct OgrRow {
    // Each inner vector is flat, so its stride is the dimension: "1 2,2 2" is held as four
    // numbers, and a ring with Z has three numbers to a vertex. The caller has to know which.
    std::vector<std::vector<double>> parts;  // numbers of each part (ring or line) in order
    std::vector<std::string> values;
};

// One ogr2ogr CSV line: the quoted WKT, then the fields (quoted or not).
std::vector<std::string> csvFields(const std::string& line) {
    // Splits the line with a single state, inside or outside quotes. Commas inside quotes belong
    // to the value, which is what keeps a WKT such as "LINESTRING (1 1,2 2)" in one field.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote character, and the extra
            // increment skips its second half. So "a""b",c gives a"b and then c. This test must
            // come before the closing-quote test, or the field would end at the first of the two.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') cur += '"', ++i;
            else if (c == '"') quoted = false;
            else cur += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    // The last field has no comma after it, so it is added here. Even an empty line therefore
    // yields one field, and f[0] in ogrRows is always there.
    out.push_back(cur);
    return out;
}

// Lets ogr2ogr convert the shapefile to CSV on its standard output and parses that text. Options
// go before the output and input names. Records are taken line by line, so the test values must
// not contain line breaks.
std::vector<OgrRow> ogrRows(const fs::path& shp, const std::string& options = "") {
    // Standard error is discarded to keep warnings from being parsed as rows. The exit status is
    // still checked.
    const auto r = dorn::test::runCommand("ogr2ogr -f CSV -lco GEOMETRY=AS_WKT " + options + " /vsistdout/ '" + shp.string() +
                                          "' 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    std::vector<OgrRow> rows;
    std::istringstream in(r.out);
    std::string line;
    // The first line holds the column names, not a feature.
    std::getline(in, line);
    // Matches just the innermost parentheses, since neither bracket may occur inside the match. A
    // MULTIPOLYGON nested three deep thus gives one match for each ring, and "((0 0,10 0),(20
    // 20,30 30,40 20))" gives two parts of four and six numbers.
    const std::regex part(R"(\(([^()]*)\))");
    const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?)");
    while (std::getline(in, line)) {
        auto f = csvFields(line);
        OgrRow row;
        const std::string wkt = f[0];
        for (auto it = std::sregex_iterator(wkt.begin(), wkt.end(), part); it != std::sregex_iterator(); ++it) {
            const std::string inner = (*it)[1];
            std::vector<double> v;
            for (auto n = std::sregex_iterator(inner.begin(), inner.end(), number); n != std::sregex_iterator(); ++n)
                v.push_back(std::stod(n->str()));
            row.parts.push_back(std::move(v));
        }
        // Column 0 is the WKT, so the attribute values start at column 1 and line up with the
        // reader's field order.
        row.values.assign(f.begin() + 1, f.end());
        rows.push_back(std::move(row));
    }
    return rows;
}

// Builds a test shapefile from CSV text in the given directory. The CSV needs a column called WKT,
// which becomes the geometry, and KEEP_GEOM_COLUMNS=NO stops it from also turning up as an
// attribute field. A failed conversion is reported with ogr2ogr's output, but the path is returned
// all the same.
fs::path writeShapefile(const dorn::test::TempDir& dir, const std::string& name, const std::string& csv,
                        const std::string& options) {
    dorn::test::writeFile(dir / (name + ".csv"), csv);
    const fs::path shp = dir / (name + ".shp");
    const auto r = dorn::test::runCommand("ogr2ogr -f 'ESRI Shapefile' " + options + " '" + shp.string() + "' '" +
                                          (dir / (name + ".csv")).string() +
                                          "' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    return shp;
}

// One geometry kind to compare. The name is more than a label: a name containing " Z " tells the
// test that ogr2ogr prints three numbers for each vertex.
struct ShapeCase {
    const char* name;
    const char* csv;
    const char* options;
    // The number the shapefile format gives the geometry: 1 point, 3 polyline, 5 polygon, 8
    // multipoint.
    int shapeType;
    // When false, partStarts is expected to be just {0}, even for a polygon record with several
    // rings.
    bool lineParts;  // the parts told apart by partStarts
};

TEST(ShapefileReader, AgreesWithOgrRecordByRecord) {
    const ShapeCase cases[] = {
        {"points", "WKT,name,num\n\"POINT (-12345.678901 23456.789012)\",基準点,1.5\n\"POINT (1 2)\",b,\n",
         "-lco ENCODING=CP932", 1, false},
        {"multi-part lines", "WKT,name\n\"MULTILINESTRING ((0 0,10 0),(20 20,30 30,40 20))\",二本線\n\"LINESTRING (1 1,2 2)\",一本\n",
         "-lco ENCODING=CP932 -nlt MULTILINESTRING", 3, true},
        {"polygons with holes and islands",
         "WKT,name\n\"POLYGON ((0 0,0 100,100 100,100 0,0 0),(10 10,20 10,20 20,10 20,10 10))\",穴\n"
         "\"MULTIPOLYGON (((200 200,200 300,300 300,200 200)),((400 400,400 500,500 500,400 400)))\",島\n",
         "-lco ENCODING=CP932 -nlt MULTIPOLYGON", 5, false},
        {"polygon Z read without Z", "WKT,name\n\"POLYGON Z ((0 0 5,0 1 5,1 1 5,0 0 5))\",z\n", "-lco ENCODING=UTF-8", 5, false},
        {"multipoint reported as such", "WKT,name\n\"MULTIPOINT ((1 2),(3 4))\",m\n", "", 8, false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        dorn::test::TempDir dir;
        const fs::path shp = writeShapefile(dir, "a", c.csv, c.options);
        const auto rows = ogrRows(shp);
        ShapefileReader r;
        ASSERT_TRUE(r.open(shp.string())) << r.lastError();
        EXPECT_EQ(r.shapeType(), c.shapeType);
        // For a multipoint only the reported type is checked. Its records are not compared.
        if (c.shapeType == 8) continue;
        int record = 0;
        for (const OgrRow& row : rows) {
            // One record a shape, with all its parts.
            std::vector<double> expected;
            // Index of the first vertex of each part, counted across the whole record. The lines
            // (0 0,10 0) and (20 20,30 30,40 20) give {0, 2}.
            std::vector<int> starts;
            for (const auto& part : row.parts) {
                // expected holds x and y alternately, so half its size is the number of vertices
                // so far. It has to be taken before this part's vertices are appended.
                starts.push_back(static_cast<int>(expected.size() / 2));
                const std::size_t dim = std::string(c.name).find(" Z ") != std::string::npos ? 3 : 2;
                // Steps over whole vertices and keeps x and y only. The Z ring has 12 numbers, so
                // k takes 0, 3, 6 and 9 and four pairs are kept, without the 5s. The bound keeps
                // an incomplete vertex at the end from being read.
                for (std::size_t k = 0; k + dim - 1 < part.size(); k += dim) expected.insert(expected.end(), {part[k], part[k + 1]});
            }
            std::vector<double> x, y;
            std::vector<std::string> values;
            ASSERT_EQ(r.pointCount(record), static_cast<int>(expected.size() / 2));
            ASSERT_TRUE(r.readRecord(record, x, y, values));
            // Stops the test before the loop below could index past the end of expected.
            ASSERT_EQ(x.size() * 2, expected.size());
            for (std::size_t k = 0; k < x.size(); ++k) {
                // Compared exactly, not within a tolerance: the number ogr2ogr prints must parse
                // to the same double that the reader returns.
                EXPECT_EQ(x[k], expected[2 * k]);
                EXPECT_EQ(y[k], expected[2 * k + 1]);
            }
            EXPECT_EQ(values, row.values);
            // The polygon with a hole has two rings in ogr2ogr's output, yet the reader is
            // expected to answer {0} for it. Only the line case reports its second part.
            EXPECT_EQ(r.partStarts(record), c.lineParts ? starts : std::vector<int>{0});
            ++record;
        }
        // record now equals the number of rows, so it is also the first index past the end, for
        // which the point count must be 0 rather than an error.
        EXPECT_EQ(r.recordCount(), record);
        EXPECT_EQ(r.pointCount(record), 0);
    }
}

TEST(ShapefileReader, FieldNamesAndMissingFiles) {
    dorn::test::TempDir dir;
    const fs::path shp = writeShapefile(dir, "f", "WKT,地名,value\n\"POINT (1 2)\",東京,3\n", "-lco ENCODING=CP932");
    ShapefileReader r;
    ASSERT_TRUE(r.open(shp.string()));
    ASSERT_EQ(r.fields().size(), 2u);
    // The name is stored in CP932 in the file and must come back as UTF-8, like the values. The
    // WKT column is not among the fields.
    EXPECT_EQ(r.fields()[0].name, "地名");
    EXPECT_EQ(r.fields()[1].name, "value");
    // The same reader is used again on purpose: it had one record open, and a failed open must
    // leave none of that behind, so the count below has to be 0.
    EXPECT_FALSE(r.open((dir / "missing.shp").string()));
    EXPECT_FALSE(r.lastError().empty());
    EXPECT_EQ(r.recordCount(), 0);
}

// The code page a .cpg or the DBF's language driver names: its texts read as GDAL reads
// them (told the code page where it does not read the name), and one no converter reads
// said so and read as CP932.
TEST(ShapefileReader, TextsInTheCodePageTheFileNames) {
    const struct {
        const char* named;  // the .cpg text, or "LDID/<n>" for the driver byte
        // Some literals are split, as in "\xF3" "d", because d is a hexadecimal digit and would
        // otherwise be taken into the escape before it.
        std::string bytes;  // the value as the file holds it
        const char* utf8;   // as read
        bool gdal;          // compared with GDAL's reading
        // Extra ogr2ogr options for the names GDAL has to be told about. Cases that leave it out
        // get an empty string.
        const char* gdalOptions = "";
    } cases[] = {
        {"ANSI 1252", "M\xE9xico", "México", true, "-oo ENCODING=CP1252"},
        {"1252", "M\xE9xico", "México", true},
        {"ANSI 1250", "Plze\xF2", "Plzeň", true, "-oo ENCODING=CP1250"},
        {"CP1251", "\xCC\xEE\xF1\xEA\xE2\xE0", "Москва", true},
        {"ISO-8859-2", "\xA3\xF3" "d\xBC", "Łódź", true},
        {"88592", "\xA3\xF3" "d\xBC", "Łódź", true},
        {"UTF-8", "México", "México", true},
        {"LDID/87", "M\xE9xico", "México", true},
        {"LDID/201", "\xCC\xEE\xF1\xEA\xE2\xE0", "Москва", true},
        {"LDID/19", "\x93\x8C\x8B\x9E", "東京", false},
        {"", "\x93\x8C\x8B\x9E", "東京", false},  // neither says: CP932
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        dorn::test::TempDir dir;
        const fs::path shp = dir / "c.shp";
        // The file is made with shapelib directly instead of ogr2ogr, so that the exact bytes of
        // the value and the source of the code page are under the test's control. One point is
        // written to match the single DBF row.
        SHPHandle h = SHPCreate(shp.c_str(), SHPT_POINT);
        const double x = 1, y = 2;
        SHPObject* o = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        // The index -1 appends the object as a new record.
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
        SHPClose(h);
        const bool driver = std::string(c.named).rfind("LDID/", 0) == 0;
        // A name beginning with "LDID/" makes shapelib store that number as the language driver
        // byte in the DBF header.
        DBFHandle d = DBFCreateEx(shp.c_str(), driver ? c.named : "");
        DBFAddField(d, "name", FTString, 20, 0);
        DBFWriteStringAttribute(d, 0, 0, c.bytes.c_str());
        DBFClose(d);
        // Removes any .cpg that shapelib may have written, so the test alone decides whether there
        // is one. It must follow DBFClose, and it does no harm when the file does not exist.
        fs::remove(dir / "c.cpg");
        // The line ending is part of the test: the reader must recognise the name with "\r\n"
        // after it.
        if (!driver && *c.named) dorn::test::writeFile(dir / "c.cpg", std::string(c.named) + "\r\n");

        ShapefileReader r;
        ASSERT_TRUE(r.open(shp.string())) << r.lastError();
        std::vector<double> xs, ys;
        std::vector<std::string> values;
        ASSERT_TRUE(r.readRecord(0, xs, ys, values));
        EXPECT_EQ(values, std::vector<std::string>{c.utf8});
        // Stays empty both for a name that was understood and when no code page was named at all.
        EXPECT_TRUE(r.notes().unreadableCodePage.empty());
        if (c.gdal) {
            EXPECT_EQ(ogrRows(shp, c.gdalOptions).at(0).values, std::vector<std::string>{c.utf8});
        }
    }

    dorn::test::TempDir dir;
    const fs::path shp = writeShapefile(dir, "u", "WKT,name\n\"POINT (1 2)\",東京\n", "-lco ENCODING=CP932");
    // Written after the conversion, so the DBF still holds CP932 bytes while the .cpg names a page
    // that cannot be read.
    dorn::test::writeFile(dir / "u.cpg", "ANSI 99999");
    ShapefileReader r;
    ASSERT_TRUE(r.open(shp.string()));
    std::vector<double> xs, ys;
    std::vector<std::string> values;
    ASSERT_TRUE(r.readRecord(0, xs, ys, values));
    EXPECT_EQ(values, std::vector<std::string>{"東京"});
    // The name is reported as the file spells it, so a message can quote it.
    EXPECT_EQ(r.notes().unreadableCodePage, "ANSI 99999");
}

TEST(ShapefileReader, CodePageNames) {
    using dorn::import::outside::CodePageNamed;
    // Several spellings lead to one converter name. Bare digits are told apart by value: "1252"
    // becomes CP1252, "65001" becomes UTF-8, and "88591" is read as 8859 followed by part 1. A
    // driver number without a known page, such as "LDID/250", comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"ANSI 1252", "CP1252"}, {"ansi1250", "CP1250"},     {"1252", "CP1252"},      {"CP1251", "CP1251"},
        {"cp-1250", "CP1250"},  {"windows-1252", "CP1252"}, {"65001", "UTF-8"},      {"utf8", "UTF-8"},
        {"ISO-8859-2", "ISO-8859-2"}, {"ISO8859_5", "ISO-8859-5"}, {"8859-15", "ISO-8859-15"}, {"88591", "ISO-8859-1"},
        {"LDID/87", "ISO-8859-1"}, {"LDID/3", "CP1252"},    {"LDID/123", "CP932"},   {"LDID/4", "MACINTOSH"},
        {"LDID/250", "LDID/250"}, {"Shift_JIS", "CP932"},   {" KOI8-R \r", "KOI8-R"}, {"932", "CP932"},
        // as drawings name them
        {"ANSI_1251", "CP1251"}, {"ANSI_936", "CP936"},    {"DOS850", "CP850"},     {"DOS932", "CP932"},
        {"MACINTOSH", "MACINTOSH"},
    };
    for (const auto& [named, name] : cases) EXPECT_EQ(CodePageNamed(named), name) << named;
}

TEST(ShapefileReaderClass, CreatedByClassIdFillsTheCallersArrays) {
    // Declared first so that it outlives the object created from it. The library has to be
    // registered before createObject can find the class by its id.
    dorn::test::ScopedRegistry registry;
    ASSERT_EQ(registry.regsvr("libShapefileReader.so"), 0);
    dorn::test::TempDir dir;
    const fs::path shp = writeShapefile(dir, "c", "WKT,name,num\n\"LINESTRING (1 2,3 4,5 6)\",道,7\n", "-lco ENCODING=CP932");

    using namespace dorn::com;
    ComPtr<IDispatch> obj;
    ASSERT_TRUE(SUCCEEDED(createObject(dorn::import::outside::kShapefileReaderClsid, obj))) << lastError();
    // Converts whatever numeric type the variant holds, so the checks do not depend on the exact
    // type a member returns.
    auto num = [](const Variant& v) {
        double d = 0;
        EXPECT_TRUE(SUCCEEDED(variantTo(v, d)));
        return d;
    };
    // Invokes a member by its number, as an automation client would, and shows the object's own
    // error description on failure.
    auto call = [&](DISPID id, uint16_t flags, std::vector<Variant> args) {
        Variant result;
        DispError err;
        const HRESULT hr = obj->Invoke(id, flags, args, &result, &err);
        EXPECT_TRUE(SUCCEEDED(hr)) << err.description;
        return result;
    };
    std::string path = shp.string();
    // Arguments are passed by reference, so each one needs a named variant that lives until the
    // call returns.
    Variant pathVar(path);
    EXPECT_TRUE(call(8, DISPATCH_METHOD, {Variant::ref(pathVar)}).boolean());
    EXPECT_EQ(num(call(5, DISPATCH_PROPERTYGET, {})), 3);
    EXPECT_EQ(num(call(7, DISPATCH_PROPERTYGET, {})), 2);
    // The caller provides the arrays, sized by the field count of 2 just read. The two integer
    // arrays are passed because the member takes them, but their contents are not checked.
    Variant names(SafeArray(VT_BSTR, 2)), a(SafeArray(VT_I2, 2)), b(SafeArray(VT_I2, 2));
    call(12, DISPATCH_METHOD, {Variant::ref(names), Variant::ref(a), Variant::ref(b)});
    EXPECT_EQ(names.array()[0].bstr(), "name");
    EXPECT_EQ(names.array()[1].bstr(), "num");
    EXPECT_EQ(num(call(6, DISPATCH_PROPERTYGET, {})), 1);
    Variant index(int32_t{0});
    // Member 13 gives the number of points in the record, 3 here, which is the size the coordinate
    // arrays below need.
    EXPECT_EQ(num(call(13, DISPATCH_METHOD, {Variant::ref(index)})), 3);
    Variant x(SafeArray(VT_R8, 3)), y(SafeArray(VT_R8, 3)), values(SafeArray(VT_BSTR, 2));
    call(10, DISPATCH_METHOD, {Variant::ref(index), Variant::ref(x), Variant::ref(y), Variant::ref(values)});
    // The vertices 1 2, 3 4 and 5 6 are split into x = 1, 3, 5 and y = 2, 4, 6.
    EXPECT_EQ(num(x.array()[2]), 5);
    EXPECT_EQ(num(y.array()[0]), 2);
    EXPECT_EQ(values.array()[0].bstr(), "道");
    // The numeric field also arrives as text, since all values go into one string array.
    EXPECT_EQ(values.array()[1].bstr(), "7");
    // Member 9 closes the file, after which the record count in member 6 drops to 0.
    call(9, DISPATCH_METHOD, {});
    EXPECT_EQ(num(call(6, DISPATCH_PROPERTYGET, {})), 0);
}

// The import asks the object for its typed members: they answer what the dispatch
// members answer, on the same object.
TEST(ShapefileReaderClass, TypedMembersAnswerAsTheDispatchOnes) {
    dorn::test::ScopedRegistry registry;
    ASSERT_EQ(registry.regsvr("libShapefileReader.so"), 0);
    dorn::test::TempDir dir;
    // The last ring passes its first vertex: written as its two loops, each closed.
    const fs::path shp = writeShapefile(dir, "t",
                                        "WKT,name,num\n\"POLYGON ((0 0,0 4,4 4,4 0))\",道,7\n\"POLYGON ((9 9,9 8,8 8))\",,\n"
                                        "\"POLYGON ((0 0,0 10,10 10,0 0,10 0,5 -4,0 0))\",輪,3\n",
                                        "-lco ENCODING=CP932");
    using namespace dorn::com;
    using dorn::import::outside::IShapefileRecords;
    ComPtr<IDispatch> obj;
    ASSERT_TRUE(SUCCEEDED(createObject(dorn::import::outside::kShapefileReaderClsid, obj))) << lastError();
    // Asks the same object for its second interface, so a file opened through one is seen through
    // the other. The checks below rely on that.
    auto typed = queryInterface<IShapefileRecords>(obj.get(), Guid::of(dorn::import::outside::kShapefileRecordsIid));
    ASSERT_TRUE(typed);
    auto call = [&](DISPID id, uint16_t flags, std::vector<Variant> args) {
        Variant result;
        DispError err;
        EXPECT_TRUE(SUCCEEDED(obj->Invoke(id, flags, args, &result, &err))) << err.description;
        int32_t n = 0;
        // The result of the conversion is ignored because not every member called here returns a
        // number. n then keeps its 0.
        variantTo(result, n);
        return n;
    };
    ASSERT_TRUE(typed->ShpOpen(shp.string()));
    EXPECT_EQ(typed->ShpShapeType(), call(5, DISPATCH_PROPERTYGET, {}));
    EXPECT_EQ(typed->ShpFieldCount(), 2);
    EXPECT_EQ(typed->ShpFieldNames(), (std::vector<std::string>{"name", "num"}));
    ASSERT_EQ(typed->ShpRecordCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        Variant index(i);
        const int32_t n = typed->ShpPointCount(i);
        // The first ring has 4 vertices and gets a closing one, making 5, and the second goes from
        // 3 to 4. The third meets 0 0 halfway and is split into two loops of 4 vertices each, so
        // its 7 vertices become 8.
        EXPECT_EQ(n, (std::array{5, 4, 8})[std::size_t(i)]);
        EXPECT_EQ(n, call(13, DISPATCH_METHOD, {Variant::ref(index)}));
        // The arrays are sized from the point count, so this also checks that member 10 accepts
        // arrays of exactly that length.
        Variant x(SafeArray(VT_R8, std::size_t(n))), y(SafeArray(VT_R8, std::size_t(n))), values(SafeArray(VT_BSTR, 2));
        call(10, DISPATCH_METHOD, {Variant::ref(index), Variant::ref(x), Variant::ref(y), Variant::ref(values)});
        std::vector<double> tx, ty;
        std::vector<std::string> tv;
        ASSERT_TRUE(typed->ShpReadRecord(i, tx, ty, tv));
        ASSERT_EQ(tx.size(), std::size_t(n));  // each ring closed, as the point count says
        for (int32_t k = 0; k < n; ++k) {
            EXPECT_EQ(tx[std::size_t(k)], x.array()[std::size_t(k)].r8());
            EXPECT_EQ(ty[std::size_t(k)], y.array()[std::size_t(k)].r8());
        }
        ASSERT_EQ(tv.size(), 2u);
        EXPECT_EQ(tv[0], values.array()[0].bstr());
        EXPECT_EQ(tv[1], values.array()[1].bstr());
    }
    // Closed through the typed interface and checked through dispatch, which shows that both share
    // one open file.
    typed->ShpClose();
    EXPECT_EQ(call(6, DISPATCH_PROPERTYGET, {}), 0);
}

}  // namespace
