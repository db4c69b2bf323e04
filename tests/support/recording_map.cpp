/*
 * Stands between a caller and another map control: each forwarding member notes its name and
 * arguments, hands the same arguments to inner_ and returns that object's answer unchanged. The
 * Arg overloads turn parameters into RecordedValue variants that hold copies, so texts and lists
 * stay readable after the caller's buffers are gone. callsOf, count and members then read calls_,
 * and integer, number, text and pointer read one argument by its zero-based position.
 * QueryInterface gives out this object rather than inner_, which keeps callers on the recorded
 * path.
 */
#include "tests/support/recording_map.h"

#include <span>
#include <stdexcept>
#include <type_traits>

#include "mapcontrol/view/control/kelvra4_ids.h"

namespace dorn::test {

using mapcontrol::COLORREF;

namespace {

// Being no template, it wins over the integral template below for a real bool, so flags keep the
// variant's bool alternative. Hand Arg a std::string rather than a literal: a const char* turns
// into bool by a built-in conversion, which beats the one to std::string, and the text would be
// recorded as true.
RecordedValue Arg(bool v) { return v; }
RecordedValue Arg(double v) { return v; }
RecordedValue Arg(const std::string& v) { return v; }
// Only the address is kept, for comparing with the painter a test passed in. The record neither
// owns the painter nor keeps it alive, so the pointer must not be dereferenced once the painter
// may be gone.
RecordedValue Arg(const QPainter* v) { return static_cast<const void*>(v); }

// Takes each integral type but bool, which has its own overload. Without it an int32 would be
// ambiguous between the bool and double overloads, both being plain conversions.
template <class T>
    requires std::is_integral_v<T>
RecordedValue Arg(T v) {
    // One width for all integers lets integer() read an int16 and an int32 alike; the value is
    // kept, so an int16 of -1 becomes an int64 of -1.
    return static_cast<std::int64_t>(v);
}

// Copies n elements into one of three list types, so a span over the caller's buffer need not
// outlive the call. No elements give an empty vector. std::uint8_t flags end in the integer
// branch: bytes 0, 1, 1 become the int64 values 0, 1, 1.
template <class T>
RecordedValue Elements(const T* first, std::size_t n) {
    using E = std::remove_cv_t<T>;
    // if constexpr discards the other branches at compile time; with a plain if, a list of strings
    // would also have to compile as a list of int64, and fail.
    if constexpr (std::is_same_v<E, std::string>) {
        return std::vector<std::string>(first, first + n);
    } else if constexpr (std::is_floating_point_v<E>) {
        return std::vector<double>(first, first + n);
    } else {
        return std::vector<std::int64_t>(first, first + n);
    }
}

// Takes read-only and writable spans alike, as T may be const. For a writable span the elements
// are those present when Arg runs, and since each member calls note before inner_, that is the
// caller's buffer before it is filled.
template <class T>
RecordedValue Arg(std::span<T> v) {
    return Elements(v.data(), v.size());
}

// Needed besides the span overload because template deduction does not look through the conversion
// from vector to span. T cannot be bool here: a vector of bool has no data().
template <class T>
RecordedValue Arg(const std::vector<T>& v) {
    return Elements(v.data(), v.size());
}

// Shared by the four readers, so a position past the end gives a clear std::out_of_range instead
// of undefined behaviour. For a call noted with no arguments, position 0 already throws "the call
// has no argument 0".
const RecordedValue& At(const std::vector<RecordedValue>& args, std::size_t i) {
    if (i >= args.size()) throw std::out_of_range("the call has no argument " + std::to_string(i));
    return args[i];
}

}  // namespace

// Reads both whole numbers and flags, so a test can write integer(1) == 1 for a bool of true. A
// double is not rounded: std::get throws std::bad_variant_access for it, as for texts, pointers
// and lists.
std::int64_t RecordedCall::integer(std::size_t i) const {
    const auto& v = At(args, i);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return std::get<std::int64_t>(v);
}

// Widens a recorded integer to double, so it serves integer and double parameters alike. A bool is
// refused with std::bad_variant_access, unlike in integer(). Integers beyond 2^53 could lose their
// last digits in the conversion.
double RecordedCall::number(std::size_t i) const {
    const auto& v = At(args, i);
    if (const auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
    return std::get<double>(v);
}

// The reference points into this RecordedCall. callsOf returns copies, so binding
// callsOf("KvrMakeLayer")[0].text(0) to a reference leaves it dangling once the statement ends;
// keep the vector, or copy the string.
const std::string& RecordedCall::text(std::size_t i) const { return std::get<std::string>(At(args, i)); }

// Gives the painter's address as recorded by the QPainter overload. Another kind of argument
// throws std::bad_variant_access, so a null painter and a wrong position cannot be confused.
const void* RecordedCall::pointer(std::size_t i) const { return std::get<const void*>(At(args, i)); }

// Matches the whole name, so "KvrSetLayColor" does not bring in calls of KvrSetLayColor2. The
// result holds copies in the order of calls_, which later calls do not change; a name that was not
// recorded gives an empty vector.
std::vector<RecordedCall> RecordingMap::callsOf(std::string_view member) const {
    std::vector<RecordedCall> out;
    for (const auto& c : calls_)
        if (c.member == member) out.push_back(c);
    return out;
}

// Counts without copying arguments, which makes it cheaper than callsOf(member).size() when calls
// carry long lists. A misspelt name simply counts 0, so a test that expects 0 does not notice the
// typing error.
int RecordingMap::count(std::string_view member) const {
    int n = 0;
    for (const auto& c : calls_) n += c.member == member ? 1 : 0;
    return n;
}

// One entry for each call, repeats included, so a test can check the order across different
// members, such as a redraw coming after the last change.
std::vector<std::string> RecordingMap::members() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const auto& c : calls_) out.push_back(c.member);
    return out;
}

// Answers for the control's interface and IUnknown only. A null out gives E_POINTER before
// anything is written, and a refused interface leaves *out null, so the caller does not go on with
// a stale pointer. These queries are not recorded, and they do not go to inner_.
com::HRESULT RecordingMap::QueryInterface(const com::Guid& iid, void** out) {
    if (!out) return com::E_POINTER;
    if (iid == mapcontrol::IID_IKelvra4 || iid == com::IID_IUnknown) {
        *out = static_cast<mapcontrol::IKelvra4*>(this);
        // A successful query gives the caller a reference of its own, to be given back with
        // Release. The cast above matters as well: void* carries no type, so the stored address
        // must be exactly that of the IKelvra4 part.
        AddRef();
        return com::S_OK;
    }
    *out = nullptr;
    return com::E_NOINTERFACE;
}

// One forwarding member for each member of KELVRA4_MEMBERS, in its order: record, then
// hand on. A member added there and not here leaves this class abstract, so it is missed
// at build time.

bool RecordingMap::KvrInit() {
    // Noting first means the call is on record even when inner_ answers false or throws. The
    // answer itself is not recorded, so a refused call looks the same as a successful one.
    note("KvrInit", {});
    return inner_.KvrInit();
}

void RecordingMap::KvrTerm() {
    note("KvrTerm", {});
    inner_.KvrTerm();
}

// Only calls that come through this object are noted. Should inner_ redraw as part of one of its
// own members, it calls itself directly and no KvrReDraw entry appears, so a count of redraws is a
// count of the caller's requests.
void RecordingMap::KvrReDraw() {
    note("KvrReDraw", {});
    inner_.KvrReDraw();
}

void RecordingMap::Refresh() {
    note("Refresh", {});
    inner_.Refresh();
}

// Getters are const yet record like the rest, so note must stay callable on a const object. The
// prefix is part of the name: count("get_ExecRun") counts reads and count("put_ExecRun") writes.
bool RecordingMap::get_ExecRun() const {
    note("get_ExecRun", {});
    return inner_.get_ExecRun();
}

void RecordingMap::put_ExecRun(bool v) {
    note("put_ExecRun", {Arg(v)});
    inner_.put_ExecRun(v);
}

bool RecordingMap::get_DebugMode() const {
    note("get_DebugMode", {});
    return inner_.get_DebugMode();
}

