/*
 * Imports one SXF drawing into a group of the map through an automation object called by member
 * name. A table lists the five figure kinds with the members that count and read them, and a
 * single loop works through it. Each figure's drawing layer, combined with its kind, picks a map
 * layer, which is created when its first figure arrives; drawing layers without figures therefore
 * leave no entry. The new layers go back to the caller in a list whose element 0 is a blank
 * placeholder. Failed calls to the reader become exceptions, which end the import with a reported
 * error.
 */
#include "app/import/basemaps/modImportSxf.h"

#include <algorithm>
#include <optional>

#include "app/import/import_support.h"
#include "common/com/client.h"
#include "common/com/registry.h"
#include "common/com/variant.h"
#include "common/vb/error.h"

namespace dorn::modImport {

using com::Variant;

namespace {

// The reader's members by name, arrays sized by the caller and filled from their start.
class SxfReader {
public:
    SxfReader() {
        const com::HRESULT hr = obj_.create(kSxfProgId);
        if (com::FAILED(hr))
            throw vb::Error(429, std::string("ActiveX コンポーネントはオブジェクトを作成できません。(") + kSxfProgId + ")");
    }
    bool Open(const std::string& path) {
        bool ok = false;
        com::variantTo(call("Open", {Variant(path)}), ok);
        return ok;
    }
    std::int32_t Count(const char* member) { return integer(call(member, {})); }
    std::int32_t PointCountOf(const char* member, std::int32_t i) { return integer(call(member, {Variant(i)})); }
    void Layers(std::vector<std::string>& names, std::vector<std::int16_t>& shown) {
        Variant n(com::SafeArray(com::VT_BSTR, names.size()));
        Variant s(com::SafeArray(com::VT_I2, shown.size()));
        call("GetLayer", {Variant::ref(n), Variant::ref(s)});
        n.array().toVector(names);
        s.array().toVector(shown);
    }
    // A figure: its drawing layer number, points, radius (circles) and text (texts).
    std::int32_t Figure(const char* member, std::int32_t i, std::vector<double>& x, std::vector<double>& y,
                        double* r = nullptr, std::string* text = nullptr) {
        Variant layer(std::int32_t{0}), words{std::string()};
        Variant xs(com::SafeArray(com::VT_R8, x.size())), ys(com::SafeArray(com::VT_R8, y.size()));
        Variant rs(com::SafeArray(com::VT_R8, 1));
        // The arguments are positional: index, layer, x, y, then the radius or the text. Those
        // passed by reference point at the locals above, which must outlive the call because the
        // results are read from them afterwards.
        std::vector<Variant> args = {Variant(i), Variant::typedRef(layer), Variant::ref(xs), Variant::ref(ys)};
        if (r) args.push_back(Variant::ref(rs));
        if (text) args.push_back(Variant::typedRef(words));
        call(member, std::move(args));
        xs.array().toVector(x);
        ys.array().toVector(y);
        if (r) {
            std::vector<double> radius;
            rs.array().toVector(radius);
            *r = radius.empty() ? 0 : radius[0];
        }
        if (text) com::variantTo(words, *text);
        return integer(layer);
    }
    void Close() { call("Close", {}); }

private:
    Variant call(const char* member, std::vector<Variant> args) {
        Variant result;
        // The reader's own error description is preferred; without one the message is built from
        // the member name and the HRESULT's name.
        if (const com::HRESULT hr = obj_.call(member, std::move(args), &result); com::FAILED(hr)) {
            const auto& e = obj_.lastDispError();
            throw vb::Error(static_cast<std::int32_t>(hr.value),
                            e.description.empty() ? std::string(member) + ": " + com::hresultName(hr) : e.description);
        }
        return result;
    }
    static std::int32_t integer(const Variant& v) {
        std::int32_t n = 0;
        com::variantTo(v, n);
        return n;
    }

