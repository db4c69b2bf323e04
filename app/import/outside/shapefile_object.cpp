/*
 * Serves shapefile records through two interfaces on one object: dispatch calls that fill arrays
 * the caller supplies, and IShapefileRecords, which hands over C++ vectors. The dispatch handlers
 * go through the same overrides or the same reader_, so a file opened by one interface is the file
 * the other sees. Arrays are not resized here, so a dispatch caller opens the file, asks for the
 * counts, sizes its arrays and only then reads.
 */
#include "app/import/outside/shapefile_object.h"

#include "app/import/outside/shapefile_reader.h"
#include "common/com/variant.h"

namespace dorn::import::outside {

namespace {

using com::HRESULT;
using com::Variant;

// Writes values into the caller's array from its lower bound, as many as fit.
template <class T>
void fill(Variant& target, const std::vector<T>& values) {
    Variant& v = target.deref();
    // Anything but an array is left as it is, and the caller gets no error from here.
    if (!v.isArray()) return;
    com::SafeArray& a = v.array();
    // Five values into an array of three store the first three; three values into an array of five
    // leave its last two elements untouched.
    const std::size_t n = std::min(a.size(), values.size());
    // Indexes follow the caller's own base: in an array from 1, values[0] goes to index 1.
    for (std::size_t i = 0; i < n; ++i) a.put(a.lowerBound() + static_cast<int32_t>(i), Variant(values[i]));
}

class ShapefileReaderObject : public com::DispatchObject, public IShapefileRecords {
public:
    ShapefileReaderObject() {
        // Each id is paired with the pointer to its own base, as the two base subobjects have
        // different addresses.
        addInterface(com::Guid::of(kShapefileReaderIid), static_cast<com::IDispatch*>(this));
        addInterface(com::Guid::of(kShapefileRecordsIid), static_cast<IShapefileRecords*>(this));
        addMethod(8, "ShpOpen", [this](const std::string& path) { return ShpOpen(path); });
        addProperty(5, "ShpShapeType", [this] { return static_cast<int16_t>(ShpShapeType()); }, nullptr);
        addProperty(7, "ShpFieldCount", [this] { return static_cast<int16_t>(ShpFieldCount()); }, nullptr);
        // The three arrays run parallel in the order of fields(): the same offset in each
        // describes the same field.
        addMethod(12, "ShpFieldInfo", [this](Variant& names, Variant& widths, Variant& decimals) {
            std::vector<int16_t> w, d;
            for (const ShapeField& f : reader_.fields()) {
                w.push_back(static_cast<int16_t>(f.width));
                d.push_back(static_cast<int16_t>(f.decimals));
            }
            fill(names, ShpFieldNames());
            fill(widths, w);
            fill(decimals, d);
        });
        addProperty(6, "ShpRecordCount", [this] { return ShpRecordCount(); }, nullptr);
        addMethod(13, "ShpPointCount", [this](int32_t record) { return ShpPointCount(record); });
        addMethod(10, "ShpReadRecord", [this](int32_t record, Variant& x, Variant& y, Variant& values) {
            std::vector<double> xs, ys;
            std::vector<std::string> vs;
            // The arrays are filled whatever ok says, so the returned flag, not their contents,
            // tells whether the record was read.
            const bool ok = ShpReadRecord(record, xs, ys, vs);
            fill(x, xs);
            fill(y, ys);
            fill(values, vs);
            return ok;
        });
        addMethod(9, "ShpClose", [this] { ShpClose(); });
    }

    bool ShpOpen(const std::string& path) override { return reader_.open(path); }
    std::int32_t ShpShapeType() override { return reader_.shapeType(); }
    std::int32_t ShpFieldCount() override { return static_cast<std::int32_t>(reader_.fields().size()); }
    std::vector<std::string> ShpFieldNames() override {
        std::vector<std::string> names;
        for (const ShapeField& f : reader_.fields()) names.push_back(f.name);
        return names;
    }
    std::int32_t ShpRecordCount() override { return reader_.recordCount(); }
    std::int32_t ShpPointCount(std::int32_t record) override { return reader_.pointCount(record); }
    bool ShpReadRecord(std::int32_t record, std::vector<double>& x, std::vector<double>& y,
                       std::vector<std::string>& values) override {
        return reader_.readRecord(record, x, y, values);
    }
    // This and the next three overrides have no dispatch method registered in the constructor;
    // they are called through IShapefileRecords.
    std::vector<std::int32_t> ShpPartStarts(std::int32_t record) override { return reader_.partStarts(record); }
    std::int32_t ShpRecordShapeType(std::int32_t record) override { return reader_.recordShapeType(record); }
    bool ShpRowDeleted(std::int32_t record) override { return reader_.rowDeleted(record); }
    ShapefileNotes ShpNotes() override { return reader_.notes(); }
    void ShpClose() override { reader_.close(); }

private:
    ShapefileReader reader_;
};

}  // namespace

// Returns the dispatch side; IShapefileRecords is registered under kShapefileRecordsIid on the
// same object.
com::ComPtr<com::IDispatch> makeShapefileReaderObject() {
    return com::ComPtr<com::IDispatch>(com::makeObject<ShapefileReaderObject>());
}

}  // namespace dorn::import::outside
