#pragma once
// The elevation-mesh reader library as its hosts see it: class "Ombrel.Import", reached by
// dispatch or through the typed interface IImport.
//
// Dispatch members (every call answers S_OK; the outcome is in the result):
//   [1] GetFile(FileName, HeaderFileName, X, Y, Z, UseFlag) As Long: X, Y, Z (R8) and UseFlag
//       (I4) are the caller's sized arrays by reference, written from their lower bounds, never
//       past their ends. -1 after a read, 0 on failure (see MeshImport::GetFile).
//   [2] SetCoordType(CoordType As Integer, FileDatum As Integer, ProjectDatum As Integer,
//       ParamFile As String).

#include <cstdint>
#include <span>
#include <string>

#include "common/com/unknown.h"

namespace dorn::elevation {

inline const com::Guid CLSID_OmbrelImport = com::Guid::of("{6BFB4624-7F9E-4331-8401-B2B192865889}");
inline const com::Guid IID_IImport = com::Guid::of("{419B467C-D37D-404F-921F-25281D3AAED3}");
inline constexpr const char* kOmbrelProgId = "Ombrel.Import";

class IImport : public virtual com::IUnknown {
public:
    virtual com::HRESULT GetFile(const std::string& fileName, const std::string& headerFileName,
                                 std::span<double> x, std::span<double> y, std::span<double> z,
                                 std::span<std::int32_t> useFlag, std::int32_t* result) = 0;
    virtual com::HRESULT SetCoordType(std::int16_t coordType, std::int16_t fileDatum,
                                      std::int16_t projectDatum, const std::string& paramFile) = 0;
};

}  // namespace dorn::elevation
