/*
 * Reads data files through an object created by ProgID whose members are called by name. The
 * public members put their arguments in args_ and reach invoke either directly or through a helper
 * that converts the answer; invoke finds the dispatch id, makes the call and raises on failure.
 * One object has a single set of arguments, result and error, so calls on it must not overlap.
 * ReadWholeFile runs the fixed order Init, OpenFile, ReadFile, CloseFile, then asks what was cut
 * short, unread or left out and tells the user in one box.
 */
#include "app/import/converter_caller.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <span>

#include "app/import/import_support.h"

#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "common/com/registry.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn::modImport {

namespace {

// Indexed by the Member enum, so both lists must keep the same order: mInit is 0 and stands for
// kNames[0]. The array takes its size from the list itself, so a forgotten name is not noticed
// when compiling; it shifts the names after it to the wrong members.
constexpr const char* kNames[] = {
    "Init", "OpenFile", "ReadFile", "CloseFile", "Term", "GetLayerCount", "SetCurLayerIndex", "GetLayerType",
    "GetLayerAttributeCount", "GetLayerAttributeName", "GetLayerTextCount", "GetLayerDataCount", "GetDataTextX",
    "GetDataTextY", "GetDataTextInfo", "SetCurDataIndex", "GetDataXyCount", "GetDataX", "GetDataY", "GetDataMidX",
    "GetDataMidY", "GetDataMidR", "GetDataAttribute", "GetHeaderFile", "GetLayerCode", "GetLayerName", "GetLayerInfo",
    "GetFileXyType", "GetCoordTypeWJ", "GetDataId", "GetDataLineType", "SetArcFile", "GetFileShortfall", "DropLayersBefore",
    "GetFileUnread", "GetFileSkipped", "GetDataTextCurBPoint", "GetDataTextAngle"};

[[noreturn]] void raise(com::HRESULT hr, const std::string& what) {
    throw vb::Error(hr.value, what);
}

}  // namespace

ConverterReader::ConverterReader(std::string_view progId) {
    const com::HRESULT hr = com::createObject(progId, obj_);
    // Success without an object counts as failure too, reported as E_FAIL, so obj_ is set in a
    // constructed reader and the later calls need no null test.
    if (com::FAILED(hr) || !obj_)
        raise(com::FAILED(hr) ? hr : com::E_FAIL, "ActiveX コンポーネントはオブジェクトを作成できません。(" +
                                                      std::string(progId) + ")");
}

// Calls one member with the first count entries of args_, which the caller has filled. The
// reference returned is to result_, which the next call overwrites, so it has to be converted or
// copied before the reader is called again.
com::Variant& ConverterReader::invoke(Member m, int count, std::uint16_t flags) {
    // Only a successful lookup is remembered here. A missing member is looked up again and raises
    // at each call; offers is the way to ask without raising.
    if (!known_[m]) {
        if (const com::HRESULT hr = obj_->GetIDsOfNames(kNames[m], ids_[m]); com::FAILED(hr))
            raise(hr, std::string("オブジェクトはこのプロパティまたはメソッドをサポートしていません。(") + kNames[m] + ")");
        known_[m] = true;
    }
    // Cleared first so that no earlier value or error text passes for this call's answer: the
    // failure branch below uses error_.description whenever it is not empty.
    result_ = com::Variant();
    error_ = {};
    // A property put returns nothing, so it gets no result slot and result_ stays empty.
    const com::HRESULT hr =
        obj_->Invoke(ids_[m], flags, std::span<com::Variant>(args_.data(), static_cast<std::size_t>(count)),
                     flags == com::DISPATCH_PROPERTYPUT ? nullptr : &result_, &error_);
    if (com::FAILED(hr))
        raise(hr, error_.description.empty() ? std::string(kNames[m]) + ": " + com::hresultName(hr) : error_.description);
    return result_;
}

// Turns both ways of failing into false: a vb::Error, which includes a missing member, and an
// answer that is False or does not convert to bool. The error's text is lost here, so
// ReadWholeFile words its own refusals.
bool ConverterReader::lifecycle(Member m, int count) {
    try {
        const com::Variant& r = invoke(m, count);
        if (r.isEmpty()) return true;  // a dual reader answers by its HRESULT alone
        bool ok = false;
        return com::SUCCEEDED(com::variantTo(r, ok)) && ok;
    } catch (const vb::Error&) {
        return false;
    }
}

std::int32_t ConverterReader::integer(Member m, int count) {
    std::int32_t v = 0;
    if (const com::HRESULT hr = com::variantTo(invoke(m, count), v); com::FAILED(hr)) raise(hr, kNames[m]);
    return v;
}

double ConverterReader::real(Member m, int count) {
    const com::Variant& r = invoke(m, count);
    // A double is taken as it is, which spares a conversion in calls made for each coordinate. An
    // answer of another type goes through variantTo, and one that does not convert raises under
    // the member's name.
    if (r.type() == com::VT_R8) return r.r8();
    double v = 0;
    if (const com::HRESULT hr = com::variantTo(r, v); com::FAILED(hr)) raise(hr, kNames[m]);
    return v;
}

