// The library's one class: the mesh reader served through the object layer.

#include <vector>

#include "common/com/server.h"
#include "readers/elevation/mesh_import.h"
#include "readers/elevation/ombrel.h"

namespace dorn::elevation {
namespace {

using namespace dorn::com;

// A caller's array by reference; nullptr when the argument is no array.
SafeArray* arrayOf(Variant& v) {
    // The pointer is borrowed from the caller's variant, so it is used only within the one
    // dispatch call.
    Variant& d = v.deref();
    return d.isArray() ? &d.array() : nullptr;
}

// Offers one mesh reader by two routes: typed callers pass spans that the reader fills directly,
// while dispatch callers pass variants that go through buffers. Both share reader_, so coordinate
// settings and the last ".lem" header carry over from one call to the next on the same object.
class Import : public DispatchObject, public IImport {
public:
    Import() {
        addInterface(IID_IImport, static_cast<IImport*>(this));
        // Goes to getFileByDispatch because the typed GetFile wants spans, which variants cannot
        // supply directly.
        addMethod(1, "GetFile",
                  [this](const std::string& fileName, const std::string& headerFileName, Variant& x,
                         Variant& y, Variant& z, Variant& useFlag, int32_t* result) {
                      return getFileByDispatch(fileName, headerFileName, x, y, z, useFlag, result);
                  });
        addMethod(2, "SetCoordType",
                  [this](int16_t coordType, int16_t fileDatum, int16_t projectDatum,
                         const std::string& paramFile) {
                      return SetCoordType(coordType, fileDatum, projectDatum, paramFile);
                  });
    }

    HRESULT GetFile(const std::string& fileName, const std::string& headerFileName, std::span<double> x,
                    std::span<double> y, std::span<double> z, std::span<int32_t> useFlag,
                    int32_t* result) override {
        const int32_t r = reader_.GetFile(fileName, headerFileName, {x, y, z, useFlag});
        // A typed caller may pass null here and forgo the outcome; the HRESULT is S_OK either way.
        if (result) *result = r;
        return S_OK;
    }

    HRESULT SetCoordType(int16_t coordType, int16_t fileDatum, int16_t projectDatum,
                         const std::string& paramFile) override {
        reader_.SetCoordType(coordType, fileDatum, projectDatum, paramFile);
        return S_OK;
    }

private:
    // Needs a non-null result, which starts as failure so that an argument that is no array can
    // return at once with S_OK and 0.
    HRESULT getFileByDispatch(const std::string& fileName, const std::string& headerFileName, Variant& xv,
                              Variant& yv, Variant& zv, Variant& uv, int32_t* result) {
        *result = kGetFileFailed;
        SafeArray* arrays[4] = {arrayOf(xv), arrayOf(yv), arrayOf(zv), arrayOf(uv)};
        for (SafeArray* a : arrays)
            if (!a) return S_OK;
        // Read into buffers of the arrays' own lengths, then copy the points read.
        std::vector<double> x(arrays[0]->size()), y(arrays[1]->size()), z(arrays[2]->size());
        std::vector<int32_t> use(arrays[3]->size());
        *result = reader_.GetFile(fileName, headerFileName, {x, y, z, use});
        // The count is 0 after a failed read, as the reader resets it before its first check, so
        // the caller's arrays then stay untouched. It never exceeds the shortest buffer, which
        // keeps each index below valid in all four arrays; elements beyond it keep their old
        // contents.
        const std::size_t n = reader_.pointsRead();
        for (std::size_t i = 0; i < n; ++i) {
            const int32_t at = static_cast<int32_t>(i);
            // Counts from the array's own lower bound: in an array starting at 1, point 0 goes to
            // element 1.
            arrays[0]->put(arrays[0]->lowerBound() + at, Variant(x[i]));
            arrays[1]->put(arrays[1]->lowerBound() + at, Variant(y[i]));
            arrays[2]->put(arrays[2]->lowerBound() + at, Variant(z[i]));
            arrays[3]->put(arrays[3]->lowerBound() + at, Variant(use[i]));
        }
        return S_OK;
    }

    MeshImport reader_;
};

}  // namespace
}  // namespace dorn::elevation

// The class id and name repeat CLSID_OmbrelImport and kOmbrelProgId in ombrel.h and must change
// together with them.
DORN_COM_SERVER(dorn::com::classOf<dorn::elevation::Import>("{6BFB4624-7F9E-4331-8401-B2B192865889}",
                                                             "Ombrel.Import", "Elevation-mesh reader"))
