#pragma once
// The converter reader protocol: one dispatch object that serves a ReaderModel to the
// main program, one value per call, under any of the four converter identities.
//
// A library supplies a ConverterSource (its format parser behind Init/OpenFile/ReadFile/
// CloseFile/Term, and the model it fills) and creates ConverterObjects over it:
//
//   auto source = std::make_shared<MyFormatSource>();        // once per process, or per object
//   ComPtr<ConverterObject> obj = makeConverter(ConverterFamily::Gmap, source);
//
// The family decides everything else: the dispatch ids, which members exist, how values
// travel and the answers at the edges.
//
//   Gmap    plain dispatch. Init..Term (13-17) are methods answering VARIANT_BOOL. The
//           members without arguments (1-12) are properties: a read answers the value, a
//           write is accepted and ignored, except SetCurLayerIndex / SetCurDataIndex, whose
//           write selects (only an index below the layer count / the current layer's data
//           count; otherwise the selection stays) and whose read answers 0. The getters
//           with arguments are parameterised properties whose write is ignored.
//           GetLayerType out of range answers 0.
//   GXml    plain dispatch; every member a method, the lifecycle answering VARIANT_BOOL,
//           except SetCurLayerIndex / SetCurDataIndex: stored properties (written without
//           any check, read back as stored). GetLayerType out of range answers -1;
//           GetLayerInfo(layer, 1..5) answers red, green, blue, line and face pattern, -1
//           otherwise.
//   Dm, SimaDm
//           dual: every member answers an HRESULT with its value as retval; Init, ReadFile,
//           CloseFile S_OK, Term S_FALSE. OpenFile answers S_OK, or, when the file cannot
//           be opened, CTL_E_FILENOTFOUND with a description, so the caller's error
//           handling sees the failure. SetCurLayerIndex, SetCurDataIndex and SetFileXyType
//           are write-only properties that store what they are given. GetDataX/Y/Z of the
//           index equal to GetDataXyCount answer the record's spare slot.
//
// Common to all: layer members take a layer index; data members answer for the current
// record of the current layer; text members and GetLayerAttributeName take an index
// within the current layer. Any index outside its list answers "", 0 (or the codes
// above); nothing raises an error for bad input. Model text is CP932 and leaves as UTF-8.
// Member names are matched without regard to case.
//
// The dual libraries also answer QueryInterface for their interface id with the typed
// interface of converter_interfaces.h (same object, same reference count); the dispatch
// libraries answer it with their IDispatch.

#include <memory>
#include <string>
#include <utility>
#include <string_view>

#include "common/com/dispatch.h"
#include "common/com/guid.h"
#include "readers/common/reader_model.h"

namespace dorn::readers {

enum class ConverterFamily { Gmap, GXml, Dm, SimaDm, Sima, Dxf };

// The outside readers (SIMA, DXF) are plain dispatch objects called late bound by name:
// every member a method, the lifecycle answering VARIANT_BOOL, the selection stored as
// given (as GXml). They add GetDataLineType, and SIMA its GetHeaderFile. Every family
// adds GetFileShortfall (id 50): what was read of a file that stops short, else "",
// DropLayersBefore (id 51): the caller is done with the layers below the one it names,
// GetFileUnread (id 52): the records of the file that could not be read (and the layers
// found changed in their file since it was read), else "", and
// GetFileSkipped (id 53): the kinds left out of the file read, a line "kind<TAB>count" each.
constexpr bool isOutsideFamily(ConverterFamily f) { return f == ConverterFamily::Sima || f == ConverterFamily::Dxf; }

// The KelvraGXml type library's names for the items of GetLayerInfo. The InfoType that
// GetLayerInfo takes is one more than these (1 red ... 5 face pattern), as callers pass it.
enum Layer_Info_Type : int32_t { ColorR = 0, ColorG = 1, ColorB = 2, LinePattern = 3, PolygonPattern = 4 };

struct ConverterIdentity {
    ConverterFamily family;
    const char* library;      // the shared library's (and type library's) name
    const char* progId;
    const char* coclass;
    com::Guid clsid;
    const char* interfaceName;
    com::Guid iid;
    const char* typeLibrary;
    com::Guid libid;
};
const ConverterIdentity& converterIdentity(ConverterFamily family);

// The format side of a converter library.
class ConverterSource {
public:
    virtual ~ConverterSource() = default;
    virtual bool init() = 0;
    // path is UTF-8 as the caller gave it.
    virtual bool openFile(const std::string& path) = 0;
    virtual bool readFile() = 0;
    virtual bool closeFile() = 0;
    virtual bool term() = 0;
    virtual ReaderModel& model() = 0;
};

// A source over a reader whose lifecycle members answer as the protocol does.
template <class Reader>
class ReaderSource : public ConverterSource {
public:
    template <class... Args>
    explicit ReaderSource(Args&&... args) : reader_(std::forward<Args>(args)...) {}
    bool init() override { return reader_.init(); }
    bool openFile(const std::string& path) override { return reader_.openFile(path); }
    bool readFile() override { return reader_.readFile(); }
    bool closeFile() override { return reader_.closeFile(); }
    bool term() override { return reader_.term(); }
    ReaderModel& model() override { return reader_.model(); }
    Reader& reader() { return reader_; }

private:
    Reader reader_;
};

// Answered by a DM OpenFile whose file cannot be opened (the automation "file not found").
inline constexpr com::HRESULT CTL_E_FILENOTFOUND{0x800A0035u};

class ConverterObject : public com::DispatchObject {
public:
    ConverterObject(ConverterFamily family, std::shared_ptr<ConverterSource> source);