void RecordingMap::put_DebugMode(bool v) {
    note("put_DebugMode", {Arg(v)});
    inner_.put_DebugMode(v);
}

std::int16_t RecordingMap::get_RunMode() const {
    note("get_RunMode", {});
    return inner_.get_RunMode();
}

void RecordingMap::put_RunMode(std::int16_t v) {
    note("put_RunMode", {Arg(v)});
    inner_.put_RunMode(v);
}

std::int16_t RecordingMap::get_ScrollMode() const {
    note("get_ScrollMode", {});
    return inner_.get_ScrollMode();
}

void RecordingMap::put_ScrollMode(std::int16_t v) {
    note("put_ScrollMode", {Arg(v)});
    inner_.put_ScrollMode(v);
}

double RecordingMap::get_ScaleX() const {
    note("get_ScaleX", {});
    return inner_.get_ScaleX();
}

void RecordingMap::put_ScaleX(double v) {
    note("put_ScaleX", {Arg(v)});
    inner_.put_ScaleX(v);
}

double RecordingMap::get_ScaleY() const {
    note("get_ScaleY", {});
    return inner_.get_ScaleY();
}

void RecordingMap::put_ScaleY(double v) {
    note("put_ScaleY", {Arg(v)});
    inner_.put_ScaleY(v);
}

double RecordingMap::get_Rotate() const {
    note("get_Rotate", {});
    return inner_.get_Rotate();
}

void RecordingMap::put_Rotate(double v) {
    note("put_Rotate", {Arg(v)});
    inner_.put_Rotate(v);
}

std::int32_t RecordingMap::get_Zoom() const {
    note("get_Zoom", {});
    return inner_.get_Zoom();
}

// An integer property, unlike the two scales and the rotation, so both integer(0) and number(0)
// read it: a zoom of 2500 comes back as 2500 or 2500.0.
void RecordingMap::put_Zoom(std::int32_t v) {
    note("put_Zoom", {Arg(v)});
    inner_.put_Zoom(v);
}

bool RecordingMap::get_MapDraw() const {
    note("get_MapDraw", {});
    return inner_.get_MapDraw();
}

void RecordingMap::put_MapDraw(bool v) {
    note("put_MapDraw", {Arg(v)});
    inner_.put_MapDraw(v);
}

std::int16_t RecordingMap::get_ScaleBarMode() const {
    note("get_ScaleBarMode", {});
    return inner_.get_ScaleBarMode();
}

void RecordingMap::put_ScaleBarMode(std::int16_t v) {
    note("put_ScaleBarMode", {Arg(v)});
    inner_.put_ScaleBarMode(v);
}

// Not const, unlike the other get_ members, so it cannot be called through a const map. The
// doubled get is part of the name that count and callsOf must be given.
std::int32_t RecordingMap::get_GetDC() {
    note("get_GetDC", {});
    return inner_.get_GetDC();
}

COLORREF RecordingMap::get_ActiveColor() const {
    note("get_ActiveColor", {});
    return inner_.get_ActiveColor();
}

void RecordingMap::put_ActiveColor(COLORREF v) {
    note("put_ActiveColor", {Arg(v)});
    inner_.put_ActiveColor(v);
}

double RecordingMap::get_AreaTop() const {
    note("get_AreaTop", {});
    return inner_.get_AreaTop();
}

// The four edges are properties of their own, so setting all of them leaves four put_ entries with
// one number each, in the order the caller chose; no entry holds the whole rectangle.
void RecordingMap::put_AreaTop(double v) {
    note("put_AreaTop", {Arg(v)});
    inner_.put_AreaTop(v);
}

double RecordingMap::get_AreaBottom() const {
    note("get_AreaBottom", {});
    return inner_.get_AreaBottom();
}

void RecordingMap::put_AreaBottom(double v) {
    note("put_AreaBottom", {Arg(v)});
    inner_.put_AreaBottom(v);
}

double RecordingMap::get_AreaLeft() const {
    note("get_AreaLeft", {});
    return inner_.get_AreaLeft();
}

void RecordingMap::put_AreaLeft(double v) {
    note("put_AreaLeft", {Arg(v)});
    inner_.put_AreaLeft(v);
}

double RecordingMap::get_AreaRight() const {
    note("get_AreaRight", {});
    return inner_.get_AreaRight();
}

void RecordingMap::put_AreaRight(double v) {
    note("put_AreaRight", {Arg(v)});
    inner_.put_AreaRight(v);
}

std::int32_t RecordingMap::get_ActivePointType() const {
    note("get_ActivePointType", {});
    return inner_.get_ActivePointType();
}

void RecordingMap::put_ActivePointType(std::int32_t v) {
    note("put_ActivePointType", {Arg(v)});
    inner_.put_ActivePointType(v);
}

bool RecordingMap::get_OrgStrVisible() const {
    note("get_OrgStrVisible", {});
    return inner_.get_OrgStrVisible();
}

// A test that asks get_OrgStrVisible for the resulting state adds an entry by doing so. Take the
// list of members() before asking, or ask the wrapped control itself.
void RecordingMap::put_OrgStrVisible(bool v) {
    note("put_OrgStrVisible", {Arg(v)});
    inner_.put_OrgStrVisible(v);
}

bool RecordingMap::get_LineTagMode() const {
    note("get_LineTagMode", {});
    return inner_.get_LineTagMode();
}

void RecordingMap::put_LineTagMode(bool v) {
    note("put_LineTagMode", {Arg(v)});
    inner_.put_LineTagMode(v);
}

bool RecordingMap::get_DigStrVisible() const {
    note("get_DigStrVisible", {});
    return inner_.get_DigStrVisible();
}

void RecordingMap::put_DigStrVisible(bool v) {
    note("put_DigStrVisible", {Arg(v)});
    inner_.put_DigStrVisible(v);
}

bool RecordingMap::get_CutSameString() const {
    note("get_CutSameString", {});
    return inner_.get_CutSameString();
}

void RecordingMap::put_CutSameString(bool v) {
    note("put_CutSameString", {Arg(v)});
    inner_.put_CutSameString(v);
}

// The order inside the braces is the order of the parameters, and readers go by position: text(0)
// is the code, integer(1) the type. Swapping two entries of the same kind would still compile and
// give tests wrong values, so keep this list and the forwarding call in step.
bool RecordingMap::KvrMakeLayer(const std::string& code, std::int32_t type) {
    note("KvrMakeLayer", {Arg(code), Arg(type)});
    return inner_.KvrMakeLayer(code, type);
}

std::int32_t RecordingMap::KvrGetLayCount() const {
    note("KvrGetLayCount", {});
    return inner_.KvrGetLayCount();
}
bool RecordingMap::KvrHasLayer(const std::string& code) const {
    note("KvrHasLayer", {Arg(code)});
    return inner_.KvrHasLayer(code);
}

std::int32_t RecordingMap::KvrDelLayFrom(std::int32_t first) {
    note("KvrDelLayFrom", {Arg(first)});
    return inner_.KvrDelLayFrom(first);
}

void RecordingMap::KvrSetLayDspMode(const std::string& code, bool disp) {
    note("KvrSetLayDspMode", {Arg(code), Arg(disp)});
    inner_.KvrSetLayDspMode(code, disp);
}

bool RecordingMap::KvrSetLayColor(const std::string& code, COLORREF color) {
    note("KvrSetLayColor", {Arg(code), Arg(color)});
    return inner_.KvrSetLayColor(code, color);
}

bool RecordingMap::KvrSetLayColor2(const std::string& code, COLORREF color) {
    note("KvrSetLayColor2", {Arg(code), Arg(color)});
    return inner_.KvrSetLayColor2(code, color);
}

bool RecordingMap::KvrSetLayLineType(const std::string& code, std::int32_t type) {
    note("KvrSetLayLineType", {Arg(code), Arg(type)});
    return inner_.KvrSetLayLineType(code, type);
}

bool RecordingMap::KvrSetLayLineSize(const std::string& code, std::int32_t size) {
    note("KvrSetLayLineSize", {Arg(code), Arg(size)});
    return inner_.KvrSetLayLineSize(code, size);
}

