/*
 * Runs a reader through Init, OpenFile, ReadFile and CloseFile, then queries what it holds and
 * writes it as indented text, and calls Term last. Each access goes through Caller, which resolves
 * the member name to a DISPID and invokes it; small helpers then turn the returned Variant into
 * text, a number or a loop bound. The reader keeps a current layer and a current record, so the
 * nested loops select these before using getters that take no layer or record index. A failed
 * lifecycle call changes the return value but does not stop the later steps.
 */
#include "readers/tools/reader_dump.h"

#include <charconv>
#include <optional>
#include <vector>

#include "common/com/variant.h"

namespace dorn::readers {
namespace {

using com::DISPID;
using com::HRESULT;
using com::Variant;

// Wraps a dispatch interface so members can be called by name. The name is looked up again on each
// call; nothing is cached.
class Caller {
public:
    explicit Caller(com::IDispatch* d) : d_(d) {}

    std::optional<DISPID> id(const char* name) {
        DISPID id = 0;
        if (com::FAILED(d_->GetIDsOfNames(name, id))) return std::nullopt;
        return id;
    }
    bool has(const char* name) { return id(name).has_value(); }

    // A method call or property read; hr gets the call's result.
    Variant get(const char* name, std::vector<Variant> args, HRESULT* hr = nullptr, std::string* error = nullptr) {
        Variant result;
        // Stands as the result when the lookup fails, so a missing member reaches the caller as a
        // failed call with an empty Variant.
        HRESULT h = com::DISP_E_UNKNOWNNAME;
        if (auto i = id(name)) {
            com::DispError e;
            h = d_->Invoke(*i, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, args, &result, &e);
            if (error) *error = e.description;
        }
        if (hr) *hr = h;
        return result;
    }
    void put(const char* name, int32_t value) {
        if (auto i = id(name)) {
            // A named local, because the span needs an address that stays valid during Invoke.
            Variant arg(value);
            d_->Invoke(*i, com::DISPATCH_PROPERTYPUT, std::span<Variant>(&arg, 1), nullptr, nullptr);
        }
    }

private:
    // Borrowed without a reference count: the reader must outlive this object.
    com::IDispatch* d_;
};

std::string text(const Variant& v) {
    std::string s;
    if (com::FAILED(com::variantTo(v, s))) return "?";
    return s;
}

std::string number(const Variant& v) {
    double d = 0;
    if (com::FAILED(com::variantTo(v, d))) return "?";
    return shortestDouble(d);
}

// A value that cannot be converted does not count as zero, while -0 does.
bool isZero(const Variant& v) {
    double d = 0;
    return com::SUCCEEDED(com::variantTo(v, d)) && d == 0;
}

// Failed conversions and negative numbers become 0, so a loop bounded by the result simply does
// not run.
int32_t count(const Variant& v) {
    int32_t n = 0;
    if (com::FAILED(com::variantTo(v, n)) || n < 0) return 0;
    return n;
}

std::string quoted(const Variant& v) {
    std::string s(1, '"');
    s += text(v);
    s += '"';
    return s;
}

}  // namespace

std::string shortestDouble(double v) {
    char buf[32];
    // Without a precision argument to_chars gives the shortest round-trip digits, at most 24
    // characters for a double, so the buffer suffices. It writes no terminator, hence the length
    // from r.ptr. For example, 1e20 gives "1e+20", which becomes "1E+20" below.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

bool dumpReader(com::IDispatch* reader, const std::string& path, std::ostream& out) {
    Caller c(reader);
    bool ok = true;
    // Prints the error code on failure, the returned value if there is one, and otherwise the
    // success code by name.
    auto lifecycle = [&](const char* name, std::vector<Variant> args) {
        HRESULT hr;
        std::string error;
        Variant r = c.get(name, std::move(args), &hr, &error);
        out << name << ": ";
        if (com::FAILED(hr)) {
            ok = false;
            out << "error " << com::hresultHex(hr) << "\n";
        } else if (r.isEmpty()) {
            out << (hr == com::S_FALSE ? "S_FALSE" : "S_OK") << "\n";
        } else {
            out << text(r) << "\n";
        }
    };
    lifecycle("Init", {});
    lifecycle("OpenFile", {Variant(path)});
    lifecycle("ReadFile", {});
    lifecycle("CloseFile", {});

    out << "FileType: " << quoted(c.get("GetFileType", {})) << "\n";
    out << "FileXyType: " << number(c.get("GetFileXyType", {})) << "\n";
    if (c.has("GetCoordTypeWJ")) out << "CoordTypeWJ: " << number(c.get("GetCoordTypeWJ", {})) << "\n";
    if (c.has("GetHeaderFile")) out << "HeaderFile: " << quoted(c.get("GetHeaderFile", {})) << "\n";
    // Probed once, ahead of the loops. GetDataTextFont alone decides for all five text detail
    // members.
    const bool names = c.has("GetLayerName"), info = c.has("GetLayerInfo"), lineType = c.has("GetDataLineType"),
               dataAttrCount = c.has("GetDataAttributeCount"), textDetails = c.has("GetDataTextFont");
    int32_t layers = count(c.get("GetLayerCount", {}));
    out << "LayerCount: " << layers << "\n";
    for (int32_t i = 0; i < layers; ++i) {
        // Must precede the getters below that receive no layer index, such as
        // GetLayerAttributeName and GetDataXyCount.
        c.put("SetCurLayerIndex", i);
        Variant li(i);
        int32_t records = count(c.get("GetLayerDataCount", {li}));
        int32_t attributes = count(c.get("GetLayerAttributeCount", {li}));
        int32_t texts = count(c.get("GetLayerTextCount", {li}));
        out << "layer " << i << " code=" << quoted(c.get("GetLayerCode", {li}));
        if (names) out << " name=" << quoted(c.get("GetLayerName", {li}));
        out << " type=" << number(c.get("GetLayerType", {li})) << " data=" << records << " attributes=" << attributes
            << " texts=" << texts << "\n";
        if (info) {
            out << "  style";
            // Style values are numbered from 1, unlike the other indexes here.
            for (int32_t k = 1; k <= 5; ++k) out << " " << number(c.get("GetLayerInfo", {li, Variant(k)}));
            out << "\n";
        }
        for (int32_t k = 0; k < attributes; ++k)
            out << "  attribute " << k << ": " << quoted(c.get("GetLayerAttributeName", {Variant(k)})) << "\n";
        for (int32_t j = 0; j < records; ++j) {
            // Selects the record within the current layer for the GetData calls that follow.
            c.put("SetCurDataIndex", j);
            int32_t points = count(c.get("GetDataXyCount", {}));
            out << "  data " << j << " points=" << points << " mid=" << number(c.get("GetDataMidX", {})) << ","
                << number(c.get("GetDataMidY", {})) << " r=" << number(c.get("GetDataMidR", {}));
            if (lineType) out << " linetype=" << number(c.get("GetDataLineType", {}));
            out << "\n";
            // Runs one index past the last point: with points = 3, indexes 0 to 2 print as points
            // and index 3 prints as a slot, unless all three of its values are zero. With no
            // points, slot 0 is still checked.
            for (int32_t m = 0; m <= points; ++m) {
                Variant mi(m);
                const Variant vx = c.get("GetDataX", {mi}), vy = c.get("GetDataY", {mi}), vz = c.get("GetDataZ", {mi});
                const std::string x = number(vx), y = number(vy), z = number(vz);
                if (m < points)
                    out << "    point " << m << ": " << x << " " << y << " " << z << "\n";
                else if (!isZero(vx) || !isZero(vy) || !isZero(vz))  // the slot past the points
                    out << "    slot " << m << ": " << x << " " << y << " " << z << "\n";
            }
            // Without a count per record, the layer's attribute count is taken as the number of
            // values.
            int32_t values = dataAttrCount ? count(c.get("GetDataAttributeCount", {})) : attributes;
            for (int32_t k = 0; k < values; ++k)
                out << "    value " << k << ": " << quoted(c.get("GetDataAttribute", {Variant(k)})) << "\n";
        }
        for (int32_t k = 0; k < texts; ++k) {
            Variant ki(k);
            out << "  text " << k << ": " << quoted(c.get("GetDataTextInfo", {ki})) << " at "
                << number(c.get("GetDataTextX", {ki})) << " " << number(c.get("GetDataTextY", {ki}));
            if (textDetails)
                out << " bpoint=" << number(c.get("GetDataTextCurBPoint", {ki}))
                    << " tpoint=" << number(c.get("GetDataTextCurTPoint", {ki}))
                    << " font=" << quoted(c.get("GetDataTextFont", {ki}))
                    << " angle=" << number(c.get("GetDataTextAngle", {ki}))
                    << " tbtype=" << number(c.get("GetDataTextTBType", {ki}));
            out << "\n";
        }
    }
    // Comes after the last getter, since the values above are read between CloseFile and Term; its
    // failure also makes the result false.
    lifecycle("Term", {});
    return ok;
}

}  // namespace dorn::readers