    ConverterFamily family() const { return family_; }
    const ConverterIdentity& identity() const { return converterIdentity(family_); }
    ConverterSource& source() { return *source_; }

    // The protocol's answers as typed calls, shared by every family.
    bool Init() { return source_->init(); }
    bool OpenFile(const std::string& path) { return source_->openFile(path); }
    bool ReadFile() { return source_->readFile(); }
    bool CloseFile() { return source_->closeFile(); }
    bool Term() { return source_->term(); }

    int32_t GetLayerCount();
    std::string GetLayerCode(int32_t layer);
    std::string GetLayerName(int32_t layer);
    int32_t GetLayerType(int32_t layer);
    int32_t GetLayerDataCount(int32_t layer);
    int32_t GetLayerAttributeCount(int32_t layer);
    int32_t GetLayerTextCount(int32_t layer);
    int16_t GetLayerInfo(int32_t layer, int32_t infoType);
    std::string GetLayerAttributeName(int32_t index);

    // Selection, with the family's checks.
    void SetCurLayerIndex(int32_t index);
    void SetCurDataIndex(int32_t index);
    int32_t CurLayerIndex();
    int32_t CurDataIndex();

    int32_t GetDataXyCount();
    double GetDataX(int32_t index);
    double GetDataY(int32_t index);
    double GetDataZ(int32_t index);
    double GetDataMidX();
    double GetDataMidY();
    double GetDataMidR();
    int16_t GetDataLineType();
    int32_t GetDataAttributeCount();
    std::string GetDataAttribute(int32_t index);

    std::string GetDataTextInfo(int32_t index);
    double GetDataTextX(int32_t index);
    double GetDataTextY(int32_t index);
    int16_t GetDataTextCurBPoint(int32_t index);
    int16_t GetDataTextCurTPoint(int32_t index);
    std::string GetDataTextFont(int32_t index);
    double GetDataTextAngle(int32_t index);
    int16_t GetDataTextTBType(int32_t index);

    std::string GetHeaderFile();
    std::string GetFileShortfall();
    std::string GetFileUnread();
    std::string GetFileSkipped();
    // The caller will ask for no layer below layer again: a reader that keeps its layers
    // pooled frees them, and they answer as layers out of range from then on.
    void DropLayersBefore(int32_t layer);
    std::string GetFileType();
    int32_t GetFileXyType();
    void SetFileXyType(int32_t value);
    int32_t GetCoordTypeWJ();

protected:
    ~ConverterObject() override;

private:
    void declareMembers();
    const ReaderLayer* layerAt(int32_t index);
    const ReaderLayer* currentLayer();
    const ReaderData* currentData();
    const ReaderText* textAt(int32_t index);
    const ReaderPoint* pointAt(int32_t index);
    com::HRESULT openFileResult(com::Invocation& inv);

    ConverterFamily family_;
    std::shared_ptr<ConverterSource> source_;
    std::shared_ptr<void> facet_;  // the typed interface of a dual library
    // The pooled layer last asked for, made whole.
    ReaderLayer pooledLayer_;
    std::size_t pooledIndex_ = static_cast<std::size_t>(-1);
    const ReaderModel* pooledModel_ = nullptr;
    std::size_t pooledGeneration_ = 0;
};

com::ComPtr<ConverterObject> makeConverter(ConverterFamily family, std::shared_ptr<ConverterSource> source);

}  // namespace dorn::readers