// Two int32 values follow the code and nothing but their place tells them apart: outline is
// integer(1) and linetype integer(2). A call with outline 1 and linetype 3 records the code, 1, 3.
bool RecordingMap::KvrSetLayPgnLine(const std::string& code, std::int32_t outline, std::int32_t linetype) {
    note("KvrSetLayPgnLine", {Arg(code), Arg(outline), Arg(linetype)});
    return inner_.KvrSetLayPgnLine(code, outline, linetype);
}

bool RecordingMap::KvrSetLayPgnMode(const std::string& code, std::int32_t mode) {
    note("KvrSetLayPgnMode", {Arg(code), Arg(mode)});
    return inner_.KvrSetLayPgnMode(code, mode);
}

bool RecordingMap::KvrSetLayFillMode(const std::string& code, std::int16_t mode) {
    note("KvrSetLayFillMode", {Arg(code), Arg(mode)});
    return inner_.KvrSetLayFillMode(code, mode);
}

bool RecordingMap::KvrSetLayOutLineMode(const std::string& code, std::int32_t mode) {
    note("KvrSetLayOutLineMode", {Arg(code), Arg(mode)});
    return inner_.KvrSetLayOutLineMode(code, mode);
}

bool RecordingMap::KvrSetLayActMode(const std::string& code, bool active) {
    note("KvrSetLayActMode", {Arg(code), Arg(active)});
    return inner_.KvrSetLayActMode(code, active);
}

bool RecordingMap::KvrSetLayEditFlg(const std::string& code, bool editflag) {
    note("KvrSetLayEditFlg", {Arg(code), Arg(editflag)});
    return inner_.KvrSetLayEditFlg(code, editflag);
}

std::int32_t RecordingMap::KvrSetLayIndex(const std::string& code, std::int32_t index) {
    note("KvrSetLayIndex", {Arg(code), Arg(index)});
    return inner_.KvrSetLayIndex(code, index);
}

void RecordingMap::KvrSortLayer() {
    note("KvrSortLayer", {});
    inner_.KvrSortLayer();
}

bool RecordingMap::KvrSetLayerName(const std::string& code, const std::string& layerName) {
    note("KvrSetLayerName", {Arg(code), Arg(layerName)});
    return inner_.KvrSetLayerName(code, layerName);
}

// Eight arguments, with the code at 0 and the sub-layer number at 2. The colour is at 6 and the
// outline at 7; KvrSetSubLayerEx puts pgntype and pnttype before them, which moves them to 8 and
// 9.
bool RecordingMap::KvrSetSubLayer(const std::string& code, const std::string& layerName, std::int32_t subLayNo,                               bool disp, std::int32_t linetype, std::int32_t linesize, COLORREF color,                                std::int32_t outline) {
    note("KvrSetSubLayer", {Arg(code), Arg(layerName), Arg(subLayNo), Arg(disp), Arg(linetype), Arg(linesize), Arg(color), Arg(outline)});
    return inner_.KvrSetSubLayer(code, layerName, subLayNo, disp, linetype, linesize, color, outline);
}

bool RecordingMap::KvrSetSubLayerEx(const std::string& code, const std::string& layerName,                                               std::int32_t subLayNo, bool disp, std::int32_t linetype,                                             std::int32_t linesize, std::int32_t pgntype, std::int32_t pnttype,                                   COLORREF color, std::int32_t outline, std::int32_t pgnMode) {
    note("KvrSetSubLayerEx", {Arg(code), Arg(layerName), Arg(subLayNo), Arg(disp), Arg(linetype), Arg(linesize), Arg(pgntype), Arg(pnttype), Arg(color), Arg(outline), Arg(pgnMode)});
    return inner_.KvrSetSubLayerEx(code, layerName, subLayNo, disp, linetype, linesize, pgntype, pnttype, color, outline, pgnMode);
}

bool RecordingMap::KvrSetSubLayColor(const std::string& code, std::int32_t subNo, COLORREF color) {
    note("KvrSetSubLayColor", {Arg(code), Arg(subNo), Arg(color)});
    return inner_.KvrSetSubLayColor(code, subNo, color);
}

bool RecordingMap::KvrSetSubLayColor2(const std::string& code, std::int32_t subNo, COLORREF color) {
    note("KvrSetSubLayColor2", {Arg(code), Arg(subNo), Arg(color)});
    return inner_.KvrSetSubLayColor2(code, subNo, color);
}

// Texts, integers and doubles in one call: the two file names are text(1) and text(2), the size
// integer(3) and integer(4), the scale limits number(5) and number(6). The file names are noted as
// given; nothing here opens the files.
bool RecordingMap::KvrSetLayImage(const std::string& code, const std::string& imgfname,                                                const std::string& imgactfname, std::int32_t bmWidth, std::int32_t bmHeight,                               double imgMinScl, double imgMaxScl) {
    note("KvrSetLayImage", {Arg(code), Arg(imgfname), Arg(imgactfname), Arg(bmWidth), Arg(bmHeight), Arg(imgMinScl), Arg(imgMaxScl)});
    return inner_.KvrSetLayImage(code, imgfname, imgactfname, bmWidth, bmHeight, imgMinScl, imgMaxScl);
}

bool RecordingMap::KvrDspLayImage(const std::string& code, bool mode) {
    note("KvrDspLayImage", {Arg(code), Arg(mode)});
    return inner_.KvrDspLayImage(code, mode);
}

bool RecordingMap::KvrSetLayImagePos(const std::string& code, std::int32_t pos) {
    note("KvrSetLayImagePos", {Arg(code), Arg(pos)});
    return inner_.KvrSetLayImagePos(code, pos);
}

// With subNo at position 1, each later argument stands one place further than in KvrSetLayImage:
// the file names at 2 and 3, the size at 4 and 5, the scale limits at 6 and 7.
bool RecordingMap::KvrSetSubLayImage(const std::string& code, std::int32_t subNo, const std::string& imgfname,                                  const std::string& imgactfname, std::int32_t bmWidth,                                                std::int32_t bmHeight, double imgMinScl, double imgMaxScl) {
    note("KvrSetSubLayImage", {Arg(code), Arg(subNo), Arg(imgfname), Arg(imgactfname), Arg(bmWidth), Arg(bmHeight), Arg(imgMinScl), Arg(imgMaxScl)});
    return inner_.KvrSetSubLayImage(code, subNo, imgfname, imgactfname, bmWidth, bmHeight, imgMinScl, imgMaxScl);
}

bool RecordingMap::KvrDspSubLayImage(const std::string& code, std::int32_t subNo, bool mode) {
    note("KvrDspSubLayImage", {Arg(code), Arg(subNo), Arg(mode)});
    return inner_.KvrDspSubLayImage(code, subNo, mode);
}

bool RecordingMap::KvrSetSubLayImagePos(const std::string& code, std::int32_t subNo, std::int32_t pos) {
    note("KvrSetSubLayImagePos", {Arg(code), Arg(subNo), Arg(pos)});
    return inner_.KvrSetSubLayImagePos(code, subNo, pos);
}

bool RecordingMap::DigMemAlloc(const std::string& code, std::int32_t meshNo, std::int32_t type,                                     const std::string& path, std::int32_t index) {
    note("DigMemAlloc", {Arg(code), Arg(meshNo), Arg(type), Arg(path), Arg(index)});
    return inner_.DigMemAlloc(code, meshNo, type, path, index);
}

// Repeats DigMemAlloc's five positions, with grpNo where that has meshNo, and adds two doubles: gx
// is number(5), gy number(6).
bool RecordingMap::DigMemAlloc2(const std::string& code, std::int32_t grpNo, std::int32_t type,                                      const std::string& path, std::int32_t index, double gx, double gy) {
    note("DigMemAlloc2", {Arg(code), Arg(grpNo), Arg(type), Arg(path), Arg(index), Arg(gx), Arg(gy)});
    return inner_.DigMemAlloc2(code, grpNo, type, path, index, gx, gy);
}

bool RecordingMap::KvrAddLayer(const std::string& code, std::int32_t grpNo, std::int32_t type,                                      std::int32_t index) {
    note("KvrAddLayer", {Arg(code), Arg(grpNo), Arg(type), Arg(index)});
    return inner_.KvrAddLayer(code, grpNo, type, index);
}

