/*
 * Declares two abstract interfaces through which a caller walks a converter's file as layers, data
 * items, coordinates and texts. Every member reports success or failure in its HRESULT and
 * delivers any value through a pointer, so a result is to be used only after the HRESULT has been
 * tested. Members that take no layer or data index work with the position chosen through
 * put_SetCurLayerIndex and put_SetCurDataIndex. The two interfaces share most signatures but not
 * their order, so a pointer to one must never be cast to the other.
 */
#pragma once
// The typed interfaces of the two dual converter libraries, for in-process callers. The
// order of the members is the order of their dispatch ids; each answers an HRESULT and
// gives its value through the last (retval) argument. Ask a KelvraCnvDm or
// KelvraCnvSimaDm object for them with QueryInterface and the library's interface id.

#include <cstdint>
#include <string>

#include "common/com/unknown.h"

namespace dorn::readers {

// The ids have gaps (3, 4, 6 and 10 have no member here), so an id cannot be worked out from a
// member's position. A new member in the middle would shift the virtual table for callers already
// built against it.
class IKelvraCnvDm : public com::IUnknown {
public:
    virtual com::HRESULT Init() = 0;                                            // 1
    virtual com::HRESULT OpenFile(const std::string& fileName) = 0;             // 2
    virtual com::HRESULT GetFileXyType(int32_t* value) = 0;                     // 5
    virtual com::HRESULT GetLayerCount(int32_t* value) = 0;                     // 7
    virtual com::HRESULT put_SetFileXyType(int32_t value) = 0;                  // 8
    virtual com::HRESULT GetFileType(std::string* value) = 0;                   // 9
    virtual com::HRESULT ReadFile() = 0;                                        // 11
    virtual com::HRESULT CloseFile() = 0;                                       // 12
    // From here to Term the ids run on without a gap, from 13 to 38, so the unnumbered lines can
    // be counted from their neighbours.
    virtual com::HRESULT GetDataTextFont(int32_t textIndex, std::string* value) = 0;
    virtual com::HRESULT GetDataTextInfo(int32_t textIndex, std::string* value) = 0;
    // Takes an attribute index but no layer index, unlike GetLayerCode and the layer counts, which
    // name their layer in the call.
    virtual com::HRESULT GetLayerAttributeName(int32_t attributeIndex, std::string* value) = 0;
    virtual com::HRESULT GetDataAttribute(int32_t attributeIndex, std::string* value) = 0;
    virtual com::HRESULT GetLayerCode(int32_t layerIndex, std::string* value) = 0;  // 17
    // The output is 16 bits wide, while the counts and GetLayerType use 32. An implementation must
    // repeat the exact pointer type, or it does not override the member and its class stays
    // abstract.
    virtual com::HRESULT GetDataTextTBType(int32_t textIndex, int16_t* value) = 0;
    virtual com::HRESULT GetDataTextAngle(int32_t textIndex, double* value) = 0;
    virtual com::HRESULT GetDataTextCurTPoint(int32_t textIndex, int16_t* value) = 0;
    virtual com::HRESULT GetDataTextCurBPoint(int32_t textIndex, int16_t* value) = 0;
    // Y is declared before X here, and the mid-point and coordinate members below also run
    // backwards; the other interface has them in forward order.
    virtual com::HRESULT GetDataTextY(int32_t textIndex, double* value) = 0;
    virtual com::HRESULT GetDataTextX(int32_t textIndex, double* value) = 0;    // 23
    virtual com::HRESULT GetDataLineType(int16_t* value) = 0;
    virtual com::HRESULT GetDataMidR(double* value) = 0;
    virtual com::HRESULT GetDataMidY(double* value) = 0;
    virtual com::HRESULT GetDataMidX(double* value) = 0;
    virtual com::HRESULT GetDataZ(int32_t coordIndex, double* value) = 0;
    virtual com::HRESULT GetDataY(int32_t coordIndex, double* value) = 0;
    virtual com::HRESULT GetDataX(int32_t coordIndex, double* value) = 0;       // 30
    virtual com::HRESULT GetDataXyCount(int32_t* value) = 0;
    // Setters take their value directly and have no retval, so the HRESULT is the only sign that
    // an index was refused.
    virtual com::HRESULT put_SetCurDataIndex(int32_t value) = 0;
    virtual com::HRESULT put_SetCurLayerIndex(int32_t value) = 0;
    virtual com::HRESULT GetLayerTextCount(int32_t layerIndex, int32_t* value) = 0;
    virtual com::HRESULT GetLayerAttributeCount(int32_t layerIndex, int32_t* value) = 0;
    virtual com::HRESULT GetLayerDataCount(int32_t layerIndex, int32_t* value) = 0;
    virtual com::HRESULT GetLayerType(int32_t layerIndex, int32_t* value) = 0;
    virtual com::HRESULT Term() = 0;                                            // 38
};

// Holds every member of IKelvraCnvDm with the same signature, in another order, and adds
// GetLayerName. Its ids run from 1 to 35 without a gap, so here the position of a member does give
// its id.
class IKelvraCnvSimaDm : public com::IUnknown {
public:
    virtual com::HRESULT Init() = 0;                                            // 1
    virtual com::HRESULT OpenFile(const std::string& fileName) = 0;
    virtual com::HRESULT ReadFile() = 0;
    virtual com::HRESULT CloseFile() = 0;
    virtual com::HRESULT GetLayerCount(int32_t* value) = 0;                     // 5
    virtual com::HRESULT GetLayerCode(int32_t layerIndex, std::string* value) = 0;
    virtual com::HRESULT GetLayerType(int32_t layerIndex, int32_t* value) = 0;
    virtual com::HRESULT GetLayerDataCount(int32_t layerIndex, int32_t* value) = 0;
    virtual com::HRESULT GetLayerAttributeCount(int32_t layerIndex, int32_t* value) = 0;
    virtual com::HRESULT GetLayerTextCount(int32_t layerIndex, int32_t* value) = 0;  // 10
    // The layer setter is id 11 and the data setter 12; in IKelvraCnvDm they are 33 and 32, so ids
    // must not be carried over from one library to the other.
    virtual com::HRESULT put_SetCurLayerIndex(int32_t value) = 0;
    virtual com::HRESULT put_SetCurDataIndex(int32_t value) = 0;
    virtual com::HRESULT GetDataXyCount(int32_t* value) = 0;
    // The coordinate index is the only argument; the item whose coordinates are read has to be
    // selected beforehand.
    virtual com::HRESULT GetDataX(int32_t coordIndex, double* value) = 0;
    virtual com::HRESULT GetDataY(int32_t coordIndex, double* value) = 0;       // 15
    virtual com::HRESULT GetDataZ(int32_t coordIndex, double* value) = 0;
    virtual com::HRESULT GetDataMidX(double* value) = 0;
    virtual com::HRESULT GetDataMidY(double* value) = 0;
    virtual com::HRESULT GetDataMidR(double* value) = 0;
    virtual com::HRESULT GetDataLineType(int16_t* value) = 0;                   // 20
    virtual com::HRESULT GetDataAttribute(int32_t attributeIndex, std::string* value) = 0;
    virtual com::HRESULT GetLayerAttributeName(int32_t attributeIndex, std::string* value) = 0;
    virtual com::HRESULT GetDataTextInfo(int32_t textIndex, std::string* value) = 0;
    virtual com::HRESULT GetDataTextX(int32_t textIndex, double* value) = 0;
    virtual com::HRESULT GetDataTextY(int32_t textIndex, double* value) = 0;    // 25
    virtual com::HRESULT GetDataTextCurBPoint(int32_t textIndex, int16_t* value) = 0;
    virtual com::HRESULT GetDataTextCurTPoint(int32_t textIndex, int16_t* value) = 0;
    virtual com::HRESULT GetDataTextFont(int32_t textIndex, std::string* value) = 0;
    virtual com::HRESULT GetDataTextAngle(int32_t textIndex, double* value) = 0;
    virtual com::HRESULT GetDataTextTBType(int32_t textIndex, int16_t* value) = 0;  // 30
    virtual com::HRESULT GetFileType(std::string* value) = 0;
    virtual com::HRESULT put_SetFileXyType(int32_t value) = 0;
    virtual com::HRESULT GetFileXyType(int32_t* value) = 0;
    virtual com::HRESULT Term() = 0;
    // Stands after Term, so the ids before it are undisturbed; code written for both interfaces
    // cannot rely on it.
    virtual com::HRESULT GetLayerName(int32_t layerIndex, std::string* value) = 0;  // 35
};

}  // namespace dorn::readers