std::string ConverterReader::text(Member m, int count) {
    std::string v;
    if (const com::HRESULT hr = com::variantTo(invoke(m, count), v); com::FAILED(hr)) raise(hr, kNames[m]);
    return v;
}

bool ConverterReader::Init() { return lifecycle(mInit, 0); }
bool ConverterReader::OpenFile(const std::string& path) {
    args_[0] = com::Variant(path);
    return lifecycle(mOpenFile, 1);
}
bool ConverterReader::ReadFile() { return lifecycle(mReadFile, 0); }
// An empty whileReading means a plain blocking read. Otherwise the callback runs about every 10 ms
// on the calling thread and must not use this reader, because the worker is working with args_,
// result_ and error_ without a lock.
bool ConverterReader::ReadFile(const std::function<void()>& whileReading) {
    if (!whileReading) return ReadFile();
    // lifecycle catches vb::Error on the worker, so a failed read arrives as false. Should
    // whileReading throw, the future made by std::async waits in its destructor, so the worker
    // never outlives this call and its captured this stays valid.
    auto parse = std::async(std::launch::async, [this] { return lifecycle(mReadFile, 0); });
    while (parse.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) whileReading();
    return parse.get();
}
bool ConverterReader::CloseFile() { return lifecycle(mCloseFile, 0); }
void ConverterReader::Term() { lifecycle(mTerm, 0); }