bool RecordingMap::KvrDelLayGrpDat(const std::string& code, std::int32_t grpNo) {
    note("KvrDelLayGrpDat", {Arg(code), Arg(grpNo)});
    return inner_.KvrDelLayGrpDat(code, grpNo);
}

std::int32_t RecordingMap::KvrDelLayDat(const std::string& code) {
    note("KvrDelLayDat", {Arg(code)});
    return inner_.KvrDelLayDat(code);
}

std::int32_t RecordingMap::KvrDelGrpDat(std::int32_t grpNo) {
    note("KvrDelGrpDat", {Arg(grpNo)});
    return inner_.KvrDelGrpDat(grpNo);
}

// Queries leave entries as changes do. Code that asks for the count on each turn of a loop over
// 100 items adds 100 entries, which a test of the whole members() list has to expect.
std::int32_t RecordingMap::KvrGetLayDatCnt(const std::string& code, std::int32_t grpNo) {
    note("KvrGetLayDatCnt", {Arg(code), Arg(grpNo)});
    return inner_.KvrGetLayDatCnt(code, grpNo);
}

std::int32_t RecordingMap::KvrGetDatInfo(const std::string& code, std::int32_t grpNo, std::int32_t idx) {
    note("KvrGetDatInfo", {Arg(code), Arg(grpNo), Arg(idx)});
    return inner_.KvrGetDatInfo(code, grpNo, idx);
}

std::string RecordingMap::GetLayPath(const std::string& code, std::int32_t grpNo) {
    note("GetLayPath", {Arg(code), Arg(grpNo)});
    return inner_.GetLayPath(code, grpNo);
}

// x and y are results, but the record is made before inner_ runs: positions 1 and 2 hold what the
// caller's variables contained on entry, not the mesh's place. They are read here, so give them a
// value before the call.
bool RecordingMap::GetMeshXY(std::int32_t meshNo, double& x, double& y) {
    note("GetMeshXY", {Arg(meshNo), Arg(x), Arg(y)});
    return inner_.GetMeshXY(meshNo, x, y);
}

bool RecordingMap::KvrAddDat(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::int32_t lineTag) {
    note("KvrAddDat", {Arg(code), Arg(grpNo), Arg(datID), Arg(lineTag)});
    return inner_.KvrAddDat(code, grpNo, datID, lineTag);
}

// Each list is copied whole with its own length; equal lengths are not checked here. The copies
// stay with the record, so bulk loads cost memory: 10,000 points with x, y and z keep 30,000
// doubles, 240,000 bytes at 8 bytes each.
bool RecordingMap::KvrAddDatEx(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::int32_t lineTag, std::span<const double> x, std::span<const double> y,                            std::span<const double> z) {
    note("KvrAddDatEx", {Arg(code), Arg(grpNo), Arg(datID), Arg(lineTag), Arg(x), Arg(y), Arg(z)});
    return inner_.KvrAddDatEx(code, grpNo, datID, lineTag, x, y, z);
}

bool RecordingMap::KvrReserveDat(const std::string& code, std::int32_t grpNo, std::int32_t count) {
    note("KvrReserveDat", {Arg(code), Arg(grpNo), Arg(count)});
    return inner_.KvrReserveDat(code, grpNo, count);
}

bool RecordingMap::KvrDelDat(const std::string& code, std::int32_t grpNo, std::int32_t datID) {
    note("KvrDelDat", {Arg(code), Arg(grpNo), Arg(datID)});
    return inner_.KvrDelDat(code, grpNo, datID);
}

// The identifiers keep the caller's order and repeats: 7, 3, 3 is recorded as 7, 3, 3. The list
// sits at position 2 as a vector of int64, which integer(2) refuses; it has to be taken from the
// variant with std::get.
std::int32_t RecordingMap::KvrDelDatEx(const std::string& code, std::int32_t grpNo,                                                         std::span<const std::int32_t> datID) {
    note("KvrDelDatEx", {Arg(code), Arg(grpNo), Arg(datID)});
    return inner_.KvrDelDatEx(code, grpNo, datID);
}

bool RecordingMap::KvrAddDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID, double x,                             double y, double z) {
    note("KvrAddDatPnt", {Arg(code), Arg(grpNo), Arg(datID), Arg(x), Arg(y), Arg(z)});
    return inner_.KvrAddDatPnt(code, grpNo, datID, x, y, z);
}

// pntIdx at position 3 moves the coordinates to 4, 5 and 6; in KvrAddDatPnt they are at 3, 4 and
// 5. number(3) here would quietly give the index as a double, since number accepts integers.
bool RecordingMap::KvrEditDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::int32_t pntIdx, double x, double y, double z) {
    note("KvrEditDatPnt", {Arg(code), Arg(grpNo), Arg(datID), Arg(pntIdx), Arg(x), Arg(y), Arg(z)});
    return inner_.KvrEditDatPnt(code, grpNo, datID, pntIdx, x, y, z);
}

bool RecordingMap::KvrInsertDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::int32_t pntIdx, double x, double y, double z) {
    note("KvrInsertDatPnt", {Arg(code), Arg(grpNo), Arg(datID), Arg(pntIdx), Arg(x), Arg(y), Arg(z)});
    return inner_.KvrInsertDatPnt(code, grpNo, datID, pntIdx, x, y, z);
}

bool RecordingMap::KvrDelDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::int32_t pntIdx) {
    note("KvrDelDatPnt", {Arg(code), Arg(grpNo), Arg(datID), Arg(pntIdx)});
    return inner_.KvrDelDatPnt(code, grpNo, datID, pntIdx);
}

// The flags are bytes in the span and int64 values in the record. Their count shows how many
// points the caller covered; it is not compared with the item's points here.
bool RecordingMap::KvrDelDatPntEx(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::span<const std::uint8_t> dropFlag) {
    note("KvrDelDatPntEx", {Arg(code), Arg(grpNo), Arg(datID), Arg(dropFlag)});
    return inner_.KvrDelDatPntEx(code, grpNo, datID, dropFlag);
}

// px and py are buffers for inner_ to fill. The record copies them beforehand, so their lengths
// show how much room the caller offered, while the numbers in them are the old contents: two
// zeroed buffers of 3 record 0, 0, 0 twice.
bool RecordingMap::KvrGetDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::span<double> px, std::span<double> py) {
    note("KvrGetDatPnt", {Arg(code), Arg(grpNo), Arg(datID), Arg(px), Arg(py)});
    return inner_.KvrGetDatPnt(code, grpNo, datID, px, py);
}

bool RecordingMap::KvrGetDatPntEx(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::span<double> px, std::span<double> py, std::span<double> pz) {
    note("KvrGetDatPntEx", {Arg(code), Arg(grpNo), Arg(datID), Arg(px), Arg(py), Arg(pz)});
    return inner_.KvrGetDatPntEx(code, grpNo, datID, px, py, pz);
}

// Arg takes the four out parameters by value, so the record keeps numbers, not links to the
// caller's variables. inner_ gets the references themselves and its results reach the caller
// directly; positions 3 to 6 hold the values from before.
bool RecordingMap::KvrGetDatInfoEx(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::int32_t& type, std::int32_t& lineTag, std::int32_t& cnt,                                        std::int32_t& active) {
    note("KvrGetDatInfoEx", {Arg(code), Arg(grpNo), Arg(datID), Arg(type), Arg(lineTag), Arg(cnt), Arg(active)});
    return inner_.KvrGetDatInfoEx(code, grpNo, datID, type, lineTag, cnt, active);
}

std::int32_t RecordingMap::KvrGetDatPlaces(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                           std::vector<std::int32_t>& places) {
    note("KvrGetDatPlaces", {Arg(code), Arg(grpNo), Arg(datID), Arg(places)});
    return inner_.KvrGetDatPlaces(code, grpNo, datID, places);
}

bool RecordingMap::KvrGetDatInfoAt(const std::string& code, std::int32_t grpNo, std::int32_t place, std::int32_t& type,
                                   std::int32_t& lineTag, std::int32_t& cnt, std::int32_t& active) {
    note("KvrGetDatInfoAt", {Arg(code), Arg(grpNo), Arg(place), Arg(type), Arg(lineTag), Arg(cnt), Arg(active)});
    return inner_.KvrGetDatInfoAt(code, grpNo, place, type, lineTag, cnt, active);
}

