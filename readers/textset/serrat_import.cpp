// The library's one class: serves a text set read by TextSet through IImport.

#include <algorithm>
#include <limits>
#include <vector>

#include "common/com/server.h"
#include "common/text/cp932.h"
#include "readers/textset/serrat.h"
#include "readers/textset/text_set.h"

namespace dorn::readers::serrat {
namespace {

using com::HRESULT;
using com::S_OK;
using com::Variant;

// Strict decoding is tried first; a text it rejects still goes out through the lossy conversion,
// so undecodable bytes in a file do not make the call fail.
std::string toUtf8(std::string_view cp932) {
    if (auto s = text::cp932ToUtf8(cp932)) return *std::move(s);
    return text::cp932ToUtf8Lossy(cp932);
}

// A count above 2147483647 is reported as 2147483647 instead of turning into some other number in
// the cast.
int32_t clampCount(std::size_t n) {
    return static_cast<int32_t>(std::min<std::size_t>(n, std::numeric_limits<int32_t>::max()));
}

// How many doubles the caller's argument takes: a whole array by reference, or a single
// variable standing for the first element.
std::size_t capacityOf(const Variant& v) {
    if (v.isArray()) return v.array().size();
    // An argument left out has room for nothing: GetData then gets an empty span for it, and
    // writeBack finds no value to assign.
    return v.isEmpty() || v.isMissing() ? 0 : 1;
}

// Positions run from the array's own lower bound, so three values go to elements 1, 2 and 3 of a
// 1-based array. Elements beyond the values keep what the caller had in them.
void writeBack(Variant& v, const std::vector<double>& values) {
    if (v.isArray()) {
        com::SafeArray& a = v.array();
        const std::size_t n = std::min(values.size(), a.size());
        for (std::size_t k = 0; k < n; ++k) a.put(a.lowerBound() + static_cast<int32_t>(k), Variant(values[k]));
    } else if (!values.empty()) {
        v.assign(Variant(values[0]));
    }
}

// Both faces of the object work on the same set_: dispatch calls arrive through the handlers
// registered in the constructor, in-process callers through the IImport overrides. The handlers
// capture this, so they are valid only as long as the object lives.
class CImport : public com::DispatchObject, public IImport {
public:
    CImport() {
        addInterface(IID_IImport, static_cast<IImport*>(this));
        addMethod(DISPID_Open, "Open", [this](const std::string& path, int32_t* state) { return Open(path, state); });
        addMethod(DISPID_GetData, "GetData",
                  [this](int32_t index, std::string& code, int16_t& type, int32_t& datId, int32_t& lineTag,
                         Variant& x, Variant& y, Variant& r, std::string& str) {
                      // The buffers take their sizes from the caller's arguments, each on its own,
                      // and so bound what GetData copies.
                      std::vector<double> xs(capacityOf(x)), ys(capacityOf(y)), rs(capacityOf(r));
                      const HRESULT hr = GetData(index, code, type, datId, lineTag, xs, ys, rs, str);
                      // Leaving here on a bad index keeps the caller's arrays untouched, and it is
                      // also what makes the unchecked subscript below valid.
                      if (com::FAILED(hr)) return hr;
                      const std::size_t n = set_.records()[static_cast<std::size_t>(index)].pointCount;
                      // Buffers larger than the record still hold zeros at their end. Cutting them
                      // to the point count keeps writeBack from storing those zeros: with an array
                      // of 10 and a record of 4 points, the last 6 elements keep their values.
                      for (auto* v : {&xs, &ys, &rs}) v->resize(std::min(v->size(), n));
                      writeBack(x, xs);
                      writeBack(y, ys);
                      writeBack(r, rs);
                      return S_OK;
                  });
        addProperty(DISPID_DataCount, "DataCount", [this](int32_t* n) { return DataCount(n); }, nullptr);
        addMethod(DISPID_GetLayer, "GetLayer", &CImport::GetLayer);
        addProperty(DISPID_LayerCount, "LayerCount", [this](int32_t* n) { return LayerCount(n); }, nullptr);
        addMethod(DISPID_GetDataPtCount, "GetDataPtCount",
                  [this](int32_t index, int32_t* n) { return GetDataPtCount(index, n); });
        addProperty(DISPID_ZoneNo, "ZoneNo", [this](int16_t* zone) { return ZoneNo(zone); }, nullptr);
        addMethod(DISPID_Unread, "Unread", [this](std::string& text) { return Unread(text); });
    }