    com::DispatchDriver obj_;
};

// One row per figure kind. The type number is both the map layer's type and what the import loop
// tests for its special cases: 3 polygon, 4 circle, 5 text.
struct FigureKind {
    const char* count;
    const char* pointCount;  // null: one point
    const char* read;
    std::int16_t type;
    const char* suffix;
};

constexpr FigureKind kKinds[] = {
    {"PointCount", nullptr, "GetPoint", 1, ".PointMarker"},
    {"LineCount", "lineptcount", "GetLine", 2, ".Line"},
    {"PolygonCount", "polygonptcount", "GetPolygon", 3, ".Hatching"},
    {"circleCount", nullptr, "Getcircle", 4, ".Circle"},
    {"TextCount", nullptr, "GetText", 5, ".Text"},
};

}  // namespace

// False without a message when the reader cannot open the file, false after a report on an error.
// Features and layer entries added before an error are not taken back here.
bool ImportSxf(mapcontrol::IKelvra4& map, const std::string& path, std::int32_t groupNo, std::int32_t firstLayerNo,
               std::vector<LayerEntry>& layers) {
    // Declared outside the try block so that the handler can still close it; it stays empty if
    // creating the object fails.
    std::optional<SxfReader> reader;
    DrawingKept kept(map);
    try {
        // Element 0 is reserved so that index 0 can mean "not found" in the search below.
        layers.assign(1, LayerEntry{});
        reader.emplace();
        if (!reader->Open(path)) return false;
        std::string base = LastPathElement(path);
        // Drops the last four characters, so "plan.sxf" gives "plan"; a name of four characters or
        // fewer gives an empty base.
        base = base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();
        const std::int32_t n = reader->Count("LayerCount");
        std::vector<std::string> names(static_cast<std::size_t>(std::max(n, 0)));
        std::vector<std::int16_t> shown(names.size());
        reader->Layers(names, shown);
        std::int32_t number = firstLayerNo;
        std::vector<double> x, y, z;
        for (const FigureKind& kind : kKinds) {
            const std::int32_t count = reader->Count(kind.count);
            for (std::int32_t i = 0; i < count; ++i) {
                // A negative count is raised to 0 before the cast, which would otherwise turn it
                // into a huge size.
                const std::size_t points = kind.pointCount ? static_cast<std::size_t>(std::max(reader->PointCountOf(kind.pointCount, i), 0)) : 1;
                x.assign(points, 0.0);
                y.assign(points, 0.0);
                z.assign(points, 0.0);
                double radius = 0;
                std::string text;
                const std::int32_t l = reader->Figure(kind.read, i, x, y, kind.type == 4 ? &radius : nullptr,
                                                      kind.type == 5 ? &text : nullptr);
                // Layer numbers start at 1 while figure indexes start at 0: with n = 3, layer 3
                // reads names[2]. A number outside 1 to n ends the whole import, not just this
                // figure.
                if (l < 1 || l > n)
                    throw vb::Error(vb::SubscriptOutOfRange, "インデックスが有効範囲にありません。(" + std::to_string(l) + ")");
                // The suffix keeps the kinds apart: lines and texts on layer "ROAD" of "plan.sxf"
                // go to "plan.ROAD.Line" and "plan.ROAD.Text". Drawing layers of the same name
                // share one entry, whose Draw flag comes from the first figure met.
                const std::string name = base + "." + names[static_cast<std::size_t>(l - 1)] + kind.suffix;
                std::size_t entry = 0;
                for (std::size_t k = 1; k < layers.size() && entry == 0; ++k)
                    if (layers[k].Name == name) entry = k;
                if (entry == 0) {
                    LayerEntry e;
                    // Only a new entry uses up a number, so codes run on from firstLayerNo without
                    // gaps.
                    e.Code = "SXF" + FourDigits(number++);
                    e.Name = name;
                    e.Type = kind.type;
                    e.Draw = shown[static_cast<std::size_t>(l - 1)] != 0;
                    e.Index = 200;
                    layers.push_back(e);
                    entry = layers.size() - 1;
                    map.KvrAddLayer(e.Code, groupNo, e.Type, 200);
                }
                const std::string& code = layers[entry].Code;
                const std::int32_t id = map.KvrGetFreeDatID(code, groupNo, 0);
                // A circle is stored as its centre point, with the radius in z.
                if (kind.type == 4) z.assign(1, radius);
                if (kind.type == 3) {
                    WritePolygonAsRead(x, y);
                    // Sized from x again, so that the three arrays match whatever the call above
                    // did to the point count.
                    z.assign(x.size(), 0.0);
                }
                map.KvrAddDatEx(code, groupNo, id, 0, x, y, z);
                if (kind.type == 5) map.KvrSetDatString(code, groupNo, id, x[0], y[0], text);
            }
        }
        reader->Close();
        return true;
    } catch (const std::exception& e) {
        ReportImportError(e);
        if (reader) {
            // An error while closing is swallowed, as the first error has already been reported
            // and nothing may escape the handler.
            try {
                reader->Close();
            } catch (...) {
            }
        }
        return false;
    }
}

}  // namespace dorn::modImport