bool RecordingMap::KvrGetDatPntAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                  std::span<double> px, std::span<double> py, std::span<double> pz) {
    note("KvrGetDatPntAt", {Arg(code), Arg(grpNo), Arg(place), Arg(px), Arg(py), Arg(pz)});
    return inner_.KvrGetDatPntAt(code, grpNo, place, px, py, pz);
}

// Same positions as KvrEditDatPnt, but position 2 is a place, not an identifier. The numbers alone
// do not show which was meant; the member name does.
bool RecordingMap::KvrEditDatPntAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                   std::int32_t pntIdx, double x, double y, double z) {
    note("KvrEditDatPntAt", {Arg(code), Arg(grpNo), Arg(place), Arg(pntIdx), Arg(x), Arg(y), Arg(z)});
    return inner_.KvrEditDatPntAt(code, grpNo, place, pntIdx, x, y, z);
}

bool RecordingMap::KvrDelDatAt(const std::string& code, std::int32_t grpNo, std::int32_t place) {
    note("KvrDelDatAt", {Arg(code), Arg(grpNo), Arg(place)});
    return inner_.KvrDelDatAt(code, grpNo, place);
}

bool RecordingMap::KvrSetDatSubLayerAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                       std::int32_t subLayNo) {
    note("KvrSetDatSubLayerAt", {Arg(code), Arg(grpNo), Arg(place), Arg(subLayNo)});
    return inner_.KvrSetDatSubLayerAt(code, grpNo, place, subLayNo);
}

bool RecordingMap::KvrDelDatPntExAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                    std::span<const std::uint8_t> dropFlag) {
    note("KvrDelDatPntExAt", {Arg(code), Arg(grpNo), Arg(place), Arg(dropFlag)});
    return inner_.KvrDelDatPntExAt(code, grpNo, place, dropFlag);
}

bool RecordingMap::KvrSetDatPntAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                  std::span<const double> x, std::span<const double> y, std::span<const double> z) {
    note("KvrSetDatPntAt", {Arg(code), Arg(grpNo), Arg(place), Arg(x), Arg(y), Arg(z)});
    return inner_.KvrSetDatPntAt(code, grpNo, place, x, y, z);
}

// Colours in a span become int64 values, as a single colour does, so both are compared as numbers;
// there is one for each element, in the span's order.
bool RecordingMap::KvrSetMeshColorAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                     std::span<const COLORREF> meshColor) {
    note("KvrSetMeshColorAt", {Arg(code), Arg(grpNo), Arg(place), Arg(meshColor)});
    return inner_.KvrSetMeshColorAt(code, grpNo, place, meshColor);
}

std::int32_t RecordingMap::KvrDelDatAtEx(const std::string& code, std::int32_t grpNo,
                                         std::span<const std::int32_t> places) {
    note("KvrDelDatAtEx", {Arg(code), Arg(grpNo), Arg(places)});
    return inner_.KvrDelDatAtEx(code, grpNo, places);
}

// datID is an int16 here and an int32 in KvrAddDat. A larger identifier is cut down by the
// caller's conversion before it reaches note, so the record shows the narrowed value: 70,000 would
// appear as 4,464.
std::int32_t RecordingMap::SetDigDatInfoEx(const std::string& code, std::int32_t meshNo, std::int16_t datID,                                        std::int32_t tag, bool active) {
    note("SetDigDatInfoEx", {Arg(code), Arg(meshNo), Arg(datID), Arg(tag), Arg(active)});
    return inner_.SetDigDatInfoEx(code, meshNo, datID, tag, active);
}

bool RecordingMap::KvrSetDatSubLayer(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::int32_t subLayNo) {
    note("KvrSetDatSubLayer", {Arg(code), Arg(grpNo), Arg(datID), Arg(subLayNo)});
    return inner_.KvrSetDatSubLayer(code, grpNo, datID, subLayNo);
}

// The two lists are copied apart, each with its own length. If a caller sends 3 identifiers and 2
// sub-layer numbers, the record shows just that, and the mismatch is passed on to inner_
// untouched.
bool RecordingMap::KvrSetDatSubLayerEx(const std::string& code, std::int32_t grpNo,                                                         std::span<const std::int32_t> datID,                                                                 std::span<const std::int32_t> subLayNo) {
    note("KvrSetDatSubLayerEx", {Arg(code), Arg(grpNo), Arg(datID), Arg(subLayNo)});
    return inner_.KvrSetDatSubLayerEx(code, grpNo, datID, subLayNo);
}

std::int32_t RecordingMap::KvrGetFreeDatID(const std::string& code, std::int32_t grpNo, std::int32_t sType) {
    note("KvrGetFreeDatID", {Arg(code), Arg(grpNo), Arg(sType)});
    return inner_.KvrGetFreeDatID(code, grpNo, sType);
}

// Source at 0 to 2, destination at 3 and 4. Both have a code and a group, so text(0) and text(3),
// integer(1) and integer(4) are the pairs a swap would confuse.
std::int32_t RecordingMap::KvrCopyData(const std::string& srccode, std::int32_t srcgrpNo, std::int32_t srcdatID,                                    const std::string& dstcode, std::int32_t dstgrpNo) {
    note("KvrCopyData", {Arg(srccode), Arg(srcgrpNo), Arg(srcdatID), Arg(dstcode), Arg(dstgrpNo)});
    return inner_.KvrCopyData(srccode, srcgrpNo, srcdatID, dstcode, dstgrpNo);
}

// hcnt and vcnt are noted beside the lists and not checked against their lengths here. For a call
// with 3 and 2 the record has integer(3) as 3, integer(4) as 2, and as many values in each list as
// its span held.
bool RecordingMap::KvrAddMeshDat(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::int32_t hcnt, std::int32_t vcnt, std::span<const double> x,                                     std::span<const double> y, std::span<const double> z) {
    note("KvrAddMeshDat", {Arg(code), Arg(grpNo), Arg(datID), Arg(hcnt), Arg(vcnt), Arg(x), Arg(y), Arg(z)});
    return inner_.KvrAddMeshDat(code, grpNo, datID, hcnt, vcnt, x, y, z);
}

bool RecordingMap::KvrSetMeshUseFlag(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::span<const std::uint8_t> useFlag) {
    note("KvrSetMeshUseFlag", {Arg(code), Arg(grpNo), Arg(datID), Arg(useFlag)});
    return inner_.KvrSetMeshUseFlag(code, grpNo, datID, useFlag);
}

bool RecordingMap::KvrSetMeshColor(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     std::span<const COLORREF> meshColor) {
    note("KvrSetMeshColor", {Arg(code), Arg(grpNo), Arg(datID), Arg(meshColor)});
    return inner_.KvrSetMeshColor(code, grpNo, datID, meshColor);
}

bool RecordingMap::KvrSetDatString(const std::string& code, std::int32_t grpNo, std::int32_t datID, double x,                                double y, const std::string& str) {
    note("KvrSetDatString", {Arg(code), Arg(grpNo), Arg(datID), Arg(x), Arg(y), Arg(str)});
    return inner_.KvrSetDatString(code, grpNo, datID, x, y, str);
}

// Thirteen arguments. The three flags fill, uline and strike stand at 8 to 10 as bools and are
// easily mixed up with each other; the angle is number(7), the two colours integer(11) and
// integer(12).
bool RecordingMap::KvrSetStrStyle(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                     const std::string& fntname, std::int32_t size, std::int32_t style,                                   std::int32_t pos, double angle, bool fill, bool uline, bool strike,                                  COLORREF fcolor, COLORREF bcolor) {
    note("KvrSetStrStyle", {Arg(code), Arg(grpNo), Arg(datID), Arg(fntname), Arg(size), Arg(style), Arg(pos), Arg(angle), Arg(fill), Arg(uline), Arg(strike), Arg(fcolor), Arg(bcolor)});
    return inner_.KvrSetStrStyle(code, grpNo, datID, fntname, size, style, pos, angle, fill, uline, strike, fcolor, bcolor);
}

