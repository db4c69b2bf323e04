#pragma once
// The host side of the converter reader protocol: a reader created by ProgID and called
// late bound by member name. Each member's dispatch id is looked up once per object and
// the arguments travel in a buffer of the caller's own, so a call per point costs no
// allocation.
//
// A member that fails raises vb::Error with the reader's description (or the failure's
// name) and the failure's code, as a failing automation call would. The lifecycle members
// answer true only when they succeed and do not answer False.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/com/unknown.h"
#include "common/com/variant.h"

namespace dorn::modImport {

class ConverterReader {
public:
    // vb::Error when the ProgID is not registered or its library cannot serve it.
    explicit ConverterReader(std::string_view progId);
    ConverterReader(const ConverterReader&) = delete;
    ConverterReader& operator=(const ConverterReader&) = delete;

    bool Init();
    bool OpenFile(const std::string& path);
    bool ReadFile();
    // The same parse on a worker thread, whileReading called on this one until it ends, so
    // that the window stays live through a long file.
    bool ReadFile(const std::function<void()>& whileReading);
    bool CloseFile();
    void Term();

    std::int32_t GetLayerCount();
    void SetCurLayerIndex(std::int32_t layer);
    std::int32_t GetLayerType(std::int32_t layer);
    std::int32_t GetLayerAttributeCount(std::int32_t layer);
    std::string GetLayerAttributeName(std::int32_t index);
    std::int32_t GetLayerTextCount(std::int32_t layer);
    std::int32_t GetLayerDataCount(std::int32_t layer);
    double GetDataTextX(std::int32_t text);
    double GetDataTextY(std::int32_t text);
    std::string GetDataTextInfo(std::int32_t text);
    void SetCurDataIndex(std::int32_t data);
    std::int32_t GetDataXyCount();
    double GetDataX(std::int32_t point);
    double GetDataY(std::int32_t point);
    double GetDataMidX();
    double GetDataMidY();
    double GetDataMidR();
    std::string GetDataAttribute(std::int32_t index);
    std::string GetHeaderFile();
    // The members some readers add: layer codes and names, G-XML styles, the file's
    // coordinate kind and datum.
    std::string GetLayerCode(std::int32_t layer);
    std::string GetLayerName(std::int32_t layer);
    std::int32_t GetLayerInfo(std::int32_t layer, std::int32_t infoType);
    std::int32_t GetFileXyType();
    std::int32_t GetCoordTypeWJ();
    // The members of the readers of the folder kinds (river base map, Digital Maps).
    std::int32_t GetDataId();
    std::int32_t GetDataLineType();
    void SetArcFile(const std::string& path);
    // What was read of a file that stopped short; "" when it ended as its format says, or
    // when the reader cannot tell.
    std::string GetFileShortfall();
    // The records of the file that could not be read and what was read; "" when all were,
    // or when the reader cannot tell.
    std::string GetFileUnread();
    // The kinds the reader left out of the file, with their counts; none when it cannot tell.
    std::vector<std::pair<std::string, std::int64_t>> GetFileSkipped();
    // A text's anchor (T_StringPos) and angle in degrees; nullopt when the reader does not tell.
    std::optional<std::int32_t> GetDataTextCurBPoint(std::int32_t text);
    std::optional<double> GetDataTextAngle(std::int32_t text);
    // Tells the reader that no layer below layer is asked for again, so that it may free them.
    void DropLayersBefore(std::int32_t layer);

private:
    enum Member : int {
        mInit, mOpenFile, mReadFile, mCloseFile, mTerm, mGetLayerCount, mSetCurLayerIndex, mGetLayerType,
        mGetLayerAttributeCount, mGetLayerAttributeName, mGetLayerTextCount, mGetLayerDataCount, mGetDataTextX,
        mGetDataTextY, mGetDataTextInfo, mSetCurDataIndex, mGetDataXyCount, mGetDataX, mGetDataY, mGetDataMidX,
        mGetDataMidY, mGetDataMidR, mGetDataAttribute, mGetHeaderFile, mGetLayerCode, mGetLayerName, mGetLayerInfo,
        mGetFileXyType, mGetCoordTypeWJ, mGetDataId, mGetDataLineType, mSetArcFile, mGetFileShortfall, mDropLayersBefore,
        mGetFileUnread, mGetFileSkipped, mGetDataTextCurBPoint, mGetDataTextAngle, kMembers
    };
    // The member's result; args_[0..count) hold the arguments.
    com::Variant& invoke(Member m, int count, std::uint16_t flags = com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET);
    bool lifecycle(Member m, int count);
    // Whether the reader has the member, looked up once.
    bool offers(Member m);
    std::int32_t integer(Member m, int count);
    double real(Member m, int count);
    std::string text(Member m, int count);

    com::ComPtr<com::IDispatch> obj_;
    std::array<com::DISPID, kMembers> ids_{};
    std::array<bool, kMembers> known_{};
    std::array<bool, kMembers> absent_{};
    std::array<com::Variant, 2> args_;
    com::Variant result_;
    com::DispError error_;
};

class ImportPump;

// Init, OpenFile, ReadFile and CloseFile of path, pumping the window while the reader parses.
// ImportRefusal names the step that failed, and a refused file the reader's reason when it
// gives one. A file that stops short is imported as far as it goes, and the user is told
// with the path and what was read; a file refused for stopping short is refused with the
// same words. Records the reader could not read are told the same way once the file is
// read, and what the reader left out after them.
void ReadWholeFile(ConverterReader& reader, const std::string& path, ImportPump& pump);
// The message for a file that stopped short.
std::string ShortfallMessage(const std::string& path, const std::string& whatWasRead);
// "Part of the file could not be read", with the path and the reader's words on what.
std::string UnreadMessage(const std::string& path, const std::string& unread);

}  // namespace dorn::modImport
