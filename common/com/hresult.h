/*
 * Wraps a 32-bit status in a struct whose sign tells failure from success, and defines the known
 * codes as compile-time constants. Nothing converts to or from a number or bool implicitly, so
 * callers test a result with SUCCEEDED() or FAILED(), or compare it with a named code.
 */
#pragma once
// Result codes of the object layer. A distinct type, so that a member that answers an
// HRESULT cannot be mistaken for one that answers a 32-bit number.

#include <cstdint>
#include <string>

namespace dorn::com {

struct HRESULT {
    int32_t value = 0;
    constexpr HRESULT() = default;
    constexpr explicit HRESULT(int32_t v) : value(v) {}
    // Takes the codes as they are usually written: 0x80020006u is too large for int32_t and wraps
    // to -2147352570, which makes it a failure.
    constexpr explicit HRESULT(uint32_t v) : value(static_cast<int32_t>(v)) {}
    friend constexpr bool operator==(HRESULT a, HRESULT b) { return a.value == b.value; }
};

// S_FALSE (1) also counts as success. A caller that needs a plain yes must compare with S_OK, as
// freeUnusedLibraries() does.
constexpr bool SUCCEEDED(HRESULT hr) { return hr.value >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr.value < 0; }

inline constexpr HRESULT S_OK{0};
inline constexpr HRESULT S_FALSE{1};
inline constexpr HRESULT E_NOTIMPL{0x80004001u};
inline constexpr HRESULT E_NOINTERFACE{0x80004002u};
inline constexpr HRESULT E_POINTER{0x80004003u};
inline constexpr HRESULT E_ABORT{0x80004004u};
inline constexpr HRESULT E_FAIL{0x80004005u};
inline constexpr HRESULT E_UNEXPECTED{0x8000FFFFu};
inline constexpr HRESULT E_ACCESSDENIED{0x80070005u};
inline constexpr HRESULT E_OUTOFMEMORY{0x8007000Eu};
inline constexpr HRESULT E_INVALIDARG{0x80070057u};
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE{0x80020001u};
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND{0x80020003u};
inline constexpr HRESULT DISP_E_PARAMNOTFOUND{0x80020004u};
inline constexpr HRESULT DISP_E_TYPEMISMATCH{0x80020005u};
inline constexpr HRESULT DISP_E_UNKNOWNNAME{0x80020006u};
inline constexpr HRESULT DISP_E_NONAMEDARGS{0x80020007u};
inline constexpr HRESULT DISP_E_BADVARTYPE{0x80020008u};
inline constexpr HRESULT DISP_E_EXCEPTION{0x80020009u};
inline constexpr HRESULT DISP_E_OVERFLOW{0x8002000Au};
inline constexpr HRESULT DISP_E_BADINDEX{0x8002000Bu};
inline constexpr HRESULT DISP_E_BADPARAMCOUNT{0x8002000Eu};
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL{0x8002000Fu};
inline constexpr HRESULT DISP_E_DIVBYZERO{0x80020012u};
inline constexpr HRESULT TYPE_E_TYPEMISMATCH{0x80028CA0u};
inline constexpr HRESULT CLASS_E_NOAGGREGATION{0x80040110u};
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE{0x80040111u};
inline constexpr HRESULT REGDB_E_CLASSNOTREG{0x80040154u};
inline constexpr HRESULT REGDB_E_WRITEREGDB{0x80040151u};
inline constexpr HRESULT CONNECT_E_NOCONNECTION{0x80040200u};
inline constexpr HRESULT CONNECT_E_ADVISELIMIT{0x80040201u};
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT{0x80040202u};
// Shares its value with CONNECT_E_ADVISELIMIT, so the two compare equal and only the call that
// answered tells them apart.
inline constexpr HRESULT SELFREG_E_CLASS{0x80040201u};
inline constexpr HRESULT CO_E_CLASSSTRING{0x800401F3u};
inline constexpr HRESULT CO_E_DLLNOTFOUND{0x800401F8u};
inline constexpr HRESULT CO_E_ERRORINDLL{0x800401F9u};
// The control framework's answers for a property that cannot be set or read.
inline constexpr HRESULT CTL_E_SETNOTSUPPORTED{0x800A017Fu};
inline constexpr HRESULT CTL_E_GETNOTSUPPORTED{0x800A018Au};

// "DISP_E_UNKNOWNNAME" for a known code, "" otherwise.
std::string hresultName(HRESULT hr);
// "0x80020006", always eight hex digits.
std::string hresultHex(HRESULT hr);

}  // namespace dorn::com