// Lacks datID, so the font name is text(2) and all that follows stands one place lower than in
// KvrSetStrStyle: the angle at 6, the flags at 7 to 9, the colours at 10 and 11.
bool RecordingMap::KvrSetFontStyleAll(const std::string& code, std::int32_t grpNo, const std::string& fntname,                                   std::int32_t size, std::int32_t style, std::int32_t pos, double angle,                                   bool fill, bool uline, bool strike, COLORREF fcolor, COLORREF bcolor) {
    note("KvrSetFontStyleAll", {Arg(code), Arg(grpNo), Arg(fntname), Arg(size), Arg(style), Arg(pos), Arg(angle), Arg(fill), Arg(uline), Arg(strike), Arg(fcolor), Arg(bcolor)});
    return inner_.KvrSetFontStyleAll(code, grpNo, fntname, size, style, pos, angle, fill, uline, strike, fcolor, bcolor);
}

bool RecordingMap::KvrSetFontName(const std::string& code, std::int32_t grpNo, const std::string& fntname) {
    note("KvrSetFontName", {Arg(code), Arg(grpNo), Arg(fntname)});
    return inner_.KvrSetFontName(code, grpNo, fntname);
}

bool RecordingMap::KvrSetFontSize(const std::string& code, std::int32_t grpNo, std::int32_t size) {
    note("KvrSetFontSize", {Arg(code), Arg(grpNo), Arg(size)});
    return inner_.KvrSetFontSize(code, grpNo, size);
}

bool RecordingMap::KvrSetFontStyle(const std::string& code, std::int32_t grpNo, std::int32_t style,                                     std::int32_t pos, double angle, bool fill, bool uline, bool strike) {
    note("KvrSetFontStyle", {Arg(code), Arg(grpNo), Arg(style), Arg(pos), Arg(angle), Arg(fill), Arg(uline), Arg(strike)});
    return inner_.KvrSetFontStyle(code, grpNo, style, pos, angle, fill, uline, strike);
}

bool RecordingMap::KvrSetFontColor(const std::string& code, std::int32_t grpNo, COLORREF fcolor,                                        COLORREF bcolor) {
    note("KvrSetFontColor", {Arg(code), Arg(grpNo), Arg(fcolor), Arg(bcolor)});
    return inner_.KvrSetFontColor(code, grpNo, fcolor, bcolor);
}

void RecordingMap::KvrResetActiveAll() {
    note("KvrResetActiveAll", {});
    inner_.KvrResetActiveAll();
}

std::int32_t RecordingMap::KvrGetActDatCnt() {
    note("KvrGetActDatCnt", {});
    return inner_.KvrGetActDatCnt();
}

// code is a writable span of strings, recorded as a vector of std::string; the two others become
// vectors of int64. Since inner_ has yet to fill them, only their lengths say something about the
// request.
bool RecordingMap::KvrGetActDat(std::span<std::string> code, std::span<std::int32_t> grpNo,                                          std::span<std::int32_t> datID) {
    note("KvrGetActDat", {Arg(code), Arg(grpNo), Arg(datID)});
    return inner_.KvrGetActDat(code, grpNo, datID);
}

bool RecordingMap::KvrSetActDat(const std::string& code, std::int32_t grpNo, std::int32_t datID) {
    note("KvrSetActDat", {Arg(code), Arg(grpNo), Arg(datID)});
    return inner_.KvrSetActDat(code, grpNo, datID);
}

bool RecordingMap::KvrGetActDatAt(std::span<std::string> code, std::span<std::int32_t> grpNo,
                                  std::span<std::int32_t> datID, std::span<std::int32_t> place) {
    note("KvrGetActDatAt", {Arg(code), Arg(grpNo), Arg(datID), Arg(place)});
    return inner_.KvrGetActDatAt(code, grpNo, datID, place);
}

// active is recorded as a bool at 3, so calls with true and with false share one member name; tell
// them apart with integer(3), 1 or 0. KvrSetActDat has no such flag.
bool RecordingMap::KvrSetActDatAt(const std::string& code, std::int32_t grpNo, std::int32_t place, bool active) {
    note("KvrSetActDatAt", {Arg(code), Arg(grpNo), Arg(place), Arg(active)});
    return inner_.KvrSetActDatAt(code, grpNo, place, active);
}

// pcnt is noted apart from the lists, and the lists are recorded whole: spans of 5 values with
// pcnt 4 give two lists of 5 and integer(2) as 4. KvrTestLine has the same layout.
std::int32_t RecordingMap::KvrTestArea(std::span<const double> x, std::span<const double> y, std::int32_t pcnt,                                    std::int32_t oprmode) {
    note("KvrTestArea", {Arg(x), Arg(y), Arg(pcnt), Arg(oprmode)});
    return inner_.KvrTestArea(x, y, pcnt, oprmode);
}

std::int32_t RecordingMap::KvrTestLine(std::span<const double> x, std::span<const double> y, std::int32_t pcnt,                                    std::int32_t opmode) {
    note("KvrTestLine", {Arg(x), Arg(y), Arg(pcnt), Arg(opmode)});
    return inner_.KvrTestLine(x, y, pcnt, opmode);
}

std::int32_t RecordingMap::KvrTestPoint(double x, double y, std::int32_t opmode) {
    note("KvrTestPoint", {Arg(x), Arg(y), Arg(opmode)});
    return inner_.KvrTestPoint(x, y, opmode);
}

void RecordingMap::KvrMapJumpToXY(double x, double y) {
    note("KvrMapJumpToXY", {Arg(x), Arg(y)});
    inner_.KvrMapJumpToXY(x, y);
}

void RecordingMap::KvrDspFit() {
    note("KvrDspFit", {});
    inner_.KvrDspFit();
}

void RecordingMap::KvrDspFit2(std::int16_t rate) {
    note("KvrDspFit2", {Arg(rate)});
    inner_.KvrDspFit2(rate);
}

void RecordingMap::KvrMapJumpToData(const std::string& code, std::int32_t grpNo, std::int32_t datNo, bool active) {
    note("KvrMapJumpToData", {Arg(code), Arg(grpNo), Arg(datNo), Arg(active)});
    inner_.KvrMapJumpToData(code, grpNo, datNo, active);
}

bool RecordingMap::KvrScrl(double x, double y) {
    note("KvrScrl", {Arg(x), Arg(y)});
    return inner_.KvrScrl(x, y);
}

// An integer goes in and a double comes back; only the integer is on record. To check the result,
// a test has to look at what the call returned.
double RecordingMap::KvrGetScreenPosX(std::int32_t x) {
    note("KvrGetScreenPosX", {Arg(x)});
    return inner_.KvrGetScreenPosX(x);
}

double RecordingMap::KvrGetScreenPosY(std::int32_t y) {
    note("KvrGetScreenPosY", {Arg(y)});
    return inner_.KvrGetScreenPosY(y);
}

double RecordingMap::KvrGetScreenPosXEx(std::int32_t screenX, double geoX) {
    note("KvrGetScreenPosXEx", {Arg(screenX), Arg(geoX)});
    return inner_.KvrGetScreenPosXEx(screenX, geoX);
}

double RecordingMap::KvrGetScreenPosYEx(std::int32_t screenY, double geoY) {
    note("KvrGetScreenPosYEx", {Arg(screenY), Arg(geoY)});
    return inner_.KvrGetScreenPosYEx(screenY, geoY);
}

// mode is integer(0), rate number(1). integer(1) throws even for a rate of 2.0, because the stored
// kind decides, not the value.
void RecordingMap::KvrWheelZoomMode(std::int32_t mode, double rate) {
    note("KvrWheelZoomMode", {Arg(mode), Arg(rate)});
    inner_.KvrWheelZoomMode(mode, rate);
}

void RecordingMap::KvrRectZoom(std::int32_t mode) {
    note("KvrRectZoom", {Arg(mode)});
    inner_.KvrRectZoom(mode);
}

void RecordingMap::KvrSetDatSelMode(bool value) {
    note("KvrSetDatSelMode", {Arg(value)});
    inner_.KvrSetDatSelMode(value);
}

bool RecordingMap::KvrGetDatSelMode() {
    note("KvrGetDatSelMode", {});
    return inner_.KvrGetDatSelMode();
}

