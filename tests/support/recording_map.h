#pragma once
// A map control that records the calls made on it and hands each to a real control: a test
// puts it where a page object, the print layout or a window expects the map control, then
// reads which members were called, how often and with what (images loaded and closed,
// lines and maps drawn into which painter, over which area).
//
//   auto ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
//   test::RecordingMap map(*ctrl);
//   legend.Draw(map);
//   EXPECT_EQ(map.count("KvrDrawLine"), 2);
//   EXPECT_EQ(map.callsOf("KvrDrawLine")[0].integer(3), page.height());   // bottom

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::test {

// One argument as the caller passed it. Integers of every width, colours and enumerations
// are int64; a painter is its address; an array (in or out) is its elements at the call;
// an out argument is the value it held before the call.
using RecordedValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, const void*,
                                   std::vector<std::int64_t>, std::vector<double>, std::vector<std::string>>;

struct RecordedCall {
    std::string member;  // as IKelvra4 names it: "KvrDrawLine", "put_Zoom", "get_MapDraw"
    std::vector<RecordedValue> args;

    // Argument i read as one kind; a wrong kind or index throws std::bad_variant_access or
    // std::out_of_range, so a test that misreads a call fails loudly. integer() also reads a
    // bool, number() an integer.
    std::int64_t integer(std::size_t i) const;
    double number(std::size_t i) const;
    const std::string& text(std::size_t i) const;
    const void* pointer(std::size_t i) const;
};

class RecordingMap final : public mapcontrol::IKelvra4 {
public:
    // Every call goes on to inner, which outlives this wrapper.
    explicit RecordingMap(mapcontrol::IKelvra4& inner) : inner_(inner) {}
    RecordingMap(const RecordingMap&) = delete;
    RecordingMap& operator=(const RecordingMap&) = delete;
    ~RecordingMap() override = default;

    // The calls so far, first first.
    const std::vector<RecordedCall>& calls() const { return calls_; }
    // The calls of one member, first first, and how many there were.
    std::vector<RecordedCall> callsOf(std::string_view member) const;
    int count(std::string_view member) const;
    // The member names in call order (to read a sequence at a glance).
    std::vector<std::string> members() const;
    void clear() { calls_.clear(); }

    // The wrapper is the test's own object: the reference count never deletes it. It
    // answers only for the map control's typed interface and IUnknown, so nothing reached
    // through it escapes the record.
    com::HRESULT QueryInterface(const com::Guid& iid, void** out) override;
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override { return refs_ > 1 ? --refs_ : 1; }

    using COLORREF = mapcontrol::COLORREF;
#define RECORDING_MAP_DECLARE_(R, N, P) R N P override;
    KELVRA4_MEMBERS(RECORDING_MAP_DECLARE_)
#undef RECORDING_MAP_DECLARE_
    // Not recorded: a host asks for the window to lay it out, not to use the control.
    QWidget* widget() override { return inner_.widget(); }

private:
    void note(const char* member, std::vector<RecordedValue> args) const {
        calls_.push_back({member, std::move(args)});
    }

    mapcontrol::IKelvra4& inner_;
    mutable std::vector<RecordedCall> calls_;
    std::uint32_t refs_ = 1;
};

}  // namespace dorn::test