    HRESULT Open(const std::string& FilePath, int32_t* OpenState) override {
        *OpenState = set_.open(FilePath);
        return S_OK;
    }

    HRESULT GetData(int32_t DataIndex, std::string& Code, int16_t& Type, int32_t& DatID, int32_t& LineTag,
                    std::span<double> X, std::span<double> Y, std::span<double> R, std::string& Str) override {
        // Before a set is read dataCount is 0, so every index is refused.
        if (DataIndex < 0 || static_cast<std::size_t>(DataIndex) >= set_.dataCount()) return com::DISP_E_BADINDEX;
        const auto i = static_cast<std::size_t>(DataIndex);
        const textset::TextSetRecord& rec = set_.records()[i];
        Code = toUtf8(set_.code(rec));
        Type = rec.type;
        DatID = rec.datId;
        LineTag = rec.lineTag;
        Str = toUtf8(set_.str(rec));
        // One call per array, since X, Y and R may differ in length: each is bounded by its own
        // size, with null for the other two.
        set_.copyPoints(i, X.data(), nullptr, nullptr, X.size());
        set_.copyPoints(i, nullptr, Y.data(), nullptr, Y.size());
        set_.copyPoints(i, nullptr, nullptr, R.data(), R.size());
        return S_OK;
    }

    HRESULT DataCount(int32_t* Count) override {
        *Count = clampCount(set_.dataCount());
        return S_OK;
    }

    // Layers come in the order of the index file. One without a row in the layer table has an
    // empty name and both colours 0.
    HRESULT GetLayer(int32_t LayerIndex, std::string& Code, std::string& Name, int16_t& Type, int32_t& LineColor,
                     int32_t& FillColor) override {
        if (LayerIndex < 0 || static_cast<std::size_t>(LayerIndex) >= set_.layerCount()) return com::DISP_E_BADINDEX;
        const textset::TextSetLayer& layer = set_.layers()[static_cast<std::size_t>(LayerIndex)];
        Code = toUtf8(layer.code);
        Name = toUtf8(layer.name);
        Type = layer.type;
        LineColor = layer.lineColor;
        FillColor = layer.fillColor;
        return S_OK;
    }

    HRESULT LayerCount(int32_t* Count) override {
        *Count = clampCount(set_.layerCount());
        return S_OK;
    }

    HRESULT GetDataPtCount(int32_t DataIndex, int32_t* Count) override {
        if (DataIndex < 0 || static_cast<std::size_t>(DataIndex) >= set_.dataCount()) return com::DISP_E_BADINDEX;
        *Count = clampCount(set_.records()[static_cast<std::size_t>(DataIndex)].pointCount);
        return S_OK;
    }

    HRESULT ZoneNo(int16_t* Zone) override {
        *Zone = set_.zoneNo();
        return S_OK;
    }

    // Covers member files and lines only; a missing index file or layer table shows in OpenState
    // instead.
    HRESULT Unread(std::string& Text) override {
        Text.clear();
        std::string what;
        // The label goes before the first name only. Files a.pnt and b.arc with 3 bad lines give
        // "ファイル a.pnt、b.arc、座標のない行 3 行".
        for (const std::string& f : set_.unreadFiles()) what += (what.empty() ? "ファイル " : "、") + f;
        if (set_.unreadLines())
            what += (what.empty() ? "" : "、") + std::string("座標のない行 ") + std::to_string(set_.unreadLines()) + " 行";
        if (!what.empty())
            Text = "読めなかったのは " + what + " です。読み込めたのは データ " + std::to_string(set_.dataCount()) + " 件です。";
        return S_OK;
    }

private:
    // Each Open reads into this same set, so indexes obtained before it no longer apply.
    textset::TextSet set_;
};

}  // namespace
}  // namespace dorn::readers::serrat

// The class id is written out a second time here and has to stay equal to CLSID_CImport in
// serrat.h.
DORN_COM_SERVER(dorn::com::classOf<dorn::readers::serrat::CImport>("{0F862AB2-DBF1-47EE-A636-51B692F74BEC}",
                                                                   dorn::readers::serrat::kProgId,
                                                                   "Layered text-set reader"))