// The order is top, left, bottom, right, not the x, y, width, height of a QRect, so integer(1) is
// the top and integer(2) the left. dc is kept as an address that pointer(0) gives back for
// comparison; the painting itself goes to inner_.
void RecordingMap::KvrUserDcDraw(QPainter* dc, std::int32_t top, std::int32_t left, std::int32_t bottom,                                std::int32_t right, std::int32_t type) {
    note("KvrUserDcDraw", {Arg(dc), Arg(top), Arg(left), Arg(bottom), Arg(right), Arg(type)});
    inner_.KvrUserDcDraw(dc, top, left, bottom, right, type);
}

// x, y and zoom come between right and type, which moves type from 5 to 8. x and y are doubles,
// zoom an integer.
void RecordingMap::KvrUserDcDrawEx(QPainter* dc, std::int32_t top, std::int32_t left, std::int32_t bottom,                                std::int32_t right, double x, double y, std::int32_t zoom,                                           std::int32_t type) {
    note("KvrUserDcDrawEx", {Arg(dc), Arg(top), Arg(left), Arg(bottom), Arg(right), Arg(x), Arg(y), Arg(zoom), Arg(type)});
    inner_.KvrUserDcDrawEx(dc, top, left, bottom, right, x, y, zoom, type);
}

void RecordingMap::KvrChgGeoFrame(std::int32_t framemode, std::int32_t coorltype) {
    note("KvrChgGeoFrame", {Arg(framemode), Arg(coorltype)});
    inner_.KvrChgGeoFrame(framemode, coorltype);
}

bool RecordingMap::VNRDatFileRead(const std::string& filename) {
    note("VNRDatFileRead", {Arg(filename)});
    return inner_.VNRDatFileRead(filename);
}

bool RecordingMap::VNRDatFileReadEx(const std::string& filename, const std::string& arcCode) {
    note("VNRDatFileReadEx", {Arg(filename), Arg(arcCode)});
    return inner_.VNRDatFileReadEx(filename, arcCode);
}

bool RecordingMap::VNRDatDirRead(const std::string& path, std::int16_t type) {
    note("VNRDatDirRead", {Arg(path), Arg(type)});
    return inner_.VNRDatDirRead(path, type);
}

// The three lists are writable, so inner_ may change them; positions 7 to 9 hold separate copies
// of what they contained on entry. Codes and groups alternate from 1 to 6, for A, B, then C:
// text(1), integer(2), text(3), integer(4), text(5), integer(6).
std::int32_t RecordingMap::KvrPolygonBuffering(std::int32_t mode, const std::string& codeA, std::int32_t grpNoA,                                            const std::string& codeB, std::int32_t grpNoB,                                                       const std::string& codeC, std::int32_t grpNoC,                                                       std::vector<std::int32_t>& datIDA,                                                                   std::vector<std::int32_t>& datIDB,                                                                   std::vector<std::int32_t>& datIDC) {
    note("KvrPolygonBuffering", {Arg(mode), Arg(codeA), Arg(grpNoA), Arg(codeB), Arg(grpNoB), Arg(codeC), Arg(grpNoC), Arg(datIDA), Arg(datIDB), Arg(datIDC)});
    return inner_.KvrPolygonBuffering(mode, codeA, grpNoA, codeB, grpNoB, codeC, grpNoC, datIDA, datIDB, datIDC);
}

// Keeps the ten positions of KvrPolygonBuffering and adds crossed at 10, likewise a copy from
// before the call.
std::int32_t RecordingMap::KvrPolygonBufferingEx(std::int32_t mode, const std::string& codeA, std::int32_t grpNoA,
                                                 const std::string& codeB, std::int32_t grpNoB,
                                                 const std::string& codeC, std::int32_t grpNoC,
                                                 std::vector<std::int32_t>& datIDA, std::vector<std::int32_t>& datIDB,
                                                 std::vector<std::int32_t>& datIDC, std::vector<std::int32_t>& crossed) {
    note("KvrPolygonBufferingEx", {Arg(mode), Arg(codeA), Arg(grpNoA), Arg(codeB), Arg(grpNoB), Arg(codeC), Arg(grpNoC),
                                   Arg(datIDA), Arg(datIDB), Arg(datIDC), Arg(crossed)});
    return inner_.KvrPolygonBufferingEx(mode, codeA, grpNoA, codeB, grpNoB, codeC, grpNoC, datIDA, datIDB, datIDC,
                                        crossed);
}

std::int32_t RecordingMap::KvrActPolygonBuffering(std::int32_t mode, const std::string& code, std::int32_t grpNo,                                               std::vector<std::int32_t>& datIDC) {
    note("KvrActPolygonBuffering", {Arg(mode), Arg(code), Arg(grpNo), Arg(datIDC)});
    return inner_.KvrActPolygonBuffering(mode, code, grpNo, datIDC);
}

bool RecordingMap::KvrInitRast(std::int32_t count) {
    note("KvrInitRast", {Arg(count)});
    return inner_.KvrInitRast(count);
}

bool RecordingMap::KvrTermRast() {
    note("KvrTermRast", {});
    return inner_.KvrTermRast();
}

bool RecordingMap::KvrLoadRast(std::int32_t index, const std::string& filename) {
    note("KvrLoadRast", {Arg(index), Arg(filename)});
    return inner_.KvrLoadRast(index, filename);
}

bool RecordingMap::KvrCloseRast(std::int32_t index) {
    note("KvrCloseRast", {Arg(index)});
    return inner_.KvrCloseRast(index);
}

void RecordingMap::KvrRastSetDispMode(std::int32_t index, bool dispSw) {
    note("KvrRastSetDispMode", {Arg(index), Arg(dispSw)});
    inner_.KvrRastSetDispMode(index, dispSw);
}

// bmpX and bmpY are whole numbers at 1 and 2, geoX and geoY doubles at 3 and 4. KvrSetRastCP2 uses
// the same layout, so the two differ in the record by member name only.
bool RecordingMap::KvrSetRastCP1(std::int32_t index, std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY) {
    note("KvrSetRastCP1", {Arg(index), Arg(bmpX), Arg(bmpY), Arg(geoX), Arg(geoY)});
    return inner_.KvrSetRastCP1(index, bmpX, bmpY, geoX, geoY);
}

bool RecordingMap::KvrSetRastCP2(std::int32_t index, std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY) {
    note("KvrSetRastCP2", {Arg(index), Arg(bmpX), Arg(bmpY), Arg(geoX), Arg(geoY)});
    return inner_.KvrSetRastCP2(index, bmpX, bmpY, geoX, geoY);
}

bool RecordingMap::KvrCalcCorrect2Rast(std::int32_t index) {
    note("KvrCalcCorrect2Rast", {Arg(index)});
    return inner_.KvrCalcCorrect2Rast(index);
}

// Returns nothing; the size goes out through the two references. A picture of 640 by 480 does not
// show at positions 1 and 2 if the caller started from 0: the record says 0 and 0.
void RecordingMap::KvrGetRastImgSize(std::int32_t index, std::int32_t& imgWidth, std::int32_t& imgHeight) {
    note("KvrGetRastImgSize", {Arg(index), Arg(imgWidth), Arg(imgHeight)});
    inner_.KvrGetRastImgSize(index, imgWidth, imgHeight);
}

void RecordingMap::KvrDspRastMode(bool mode) {
    note("KvrDspRastMode", {Arg(mode)});
    inner_.KvrDspRastMode(mode);
}

std::int32_t RecordingMap::KvrDatEditor(const std::string& code, std::int32_t grpNo, std::int32_t datID,                                      std::int32_t editType) {
    note("KvrDatEditor", {Arg(code), Arg(grpNo), Arg(datID), Arg(editType)});
    return inner_.KvrDatEditor(code, grpNo, datID, editType);
}

void RecordingMap::KvrCancelOrgEdit() {
    note("KvrCancelOrgEdit", {});
    inner_.KvrCancelOrgEdit();
}

bool RecordingMap::KvrGetGFileB(const std::string& filename) {
    note("KvrGetGFileB", {Arg(filename)});
    return inner_.KvrGetGFileB(filename);
}

