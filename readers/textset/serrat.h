#pragma once
// The text-set reader library as a host sees it: one class, reached by its class id, with
// a dual interface. Every member answers S_OK; Open tells its outcome in OpenState
// (0 read, -1 the index file or the layer table could not be opened). An index out of
// range answers DISP_E_BADINDEX and writes nothing.
//
// Text is UTF-8 at this interface (the set's files are CP932).

#include <cstdint>
#include <span>
#include <string>

#include "common/com/unknown.h"

namespace dorn::readers::serrat {

inline const com::Guid CLSID_CImport = com::Guid::of("{0F862AB2-DBF1-47EE-A636-51B692F74BEC}");
inline const com::Guid IID_IImport = com::Guid::of("{649046AE-BA32-45A8-B4C9-A726D111A63A}");
inline constexpr const char* kProgId = "Serrat.Import";

// Dispatch ids of IImport.
enum : com::DISPID {
    DISPID_Open = 1,
    DISPID_GetData = 2,
    DISPID_DataCount = 3,
    DISPID_GetLayer = 4,
    DISPID_LayerCount = 5,
    DISPID_GetDataPtCount = 7,
    DISPID_ZoneNo = 8,
    DISPID_Unread = 9,
};

// The typed face of the interface, for in-process callers.
class IImport : public virtual com::IUnknown {
public:
    virtual com::HRESULT Open(const std::string& FilePath, int32_t* OpenState) = 0;
    // X, Y and R are the caller's arrays, GetDataPtCount elements each; at most their
    // size is written. R holds the radius of a circle, 0 for other types.
    virtual com::HRESULT GetData(int32_t DataIndex, std::string& Code, int16_t& Type, int32_t& DatID,
                                 int32_t& LineTag, std::span<double> X, std::span<double> Y,
                                 std::span<double> R, std::string& Str) = 0;
    virtual com::HRESULT DataCount(int32_t* Count) = 0;
    virtual com::HRESULT GetLayer(int32_t LayerIndex, std::string& Code, std::string& Name, int16_t& Type,
                                  int32_t& LineColor, int32_t& FillColor) = 0;
    virtual com::HRESULT LayerCount(int32_t* Count) = 0;
    virtual com::HRESULT GetDataPtCount(int32_t DataIndex, int32_t* Count) = 0;
    virtual com::HRESULT ZoneNo(int16_t* Zone) = 0;
    // Ours: what the set names and could not be read, and what was read, in words for the
    // user; "" after a whole read.
    virtual com::HRESULT Unread(std::string& Text) = 0;
};

}  // namespace dorn::readers::serrat
