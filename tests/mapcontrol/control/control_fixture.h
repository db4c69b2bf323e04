#pragma once
// A control with a known pixel metric and window size: 1,000 pixels a metre, so at
// Zoom 1000 one pixel is one map unit.

#include <gtest/gtest.h>

#include <vector>

#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn::mapcontrol::testing {

inline com::ComPtr<CKelvra4Ctrl> makeControl(int width = 200, int height = 100) {
    auto c = com::makeObject<CKelvra4Ctrl>();
    c->setPixelMetric(1000);
    c->resize(width, height);
    return c;
}

// Calls a member by dispatch id with the given arguments.
inline com::HRESULT call(com::IDispatch* d, com::DISPID id, std::vector<com::Variant> args,
                         com::Variant* result = nullptr, std::uint16_t flags = com::DISPATCH_METHOD) {
    com::Variant r;
    return d->Invoke(id, flags, args, result ? result : &r, nullptr);
}

inline com::HRESULT put(com::IDispatch* d, com::DISPID id, com::Variant v) {
    return call(d, id, {std::move(v)}, nullptr, com::DISPATCH_PROPERTYPUT);
}

inline com::Variant get(com::IDispatch* d, com::DISPID id) {
    com::Variant r;
    std::vector<com::Variant> none;
    d->Invoke(id, com::DISPATCH_PROPERTYGET, none, &r, nullptr);
    return r;
}

// Records the events of one control.
struct EventLog {
    struct Event {
        com::DISPID id;
        std::vector<com::Variant> args;
    };
    std::vector<Event> events;
    com::ComPtr<com::EventSink> sink;
    com::EventConnection connection;

    explicit EventLog(com::IUnknown* source, std::function<void()> during = {}) {
        sink = com::makeObject<com::EventSink>([this, during](com::DISPID id, std::span<com::Variant> args) {
            events.push_back({id, std::vector<com::Variant>(args.begin(), args.end())});
            if (during) during();
        });
        EXPECT_EQ(com::connectEvents(source, DIID__DKelvra4Events, sink.get(), connection), com::S_OK);
    }
};

}  // namespace dorn::mapcontrol::testing