// The codes are copied as a list of strings at 5, so the caller's array may go out of scope
// afterwards. The four coordinates are number(1) to number(4), in the order x1, y1, x2, y2.
bool RecordingMap::KvrGetGFileBEx(const std::string& filename, double x1, double y1, double x2, double y2,                               std::span<const std::string> codes) {
    note("KvrGetGFileBEx", {Arg(filename), Arg(x1), Arg(y1), Arg(x2), Arg(y2), Arg(codes)});
    return inner_.KvrGetGFileBEx(filename, x1, y1, x2, y2, codes);
}

bool RecordingMap::KvrPutGFileB(const std::string& filename, const std::string& version) {
    note("KvrPutGFileB", {Arg(filename), Arg(version)});
    return inner_.KvrPutGFileB(filename, version);
}

// color is an int32 here and a COLORREF in KvrEditOrgDatEx, but both are recorded as int64. There
// datID comes first, so the colour is at 3 instead of 2.
std::int32_t RecordingMap::KvrMakeOrgDatEx(std::int32_t type, std::int32_t line, std::int32_t color,                                            std::int32_t fill) {
    note("KvrMakeOrgDatEx", {Arg(type), Arg(line), Arg(color), Arg(fill)});
    return inner_.KvrMakeOrgDatEx(type, line, color, fill);
}

bool RecordingMap::KvrEditOrgDatEx(std::int32_t datID, std::int32_t type, std::int32_t line,                                            COLORREF color, std::int32_t fill) {
    note("KvrEditOrgDatEx", {Arg(datID), Arg(type), Arg(line), Arg(color), Arg(fill)});
    return inner_.KvrEditOrgDatEx(datID, type, line, color, fill);
}

std::int32_t RecordingMap::KvrAddOrgPnt(std::int32_t ID, double x, double y) {
    note("KvrAddOrgPnt", {Arg(ID), Arg(x), Arg(y)});
    return inner_.KvrAddOrgPnt(ID, x, y);
}

std::int32_t RecordingMap::KvrInsOrgPnt(std::int32_t ID, std::int32_t cnt, double x, double y) {
    note("KvrInsOrgPnt", {Arg(ID), Arg(cnt), Arg(x), Arg(y)});
    return inner_.KvrInsOrgPnt(ID, cnt, x, y);
}

std::int32_t RecordingMap::KvrEditOrgPnt(std::int32_t ID, std::int32_t index, double x, double y) {
    note("KvrEditOrgPnt", {Arg(ID), Arg(index), Arg(x), Arg(y)});
    return inner_.KvrEditOrgPnt(ID, index, x, y);
}

std::int32_t RecordingMap::KvrDelOrgPnt(std::int32_t ID, std::int32_t cnt) {
    note("KvrDelOrgPnt", {Arg(ID), Arg(cnt)});
    return inner_.KvrDelOrgPnt(ID, cnt);
}

std::int32_t RecordingMap::KvrDelOrgDataEx(std::int32_t ID) {
    note("KvrDelOrgDataEx", {Arg(ID)});
    return inner_.KvrDelOrgDataEx(ID);
}

// datID is the one input; type, line, color and fill are results, recorded at 1 to 4 with their
// values from before the call. The identifier is thus the argument worth checking here.
std::int32_t RecordingMap::KvrGetOrgDatEx(std::int32_t datID, std::int32_t& type, std::int32_t& line,                                          COLORREF& color, std::int32_t& fill) {
    note("KvrGetOrgDatEx", {Arg(datID), Arg(type), Arg(line), Arg(color), Arg(fill)});
    return inner_.KvrGetOrgDatEx(datID, type, line, color, fill);
}

std::int32_t RecordingMap::KvrGetOrgID(std::int32_t index) {
    note("KvrGetOrgID", {Arg(index)});
    return inner_.KvrGetOrgID(index);
}

void RecordingMap::KvrMoveOnOrgPnt(std::int32_t ID, std::int32_t index) {
    note("KvrMoveOnOrgPnt", {Arg(ID), Arg(index)});
    inner_.KvrMoveOnOrgPnt(ID, index);
}

void RecordingMap::KvrMoveOffOrgPnt(std::int32_t ID, std::int32_t index) {
    note("KvrMoveOffOrgPnt", {Arg(ID), Arg(index)});
    inner_.KvrMoveOffOrgPnt(ID, index);
}

void RecordingMap::KvrSetOrgTopDrawID(std::int32_t ID) {
    note("KvrSetOrgTopDrawID", {Arg(ID)});
    inner_.KvrSetOrgTopDrawID(ID);
}

// The text stands at 1, before x and y, while KvrSetDatString has it last, at 5. size is
// integer(4), the colour integer(5).
bool RecordingMap::KvrSetOrgDatString(std::int32_t ID, const std::string& text, double x, double y,                                        std::int32_t size, COLORREF color, std::int32_t fill) {
    note("KvrSetOrgDatString", {Arg(ID), Arg(text), Arg(x), Arg(y), Arg(size), Arg(color), Arg(fill)});
    return inner_.KvrSetOrgDatString(ID, text, x, y, size, color, fill);
}

// The results come first: idx1 and idx2 at 0 and 1 hold the caller's old values, and the inputs px
// and py are integer(2) and integer(3).
std::int32_t RecordingMap::KvrGetOrgNearLine(std::int32_t& idx1, std::int32_t& idx2, std::int32_t px,                                             std::int32_t py) {
    note("KvrGetOrgNearLine", {Arg(idx1), Arg(idx2), Arg(px), Arg(py)});
    return inner_.KvrGetOrgNearLine(idx1, idx2, px, py);
}

bool RecordingMap::get_KvrOrgDataActive(std::int32_t ID) const {
    note("get_KvrOrgDataActive", {Arg(ID)});
    return inner_.get_KvrOrgDataActive(ID);
}

// value is an int32 although the getter gives a bool, so the record keeps the number itself: 2
// stays 2 and is not reduced to true. ID comes first, as in the getter.
void RecordingMap::put_KvrOrgDataActive(std::int32_t ID, std::int32_t value) {
    note("put_KvrOrgDataActive", {Arg(ID), Arg(value)});
    inner_.put_KvrOrgDataActive(ID, value);
}

bool RecordingMap::ReadSymbolData(const std::string& symfile) {
    note("ReadSymbolData", {Arg(symfile)});
    return inner_.ReadSymbolData(symfile);
}

bool RecordingMap::KvrGetSymbolData(const std::string& symfile) {
    note("KvrGetSymbolData", {Arg(symfile)});
    return inner_.KvrGetSymbolData(symfile);
}

// Twelve arguments, of which 1 to 10 are plain int32 values that only their place tells apart:
// top, left, bottom, right at 1 to 4, then sx, sy, ex, ey at 5 to 8, the line type at 9 and the
// width at 10. The colour closes the list at 11.
void RecordingMap::KvrDrawLine(QPainter* userDC, std::int32_t top, std::int32_t left, std::int32_t bottom,                            std::int32_t right, std::int32_t sx, std::int32_t sy, std::int32_t ex,                                 std::int32_t ey, std::int32_t linetype, std::int32_t lineWidth,                                        COLORREF lineColor) {
    note("KvrDrawLine", {Arg(userDC), Arg(top), Arg(left), Arg(bottom), Arg(right), Arg(sx), Arg(sy), Arg(ex), Arg(ey), Arg(linetype), Arg(lineWidth), Arg(lineColor)});
    inner_.KvrDrawLine(userDC, top, left, bottom, right, sx, sy, ex, ey, linetype, lineWidth, lineColor);
}

std::int32_t RecordingMap::KvrReadLineTypeData(const std::string& filename) {
    note("KvrReadLineTypeData", {Arg(filename)});
    return inner_.KvrReadLineTypeData(filename);
}

// The only way out for the result is the span, since nothing is returned. The record shows its
// length and its contents on entry; what inner_ writes is seen in the caller's buffer alone.
void RecordingMap::KvrGetLineType(std::span<std::int32_t> linetype) {
    note("KvrGetLineType", {Arg(linetype)});
    inner_.KvrGetLineType(linetype);
}

}  // namespace dorn::test
