/*
 * Drives the objects that makeConverter builds for four converter families, mostly by member name
 * through GetIDsOfNames and Invoke, and pins down where their answers differ. sample() supplies a
 * fake source with a known model, get() and put() make one call each through invoke(), and num()
 * and str() check the result code and unpack the value. Tests usually loop over the families and
 * branch where one of them behaves differently. The selected layer and record are kept in the
 * source's model, so a test sets the layer, then the record, and only then asks for data. The last
 * test reaches the same behaviour through typed interfaces instead of names.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/text/cp932.h"
#include "readers/common/converter_interfaces.h"
#include "readers/common/converter_protocol.h"

namespace dorn::readers {
namespace {

using com::HRESULT;
using com::Variant;

// A source over a fixed model, recording the lifecycle calls it gets.
class FakeSource : public ConverterSource {
public:
    bool init() override { return log("init"); }
    bool openFile(const std::string& path) override {
        // The call is recorded before the result is decided, so a refused open shows up in calls
        // as well.
        calls.push_back("open " + path);
        // No file is touched: the exact path "missing" is the one that fails, and tests use it to
        // see how each family reports a failed open.
        return path != "missing";
    }
    bool readFile() override { return log("read"); }
    bool closeFile() override { return log("close"); }
    bool term() override { return log("term"); }
    // Hands out the member itself, not a copy, so a test can read source->m afterwards and see
    // what the converter stored in it.
    ReaderModel& model() override { return m; }

    ReaderModel m;
    std::vector<std::string> calls;

private:
    // Returns true so that an override can record and succeed in one expression; of the lifecycle
    // calls, only openFile can fail.
    bool log(const char* c) {
        calls.push_back(c);
        return true;
    }
};

// Three layers: a line layer with two records, a text layer, a point layer with names.
std::shared_ptr<FakeSource> sample() {
    // Shared ownership lets a test keep its own handle on the source after passing it to
    // makeConverter, or put two objects over it.
    auto s = std::make_shared<FakeSource>();
    ReaderModel& m = s->m;
    m.fileType = "TYPE_X";
    m.fileXyType = 9;
    m.coordTypeWJ = 1;
    ReaderLayer line;
    line.code = "0001";
    // The model holds CP932 bytes while the converters answer in UTF-8, so non-ASCII names here
    // make a skipped conversion visible.
    line.name = text::utf8ToCp932("道路").value();
    line.type = LayerLine;
    line.attributeNames = {"A", text::utf8ToCp932("名称").value()};
    // Five different numbers, so that GetLayerInfo cannot return the wrong field unnoticed.
    line.style = {10, 20, 30, 4, 7};
    ReaderData d;
    d.points = {{1, 2, 3}, {4, 5, 6}};
    // Answers as the point just past the real ones in the DM families: with two points, index 2
    // gives x 7 and z 9 there, and 0 elsewhere.
    d.spare = {7, 8, 9};
    d.centreX = 11;
    d.centreY = 12;
    d.radius = 13;
    d.lineType = 14;
    d.attributes = {"a1", "a2"};
    line.data.push_back(d);
    // An empty second record brings the data count to 2, which makes data index 1 the last valid
    // one and 2 the first that Gmap refuses.
    line.data.push_back(ReaderData{});
    m.layers.push_back(line);
    ReaderLayer text;
    text.code = "0002";
    text.type = LayerText;
    // One default record, so that data index 0 is valid on this layer and Gmap accepts it, while 4
    // is not.
    text.data.resize(1);
    // In order: the text, X and Y, the CurBPoint and CurTPoint values, the font, the angle and the
    // TBType value, each different so that swapped members are caught.
    text.texts.push_back({text::utf8ToCp932("注記").value(), 100, 200, 1, 2, "font", 45, 3});
    m.layers.push_back(text);
    ReaderLayer point;
    point.code = "0003";
    // The third layer makes index 3 the first out of range, and also the index at which pooled
    // layers begin.
    m.layers.push_back(point);
    return s;
}

// The outcome of one call. When the name lookup fails, hr holds that failure and value and error
// stay empty.
struct Call {
    HRESULT hr;
    Variant value;
    std::string error;
};

// Looks the name up and then invokes by id, as a late-bound caller does. Arguments are passed
// first to last, so GetLayerInfo takes {layer, info}.
Call invoke(com::IDispatch* d, std::string_view name, uint16_t flags, std::vector<Variant> args) {
    Call c;
    com::DISPID id = 0;
    c.hr = d->GetIDsOfNames(name, id);
    // Without an id there is nothing to invoke, so the lookup's own code, such as
    // DISP_E_UNKNOWNNAME, becomes the result.
    if (com::FAILED(c.hr)) return c;
    com::DispError e;
    c.hr = d->Invoke(id, flags, args, &c.value, &e);
    c.error = e.description;
    return c;
}
Call get(com::IDispatch* d, std::string_view name, std::vector<Variant> args = {}) {
    // Both flags are set because a member may be a method in one family and a readable property in
    // another; one helper then serves them all.
    return invoke(d, name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args));
}
// The new value goes after the indexes: writing "zz" to GetLayerCode at index 0 sends {0, "zz"}.
// Only the result code comes back, so a caller that needs the write to succeed has to check it.
HRESULT put(com::IDispatch* d, std::string_view name, Variant value, std::vector<Variant> indexes = {}) {
    indexes.push_back(std::move(value));
    return invoke(d, name, com::DISPATCH_PROPERTYPUT, std::move(indexes)).hr;
}

double num(const Call& c) {
    // Starts from a number no test expects, so a failed conversion cannot pass for a genuine 0.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    double v = -12345;
    EXPECT_TRUE(com::SUCCEEDED(c.hr)) << com::hresultHex(c.hr) << " " << c.error;
    EXPECT_TRUE(com::SUCCEEDED(com::variantTo(c.value, v)));
    return v;
}
std::string str(const Call& c) {
    EXPECT_TRUE(com::SUCCEEDED(c.hr)) << com::hresultHex(c.hr);
    // No conversion is attempted here: a number that could be turned into text still fails the
    // test.
    EXPECT_EQ(c.value.type(), com::VT_BSTR);
    return c.value.bstr();
}

// A family has to be listed here to be covered by the tests that loop over all of them.
const ConverterFamily kAll[] = {ConverterFamily::Gmap, ConverterFamily::GXml, ConverterFamily::Dm,
                                ConverterFamily::SimaDm};

std::string familyName(ConverterFamily f) { return converterIdentity(f).library; }
// The two families that report lifecycle results through the result code rather than a boolean
// value, have write-only selection properties, and answer for the spare point.
bool dual(ConverterFamily f) { return f == ConverterFamily::Dm || f == ConverterFamily::SimaDm; }

// The interface of each library: every member with its dispatch id, in dispatch-id order.
TEST(ConverterProtocol, DispatchIdsOfEachLibrary) {
    // Ids differ between families, and callers may have them built in, so a member must keep its
    // number. Gaps are deliberate parts of the comparison: Dm has no 3, 4, 6 or 10. The ids 50 to
    // 52 mean the same members in all four.
    std::map<ConverterFamily, std::vector<std::pair<com::DISPID, std::string>>> expected{
        {ConverterFamily::Gmap,
         {{1, "GetLayerCount"},         {2, "SetCurLayerIndex"},      {3, "SetCurDataIndex"},
          {4, "GetDataXyCount"},        {5, "GetDataMidX"},           {6, "GetDataMidY"},
          {7, "GetDataMidR"},           {8, "GetDataLineType"},       {9, "GetFileType"},
          {10, "GetDataAttributeCount"}, {11, "GetCoordTypeWJ"},      {12, "GetFileXYType"},
          {13, "Init"},                 {14, "OpenFile"},             {15, "ReadFile"},
          {16, "CloseFile"},            {17, "Term"},                 {18, "GetLayerCode"},
          {19, "GetLayerType"},         {20, "GetLayerDataCount"},    {21, "GetLayerAttributeCount"},
          {22, "GetLayerTextCount"},    {23, "GetDataX"},             {24, "GetDataY"},
          {25, "GetDataZ"},             {26, "GetDataAttribute"},     {27, "GetDataTextInfo"},
          {28, "GetDataTextX"},         {29, "GetDataTextY"},         {30, "GetDataTextCurBPoint"},
          {31, "GetDataTextCurTPoint"}, {32, "GetDataTextFont"},      {33, "GetDataTextAngle"},
          {34, "GetDataTextTBType"},    {35, "GetLayerAttributeName"}, {50, "GetFileShortfall"},
          {51, "DropLayersBefore"}, {52, "GetFileUnread"}}},
        {ConverterFamily::GXml,
         {{1, "SetCurLayerIndex"},     {2, "SetCurDataIndex"},       {3, "Init"},
          {4, "OpenFile"},             {5, "ReadFile"},              {6, "CloseFile"},
          {7, "Term"},                 {8, "GetFileXYType"},         {9, "GetCoordTypeWJ"},
          {10, "GetLayerCount"},       {11, "GetLayerInfo"},         {12, "GetLayerType"},
          {13, "GetLayerCode"},        {14, "GetLayerDataCount"},    {15, "GetLayerAttributeCount"},
          {16, "GetLayerTextCount"},   {17, "GetDataXyCount"},       {18, "GetDataX"},
          {19, "GetDataY"},            {20, "GetDataZ"},             {21, "GetDataMidX"},
          {22, "GetDataMidY"},         {23, "GetDataMidR"},          {24, "GetDataAttribute"},
          {25, "GetLayerAttributeName"}, {26, "GetFileType"},        {27, "GetLayerName"},
          {28, "GetDataTextInfo"},     {29, "GetDataTextX"},         {30, "GetDataTextY"},
          {50, "GetFileShortfall"},
          {51, "DropLayersBefore"}, {52, "GetFileUnread"}}},
        {ConverterFamily::Dm,
         {{1, "Init"},                 {2, "OpenFile"},              {5, "GetFileXyType"},
          {7, "GetLayerCount"},        {8, "SetFileXyType"},         {9, "GetFileType"},
          {11, "ReadFile"},            {12, "CloseFile"},            {13, "GetDataTextFont"},
          {14, "GetDataTextInfo"},     {15, "GetLayerAttributeName"}, {16, "GetDataAttribute"},
          {17, "GetLayerCode"},        {18, "GetDataTextTBType"},    {19, "GetDataTextAngle"},
          {20, "GetDataTextCurTPoint"}, {21, "GetDataTextCurBPoint"}, {22, "GetDataTextY"},
          {23, "GetDataTextX"},        {24, "GetDataLineType"},      {25, "GetDataMidR"},
          {26, "GetDataMidY"},         {27, "GetDataMidX"},          {28, "GetDataZ"},
          {29, "GetDataY"},            {30, "GetDataX"},             {31, "GetDataXyCount"},
          {32, "SetCurDataIndex"},     {33, "SetCurLayerIndex"},     {34, "GetLayerTextCount"},
          {35, "GetLayerAttributeCount"}, {36, "GetLayerDataCount"}, {37, "GetLayerType"},
          {38, "Term"},                {50, "GetFileShortfall"},
          {51, "DropLayersBefore"}, {52, "GetFileUnread"}}},
        {ConverterFamily::SimaDm,
         {{1, "Init"},                 {2, "OpenFile"},              {3, "ReadFile"},
          {4, "CloseFile"},            {5, "GetLayerCount"},         {6, "GetLayerCode"},
          {7, "GetLayerType"},         {8, "GetLayerDataCount"},     {9, "GetLayerAttributeCount"},
          {10, "GetLayerTextCount"},   {11, "SetCurLayerIndex"},     {12, "SetCurDataIndex"},
          {13, "GetDataXyCount"},      {14, "GetDataX"},             {15, "GetDataY"},
          {16, "GetDataZ"},            {17, "GetDataMidX"},          {18, "GetDataMidY"},
          {19, "GetDataMidR"},         {20, "GetDataLineType"},      {21, "GetDataAttribute"},
          {22, "GetLayerAttributeName"}, {23, "GetDataTextInfo"},    {24, "GetDataTextX"},
          {25, "GetDataTextY"},        {26, "GetDataTextCurBPoint"}, {27, "GetDataTextCurTPoint"},
          {28, "GetDataTextFont"},     {29, "GetDataTextAngle"},     {30, "GetDataTextTBType"},
          {31, "GetFileType"},         {32, "SetFileXyType"},        {33, "GetFileXyType"},
          {34, "Term"},                {35, "GetLayerName"},         {50, "GetFileShortfall"},
          {51, "DropLayersBefore"}, {52, "GetFileUnread"}}},
    };
    for (ConverterFamily f : kAll) {
        auto obj = makeConverter(f, sample());
        // Compares ids, spelling and order at once, so adding, renaming or renumbering a member
        // means changing the table above. A family absent from the table would compare against an
        // empty list and fail.
        EXPECT_EQ(obj->memberNames(), expected[f]) << familyName(f);
    }
}

TEST(ConverterProtocol, NamesMatchWithoutRegardToCase) {
    for (ConverterFamily f : kAll) {
        auto obj = makeConverter(f, sample());
        // Three different starting values, so ids that were never filled in cannot compare equal.
        com::DISPID a = -1, b = -2, c = -3;
        // Already a case variant for the two DM families, whose own spelling is GetFileXyType.
        ASSERT_EQ(obj->GetIDsOfNames("GetFileXYType", a), com::S_OK);
        ASSERT_EQ(obj->GetIDsOfNames("getfilexytype", b), com::S_OK);
        ASSERT_EQ(obj->GetIDsOfNames("GETFILEXYTYPE", c), com::S_OK);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, c);
        EXPECT_EQ(num(get(obj.get(), "getfilexytype")), 9) << familyName(f);
        EXPECT_EQ(get(obj.get(), "NoSuchMember").hr, com::DISP_E_UNKNOWNNAME);
    }
}

TEST(ConverterProtocol, LifecycleResultsByFamily) {
    for (ConverterFamily f : kAll) {
        auto source = sample();
        auto obj = makeConverter(f, source);
        // Declarators in one declaration are evaluated left to right, so the calls run in the
        // order written, which the recorded list below relies on.
        Call init = get(obj.get(), "Init"), open = get(obj.get(), "OpenFile", {Variant("a.x")}),
             read = get(obj.get(), "ReadFile"), close = get(obj.get(), "CloseFile"), term = get(obj.get(), "Term");
        // Checked before the failing opens further down, because they add entries to the same
        // list.
        EXPECT_EQ(source->calls, (std::vector<std::string>{"init", "open a.x", "read", "close", "term"}));
        if (dual(f)) {
            for (const Call* c : {&init, &open, &read, &close}) {
                EXPECT_EQ(c->hr, com::S_OK) << familyName(f);
                // A successful call returns no value here; the caller has only the result code to
                // go by.
                EXPECT_TRUE(c->value.isEmpty());
            }
            // S_FALSE counts as success, so a SUCCEEDED check would not tell it from S_OK; the
            // exact code is compared although the source's term() returned true.
            EXPECT_EQ(term.hr, com::S_FALSE);
            // A file that cannot be opened is an error the caller sees, with its reason.
            Call missing = get(obj.get(), "OpenFile", {Variant("missing")});
            EXPECT_EQ(missing.hr, CTL_E_FILENOTFOUND);
            EXPECT_NE(missing.error.find("missing"), std::string::npos);
        } else {
            for (const Call* c : {&init, &open, &read, &close, &term}) {
                EXPECT_EQ(c->hr, com::S_OK) << familyName(f);
                // An ASSERT, since boolVal() below is only meaningful once the type is known to be
                // VT_BOOL.
                ASSERT_EQ(c->value.type(), com::VT_BOOL);
                EXPECT_EQ(c->value.boolVal(), com::VARIANT_TRUE);
            }
            Call missing = get(obj.get(), "OpenFile", {Variant("missing")});
            // In these families a failed open is still a successful call: the caller must look at
            // the returned boolean, not at the result code.
            EXPECT_EQ(missing.hr, com::S_OK);
            EXPECT_EQ(missing.value.boolVal(), com::VARIANT_FALSE);
        }
        // Leaving out the path is rejected in each family, including those that otherwise report
        // failure as a boolean.
        EXPECT_EQ(get(obj.get(), "OpenFile").hr, com::DISP_E_BADPARAMCOUNT);
    }
}

TEST(ConverterProtocol, LayerMembersAndTheirEdges) {
    for (ConverterFamily f : kAll) {
        auto obj = makeConverter(f, sample());
        com::IDispatch* d = obj.get();
        SCOPED_TRACE(familyName(f));
        EXPECT_EQ(num(get(d, "GetLayerCount")), 3);
        EXPECT_EQ(str(get(d, "GetLayerCode", {Variant(0)})), "0001");
        EXPECT_EQ(num(get(d, "GetLayerType", {Variant(1)})), LayerText);
        EXPECT_EQ(num(get(d, "GetLayerDataCount", {Variant(0)})), 2);
        EXPECT_EQ(num(get(d, "GetLayerAttributeCount", {Variant(0)})), 2);
        EXPECT_EQ(num(get(d, "GetLayerTextCount", {Variant(1)})), 1);
        // Out of range.
        for (int32_t bad : {5, -1}) {
            EXPECT_EQ(str(get(d, "GetLayerCode", {Variant(bad)})), "");
            EXPECT_EQ(num(get(d, "GetLayerDataCount", {Variant(bad)})), 0);
            EXPECT_EQ(num(get(d, "GetLayerTextCount", {Variant(bad)})), 0);
            // GXml answers -1 for the type of a layer that does not exist, where the others give
            // 0.
            EXPECT_EQ(num(get(d, "GetLayerType", {Variant(bad)})), f == ConverterFamily::GXml ? -1 : 0);
        }
        // Names only where the library has them; text leaves as UTF-8.
        Call name = get(d, "GetLayerName", {Variant(0)});
        if (f == ConverterFamily::GXml || f == ConverterFamily::SimaDm) {
            EXPECT_EQ(str(name), "道路");
            EXPECT_EQ(str(get(d, "GetLayerName", {Variant(7)})), "");
        } else {
            EXPECT_EQ(name.hr, com::DISP_E_UNKNOWNNAME);
        }
        // The attribute name index is within the current layer.
        ASSERT_TRUE(com::SUCCEEDED(put(d, "SetCurLayerIndex", Variant(0))));
        EXPECT_EQ(str(get(d, "GetLayerAttributeName", {Variant(1)})), "名称");
        EXPECT_EQ(str(get(d, "GetLayerAttributeName", {Variant(2)})), "");
    }
}

TEST(ConverterProtocol, LayerInfoOfTheGXmlLibrary) {
    auto obj = makeConverter(ConverterFamily::GXml, sample());
    // The info number counts from 1 into the layer's style: {10, 20, 30, 4, 7} is answered at 1 to
    // 5. Numbers 0 and 6 give -1, and so do layers 3 and -1, which lie outside the three in the
    // model.
    struct Case {
        int32_t layer, info;
        int16_t value;
    } cases[] = {{0, 0, -1}, {0, 1, 10}, {0, 2, 20}, {0, 3, 30}, {0, 4, 4}, {0, 5, 7}, {0, 6, -1}, {3, 1, -1}, {-1, 1, -1}};
    for (const auto& c : cases) {
        Call r = get(obj.get(), "GetLayerInfo", {Variant(c.layer), Variant(c.info)});
        // The type is checked apart from the number, because num() converts and would accept a
        // wider integer.
        EXPECT_EQ(r.value.type(), com::VT_I2);
        EXPECT_EQ(num(r), c.value) << c.layer << " " << c.info;
    }
}

TEST(ConverterProtocol, SelectionByFamily) {
    for (ConverterFamily f : kAll) {
        auto source = sample();
        auto obj = makeConverter(f, source);
        com::IDispatch* d = obj.get();
        SCOPED_TRACE(familyName(f));
        ASSERT_TRUE(com::SUCCEEDED(put(d, "SetCurLayerIndex", Variant(1))));
        // Layer 1 has a single record, so 0 is the only data index Gmap can accept here.
        ASSERT_TRUE(com::SUCCEEDED(put(d, "SetCurDataIndex", Variant(0))));
        EXPECT_EQ(source->m.curLayer, 1);
        // Beyond the layers: the Gmap library keeps the selection, the others store it.
        ASSERT_TRUE(com::SUCCEEDED(put(d, "SetCurLayerIndex", Variant(7))));
        ASSERT_TRUE(com::SUCCEEDED(put(d, "SetCurDataIndex", Variant(4))));
        // Gmap drops 7 and stays on layer 1, then drops 4 because that layer has one record. The
        // others store both unchecked, so their data members have to cope with a selection that
        // points nowhere. Either way the write reports success.
        EXPECT_EQ(source->m.curLayer, f == ConverterFamily::Gmap ? 1 : 7);
        EXPECT_EQ(source->m.curData, f == ConverterFamily::Gmap ? 0 : 4);
        // Reading the setter back: Gmap gives 0 even though layer 1 is selected, so the result is
        // not the selection; GXml gives the stored 7.
        Call read = get(d, "SetCurLayerIndex");
        if (f == ConverterFamily::Gmap)
            EXPECT_EQ(num(read), 0);
        else if (f == ConverterFamily::GXml)
            EXPECT_EQ(num(read), 7);
        else
            EXPECT_EQ(read.hr, com::DISP_E_MEMBERNOTFOUND);  // write-only
        // Gmap: a data index must lie below the current layer's data count.
        if (f == ConverterFamily::Gmap) {
            // Layer 0 has two records: data index 1 is taken, 2 is ignored, and the selection
            // stays at 1.
            put(d, "SetCurLayerIndex", Variant(0));
            put(d, "SetCurDataIndex", Variant(1));
            put(d, "SetCurDataIndex", Variant(2));
            EXPECT_EQ(source->m.curData, 1);
        }
    }
}

TEST(ConverterProtocol, DataMembersAnswerForTheCurrentRecord) {
    for (ConverterFamily f : kAll) {
        auto obj = makeConverter(f, sample());
        com::IDispatch* d = obj.get();
        SCOPED_TRACE(familyName(f));
        // The layer goes first, since Gmap checks a data index against the layer selected at that
        // moment.
        put(d, "SetCurLayerIndex", Variant(0));
        put(d, "SetCurDataIndex", Variant(0));
        EXPECT_EQ(num(get(d, "GetDataXyCount")), 2);
        EXPECT_EQ(num(get(d, "GetDataX", {Variant(1)})), 4);
        EXPECT_EQ(num(get(d, "GetDataY", {Variant(1)})), 5);
        EXPECT_EQ(num(get(d, "GetDataZ", {Variant(0)})), 3);
        // The slot past the points: only the DM libraries answer it.
        EXPECT_EQ(num(get(d, "GetDataX", {Variant(2)})), dual(f) ? 7 : 0);
        EXPECT_EQ(num(get(d, "GetDataZ", {Variant(2)})), dual(f) ? 9 : 0);
        // Index 3 lies past the spare slot too, so all families answer 0.
        EXPECT_EQ(num(get(d, "GetDataX", {Variant(3)})), 0);
        EXPECT_EQ(num(get(d, "GetDataY", {Variant(-1)})), 0);
        EXPECT_EQ(num(get(d, "GetDataMidX")), 11);
        EXPECT_EQ(num(get(d, "GetDataMidY")), 12);
        EXPECT_EQ(num(get(d, "GetDataMidR")), 13);
        EXPECT_EQ(str(get(d, "GetDataAttribute", {Variant(1)})), "a2");
        EXPECT_EQ(str(get(d, "GetDataAttribute", {Variant(2)})), "");
        Call lineType = get(d, "GetDataLineType");
        if (f == ConverterFamily::GXml) {
            EXPECT_EQ(lineType.hr, com::DISP_E_UNKNOWNNAME);
        } else {
            EXPECT_EQ(lineType.value.type(), com::VT_I2);
            EXPECT_EQ(num(lineType), 14);
        }
        // GetDataAttributeCount exists in the Gmap table alone.
        if (f == ConverterFamily::Gmap) {
            EXPECT_EQ(num(get(d, "GetDataAttributeCount")), 2);
        }
        // A record beyond the layer's data answers zeros.
        if (f != ConverterFamily::Gmap) {
            put(d, "SetCurDataIndex", Variant(9));
            EXPECT_EQ(num(get(d, "GetDataXyCount")), 0);
            EXPECT_EQ(num(get(d, "GetDataX", {Variant(0)})), 0);
            EXPECT_EQ(num(get(d, "GetDataMidR")), 0);
        }
    }
}

// Pooled layers come after the model's own and answer as they do; once the caller lets
// them go they answer as layers out of range, and the ones after them stay whole.
TEST(ConverterProtocol, PooledLayersServedAndLetGo) {
    auto s = sample();
    // A reference into the source's own model, so what is added here is what the converter serves.
    PooledLayers& pool = s->m.pooled;
    const AttributeNames names{"N"};
    std::vector<ReaderPoint> many(70000);  // more than a chunk of points
    // Each y is the negative of its index, so reading index 69999 proves that the right point is
    // found beyond the first chunk.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = {double(i), -double(i), 0};
    pool.addLayer("Pline", LayerLine, names);
    // A record joins the layer added last, so the order of these calls decides which layer owns
    // what.
    pool.addRecord(many, {"first"});
    pool.addLayer("Point", LayerPoint, names);
    const ReaderPoint p{5, 6, 0};
    // The trailing 2.5 is what GetDataMidR returns for this record.
    pool.addRecord({&p, 1}, {"second"}, 2.5);
    pool.addRecord({&p, 1}, {"third"});
    auto obj = makeConverter(ConverterFamily::Gmap, s);
    com::IDispatch* d = obj.get();
    // Three layers of the model plus two pooled ones: "Pline" is index 3 and "Point" index 4.
    EXPECT_EQ(num(get(d, "GetLayerCount")), 5);
    EXPECT_EQ(str(get(d, "GetLayerCode", {Variant(3)})), "Pline");
    EXPECT_EQ(num(get(d, "GetLayerType", {Variant(4)})), LayerPoint);
    EXPECT_EQ(num(get(d, "GetLayerDataCount", {Variant(4)})), 2);
    put(d, "SetCurLayerIndex", Variant(3));
    put(d, "SetCurDataIndex", Variant(0));
    EXPECT_EQ(num(get(d, "GetDataXyCount")), 70000);
    EXPECT_EQ(num(get(d, "GetDataY", {Variant(69999)})), -69999);
    EXPECT_EQ(str(get(d, "GetLayerAttributeName", {Variant(0)})), "N");
    EXPECT_EQ(str(get(d, "GetDataAttribute", {Variant(0)})), "first");

    get(d, "DropLayersBefore", {Variant(4)});
    // The count does not shrink after layers are let go, so later layers keep their indexes and a
    // caller can go on using 4 for "Point".
    EXPECT_EQ(num(get(d, "GetLayerCount")), 5);
    EXPECT_EQ(num(get(d, "GetLayerType", {Variant(3)})), 0);
    EXPECT_EQ(num(get(d, "GetLayerDataCount", {Variant(3)})), 0);
    EXPECT_EQ(str(get(d, "GetLayerCode", {Variant(0)})), "0001");  // the model's own stay
    // The selection still pointed at the dropped layer 3, so layer and record are chosen again.
    put(d, "SetCurLayerIndex", Variant(4));
    put(d, "SetCurDataIndex", Variant(1));
    EXPECT_EQ(num(get(d, "GetDataX", {Variant(0)})), 5);
    EXPECT_EQ(str(get(d, "GetDataAttribute", {Variant(0)})), "third");
    // Going back to record 0 shows that both records of the remaining layer survived, each with
    // its own attribute.
    put(d, "SetCurDataIndex", Variant(0));
    EXPECT_EQ(num(get(d, "GetDataMidR")), 2.5);
    EXPECT_EQ(str(get(d, "GetDataAttribute", {Variant(0)})), "second");
    get(d, "DropLayersBefore", {Variant(99)});
    // A bound past the last layer lets go of all pooled layers, so layer 4 now answers as if out
    // of range.
    EXPECT_EQ(num(get(d, "GetLayerDataCount", {Variant(4)})), 0);
}

TEST(ConverterProtocol, TextMembersTakeAnIndexWithinTheCurrentLayer) {
    for (ConverterFamily f : kAll) {
        auto obj = makeConverter(f, sample());
        com::IDispatch* d = obj.get();
        SCOPED_TRACE(familyName(f));
        // No record is selected: text members need only the current layer and their own index.
        put(d, "SetCurLayerIndex", Variant(1));
        EXPECT_EQ(str(get(d, "GetDataTextInfo", {Variant(0)})), "注記");
        EXPECT_EQ(num(get(d, "GetDataTextX", {Variant(0)})), 100);
        EXPECT_EQ(num(get(d, "GetDataTextY", {Variant(0)})), 200);
        EXPECT_EQ(str(get(d, "GetDataTextInfo", {Variant(1)})), "");
        if (f != ConverterFamily::GXml) {
            EXPECT_EQ(num(get(d, "GetDataTextCurBPoint", {Variant(0)})), 1);
            EXPECT_EQ(num(get(d, "GetDataTextCurTPoint", {Variant(0)})), 2);
            EXPECT_EQ(str(get(d, "GetDataTextFont", {Variant(0)})), "font");
            EXPECT_EQ(num(get(d, "GetDataTextAngle", {Variant(0)})), 45);
            EXPECT_EQ(num(get(d, "GetDataTextTBType", {Variant(0)})), 3);
        } else {
            // GXml offers just the text and its position; the remaining text members are unknown
            // names there.
            EXPECT_EQ(get(d, "GetDataTextFont", {Variant(0)}).hr, com::DISP_E_UNKNOWNNAME);
        }
        // Layer 0 has no texts, so the index that worked on layer 1 now gives an empty string: it
        // never reaches into another layer.
        put(d, "SetCurLayerIndex", Variant(0));
        EXPECT_EQ(str(get(d, "GetDataTextInfo", {Variant(0)})), "");
    }
}

TEST(ConverterProtocol, PropertyWritesThatAreIgnoredAndWriteOnlyProperties) {
    // Gmap: writing a read property, or a parameterised one, is accepted and changes nothing.
    auto source = sample();
    auto gmap = makeConverter(ConverterFamily::Gmap, source);
    EXPECT_EQ(put(gmap.get(), "GetLayerCount", Variant(9)), com::S_OK);
    // An ignored write still has to carry its index, here sent as {0, "zz"}.
    EXPECT_EQ(put(gmap.get(), "GetLayerCode", Variant("zz"), {Variant(0)}), com::S_OK);
    EXPECT_EQ(num(get(gmap.get(), "GetLayerCount")), 3);
    EXPECT_EQ(str(get(gmap.get(), "GetLayerCode", {Variant(0)})), "0001");
    EXPECT_EQ(num(get(gmap.get(), "GetCoordTypeWJ")), 1);

    // DM: SetFileXyType stores what GetFileXyType answers; it cannot be read back itself.
    for (ConverterFamily f : {ConverterFamily::Dm, ConverterFamily::SimaDm}) {
        auto obj = makeConverter(f, sample());
        // The sample starts with 9, so reading back 20 can only come from this write.
        EXPECT_EQ(put(obj.get(), "SetFileXyType", Variant(20)), com::S_OK);
        EXPECT_EQ(num(get(obj.get(), "GetFileXyType")), 20);
        EXPECT_EQ(get(obj.get(), "SetFileXyType").hr, com::DISP_E_MEMBERNOTFOUND);
        // Methods of a dual library are no properties to write.
        EXPECT_TRUE(com::FAILED(put(obj.get(), "GetLayerCount", Variant(1))));
        EXPECT_EQ(str(get(obj.get(), "GetFileType")), "TYPE_X");
    }
}

TEST(ConverterProtocol, ObjectsOverOneSourceShareItsState) {
    auto source = sample();
    auto a = makeConverter(ConverterFamily::SimaDm, source);
    auto b = makeConverter(ConverterFamily::SimaDm, source);
    put(a.get(), "SetCurLayerIndex", Variant(1));
    // The layer was chosen through a, yet b answers for it. Two holders of one source therefore
    // move each other's selection.
    EXPECT_EQ(str(get(b.get(), "GetDataTextInfo", {Variant(0)})), "注記");
    EXPECT_EQ(get(a.get(), "Init").hr, com::S_OK);
    EXPECT_EQ(source->calls.back(), "init");
}

TEST(ConverterProtocol, TypedInterfacesOfTheDualLibraries) {
    auto sima = makeConverter(ConverterFamily::SimaDm, sample());
    // Asks for the typed interface by the family's interface id; calls on it skip name lookup,
    // return a result code and deliver values through pointers.
    auto s = com::queryInterface<IKelvraCnvSimaDm>(sima.get(), converterIdentity(ConverterFamily::SimaDm).iid);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->put_SetCurLayerIndex(1), com::S_OK);
    std::string text;
    EXPECT_EQ(s->GetDataTextInfo(0, &text), com::S_OK);
    EXPECT_EQ(text, "注記");
    EXPECT_EQ(s->GetLayerName(0, &text), com::S_OK);
    EXPECT_EQ(text, "道路");
    // A null result pointer is reported, not written through.
    EXPECT_EQ(s->GetDataX(0, nullptr), com::E_POINTER);
    EXPECT_EQ(s->Term(), com::S_FALSE);
    EXPECT_EQ(s->OpenFile("missing"), CTL_E_FILENOTFOUND);
    // The view holds the object: it outlives the first reference.
    sima.reset();
    int32_t n = 0;
    EXPECT_EQ(s->GetLayerCount(&n), com::S_OK);
    EXPECT_EQ(n, 3);

    auto dm = makeConverter(ConverterFamily::Dm, sample());
    auto d = com::queryInterface<IKelvraCnvDm>(dm.get(), converterIdentity(ConverterFamily::Dm).iid);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->put_SetFileXyType(3), com::S_OK);
    EXPECT_EQ(d->GetFileXyType(&n), com::S_OK);
    EXPECT_EQ(n, 3);
    // Each library answers only its own interface id.
    EXPECT_FALSE(com::queryInterface<IKelvraCnvSimaDm>(dm.get(), converterIdentity(ConverterFamily::SimaDm).iid));
    auto gmap = makeConverter(ConverterFamily::Gmap, sample());
    // Gmap has its own interface id as well, but what it hands back for it is used as plain
    // IDispatch.
    EXPECT_TRUE(com::queryInterface<com::IDispatch>(gmap.get(), converterIdentity(ConverterFamily::Gmap).iid));
}

}  // namespace
}  // namespace dorn::readers