std::int32_t ConverterReader::GetLayerCount() { return integer(mGetLayerCount, 0); }
void ConverterReader::SetCurLayerIndex(std::int32_t layer) {
    args_[0] = com::Variant(layer);
    invoke(mSetCurLayerIndex, 1, com::DISPATCH_PROPERTYPUT);
}
// Defines a member with one integer argument. Name gives both the method and the enumerator
// m##Name, and Kind is the helper that converts the answer: GetLayerType(2) puts 2 in args_[0] and
// returns integer(mGetLayerType, 1).
#define DORN_ONE_ARG_(Type, Name, Kind)             \
    Type ConverterReader::Name(std::int32_t index) { \
        args_[0] = com::Variant(index);              \
        return Kind(m##Name, 1);                     \
    }
DORN_ONE_ARG_(std::int32_t, GetLayerType, integer)
DORN_ONE_ARG_(std::int32_t, GetLayerAttributeCount, integer)
DORN_ONE_ARG_(std::string, GetLayerAttributeName, text)
DORN_ONE_ARG_(std::int32_t, GetLayerTextCount, integer)
DORN_ONE_ARG_(std::int32_t, GetLayerDataCount, integer)
DORN_ONE_ARG_(double, GetDataTextX, real)
DORN_ONE_ARG_(double, GetDataTextY, real)
DORN_ONE_ARG_(std::string, GetDataTextInfo, text)
DORN_ONE_ARG_(double, GetDataX, real)
DORN_ONE_ARG_(double, GetDataY, real)
DORN_ONE_ARG_(std::string, GetDataAttribute, text)
DORN_ONE_ARG_(std::string, GetLayerCode, text)
DORN_ONE_ARG_(std::string, GetLayerName, text)
#undef DORN_ONE_ARG_
void ConverterReader::SetCurDataIndex(std::int32_t data) {
    args_[0] = com::Variant(data);
    invoke(mSetCurDataIndex, 1, com::DISPATCH_PROPERTYPUT);
}
std::int32_t ConverterReader::GetDataXyCount() { return integer(mGetDataXyCount, 0); }
double ConverterReader::GetDataMidX() { return real(mGetDataMidX, 0); }
double ConverterReader::GetDataMidY() { return real(mGetDataMidY, 0); }
double ConverterReader::GetDataMidR() { return real(mGetDataMidR, 0); }
std::string ConverterReader::GetHeaderFile() { return text(mGetHeaderFile, 0); }
std::int32_t ConverterReader::GetLayerInfo(std::int32_t layer, std::int32_t infoType) {
    args_[0] = com::Variant(layer);
    args_[1] = com::Variant(infoType);
    return integer(mGetLayerInfo, 2);
}
std::int32_t ConverterReader::GetFileXyType() { return integer(mGetFileXyType, 0); }
std::int32_t ConverterReader::GetCoordTypeWJ() { return integer(mGetCoordTypeWJ, 0); }
std::int32_t ConverterReader::GetDataId() { return integer(mGetDataId, 0); }
std::int32_t ConverterReader::GetDataLineType() { return integer(mGetDataLineType, 0); }
void ConverterReader::SetArcFile(const std::string& path) {
    args_[0] = com::Variant(path);
    invoke(mSetArcFile, 1);
}

// Asks for a member without raising. Either outcome is kept, in known_ or in absent_, and a hit
// leaves its id in ids_, so the invoke that follows needs no second lookup. Any failed lookup
// counts as absent.
bool ConverterReader::offers(Member m) {
    if (!known_[m] && !absent_[m]) {
        if (com::FAILED(obj_->GetIDsOfNames(kNames[m], ids_[m]))) absent_[m] = true;
        else known_[m] = true;
    }
    return known_[m];
}

// A reader of another make may not have these members: it cannot tell, or keeps all.
std::string ConverterReader::GetFileShortfall() { return offers(mGetFileShortfall) ? text(mGetFileShortfall, 0) : std::string(); }
std::string ConverterReader::GetFileUnread() { return offers(mGetFileUnread) ? text(mGetFileUnread, 0) : std::string(); }
// Splits the answer into lines of a kind, a tab and a count. With A, tab, 3 on the first line and
// B, tab, 5 on the second, the newline is found at 3, the pair (A, 3) is added and at moves to 4
// for B.
std::vector<std::pair<std::string, std::int64_t>> ConverterReader::GetFileSkipped() {
    std::vector<std::pair<std::string, std::int64_t>> kinds;
    if (!offers(mGetFileSkipped)) return kinds;
    const std::string lines = text(mGetFileSkipped, 0);
    for (std::size_t at = 0; at < lines.size();) {
        std::size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string_view line(lines.data() + at, end - at);
        // The last tab divides the line, so a kind may hold tabs itself. A line without a tab is
        // passed over, and a count that does not begin with a number becomes 0 through atoll.
        if (const std::size_t tab = line.rfind('\t'); tab != std::string_view::npos)
            kinds.emplace_back(std::string(line.substr(0, tab)), std::atoll(std::string(line.substr(tab + 1)).c_str()));
        at = end + 1;
    }
    return kinds;
}
std::optional<std::int32_t> ConverterReader::GetDataTextCurBPoint(std::int32_t text) {
    if (!offers(mGetDataTextCurBPoint)) return std::nullopt;
    args_[0] = com::Variant(text);
    return integer(mGetDataTextCurBPoint, 1);
}
std::optional<double> ConverterReader::GetDataTextAngle(std::int32_t text) {
    if (!offers(mGetDataTextAngle)) return std::nullopt;
    args_[0] = com::Variant(text);
    return real(mGetDataTextAngle, 1);
}
// Only a hint, so a reader without the member is passed over silently; one that has it and fails
// still raises.
void ConverterReader::DropLayersBefore(std::int32_t layer) {
    if (!offers(mDropLayersBefore)) return;
    args_[0] = com::Variant(layer);
    invoke(mDropLayersBefore, 1, com::DISPATCH_METHOD);
}

// whatWasRead lands inside the last sentence, so it must be a phrase; UnreadMessage gives its text
// a line of its own.
std::string ShortfallMessage(const std::string& path, const std::string& whatWasRead) {
    return "ファイルが途中で終わっています。\n" + path + "\n読み込めたのは " + whatWasRead + " です。";
}

std::string UnreadMessage(const std::string& path, const std::string& unread) {
    return "ファイルの一部を読み込めませんでした。\n" + path + "\n" + unread;
}

void ReadWholeFile(ConverterReader& reader, const std::string& path, ImportPump& pump) {
    if (!reader.Init()) throw ImportRefusal("データの読み込みを始められません。\n" + path);
    if (!reader.OpenFile(path)) throw ImportRefusal("ファイルを開けません。\n" + path);
    const bool read = reader.ReadFile([&pump] { pump.Idle(); });
    // Closed before the outcome is looked at, so a refused file is closed as well. The answer of
    // CloseFile itself does not matter here.
    reader.CloseFile();
    if (!read) {
        // The shortfall comes first because it has its own wording; GetFileUnread is asked only
        // when there is none. A reader lacking both members answers with empty strings, which
        // leaves the plain refusal with the path.
        if (const std::string shortfall = reader.GetFileShortfall(); !shortfall.empty())
            throw ImportRefusal(ShortfallMessage(path, shortfall));
        // A reader that can say why it refused the file says it after the failed read.
        const std::string why = reader.GetFileUnread();
        throw ImportRefusal("ファイルを読み込めません。\n" + path + (why.empty() ? "" : "\n" + why));
    }
    // One box for all the file kept back: what was read of a file cut short, the records that
    // could not be read, the kinds left out.
    std::string told;
    if (const std::string shortfall = reader.GetFileShortfall(); !shortfall.empty()) told = ShortfallMessage(path, shortfall);
    // A shortfall message has already named the path, so only the reader's words go under it;
    // alone, the unread records need the full message with heading and path.
    if (const std::string unread = reader.GetFileUnread(); !unread.empty())
        told += told.empty() ? UnreadMessage(path, unread) : "\n" + unread;
    // Parted by a blank line from whatever stands before it, and put first without one when
    // nothing else was told.
    if (const std::string skipped = SkippedKindsMessage(path, reader.GetFileSkipped()); !skipped.empty())
        told += (told.empty() ? "" : "\n\n") + skipped;
    if (!told.empty()) ShowMessage(told, ui::Exclamation, modGlobal::MainTitle);
}

}  // namespace dorn::modImport
