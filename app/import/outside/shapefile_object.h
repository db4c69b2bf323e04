#pragma once
// ShapefileReader as an automation class reached by class id, its members called by
// dispatch id; the arrays a member fills are the caller's, sized by the caller. In-process
// callers may ask the object for the typed members instead (IShapefileRecords).

#include <cstdint>
#include <string>
#include <vector>

#include "app/import/outside/shapefile_reader.h"
#include "common/com/dispatch.h"
#include "common/com/guid.h"

namespace dorn::import::outside {

inline constexpr const char* kShapefileReaderClsid = "{8B51BF41-D9B9-4C83-96B1-601B93819B51}";
inline constexpr const char* kShapefileReaderIid = "{9DE34751-B124-4121-B19F-CED22986BC31}";
inline constexpr const char* kShapefileRecordsIid = "{B509253B-C5F6-4BA2-A637-F95B4CCF5BDA}";

// The dispatch members of the same names, their values in the caller's vectors: what
// ShpReadRecord fills is as many points as ShpPointCount answers and one value a field.
class IShapefileRecords : public virtual com::IUnknown {
public:
    virtual bool ShpOpen(const std::string& path) = 0;
    virtual std::int32_t ShpShapeType() = 0;
    virtual std::int32_t ShpFieldCount() = 0;
    virtual std::vector<std::string> ShpFieldNames() = 0;
    virtual std::int32_t ShpRecordCount() = 0;
    virtual std::int32_t ShpPointCount(std::int32_t record) = 0;
    virtual bool ShpReadRecord(std::int32_t record, std::vector<double>& x, std::vector<double>& y,
                               std::vector<std::string>& values) = 0;
    // Typed only: where each part of a line record begins among its points ({0}: one part).
    virtual std::vector<std::int32_t> ShpPartStarts(std::int32_t record) = 0;
    // Typed only: the record's own shape type (0 null, -1 unreadable) and what the reader
    // met in the open file and read past.
    virtual std::int32_t ShpRecordShapeType(std::int32_t record) = 0;
    // Typed only: the record's row carries the deleted flag.
    virtual bool ShpRowDeleted(std::int32_t record) = 0;
    virtual ShapefileNotes ShpNotes() = 0;
    virtual void ShpClose() = 0;

protected:
    ~IShapefileRecords() = default;
};

com::ComPtr<com::IDispatch> makeShapefileReaderObject();

}  // namespace dorn::import::outside
