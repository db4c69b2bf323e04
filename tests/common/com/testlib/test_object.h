#pragma once
// The classes of the test library, as a host sees them.

#include "common/com/unknown.h"

namespace dorn::com::testlib {

inline const Guid CLSID_TestObject = Guid::of("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0001}");
inline const Guid CLSID_TestDual = Guid::of("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0002}");
inline const Guid IID_ITestObject = Guid::of("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0011}");
inline const Guid DIID_TestEvents = Guid::of("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0012}");
inline constexpr const char* kTestProgId = "Dorn.TestObject";

// The typed in-process face of the test object: the same implementation as its dispatch map.
class ITestObject : public virtual IUnknown {
public:
    virtual int32_t Add(int32_t a, int32_t b) = 0;
    virtual std::string Concat(const std::string& a, const std::string& b) = 0;
};

// Events of the test object.
enum : DISPID { EVT_OnTick = 1, EVT_OnDone = 2, EVT_OnAsk = 3 };

}  // namespace dorn::com::testlib
