/*
 * Turns result codes into text for messages: a linear search through a fixed table gives the
 * symbolic name, and a formatter gives the hexadecimal digits. Neither keeps any state.
 */
#include "common/com/hresult.h"

#include <cstdio>

namespace dorn::com {

std::string hresultName(HRESULT hr) {
    struct Entry {
        HRESULT hr;
        const char* name;
    };
    // The first entry with an equal value wins, so a value can have just one name here.
    // SELFREG_E_CLASS has the same value as CONNECT_E_ADVISELIMIT and is therefore reported under
    // the latter's name. A new constant needs its own line to be named.
    static const Entry names[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_POINTER, "E_POINTER"},
        {E_ABORT, "E_ABORT"},
        {E_FAIL, "E_FAIL"},
        {E_UNEXPECTED, "E_UNEXPECTED"},
        {E_ACCESSDENIED, "E_ACCESSDENIED"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
        {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
        {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
        {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
        {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
        {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
        {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
        {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
        {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
        {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
        {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
        {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
        {DISP_E_DIVBYZERO, "DISP_E_DIVBYZERO"},
        {TYPE_E_TYPEMISMATCH, "TYPE_E_TYPEMISMATCH"},
        {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
        {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB"},
        {CONNECT_E_NOCONNECTION, "CONNECT_E_NOCONNECTION"},
        {CONNECT_E_ADVISELIMIT, "CONNECT_E_ADVISELIMIT"},
        {CONNECT_E_CANNOTCONNECT, "CONNECT_E_CANNOTCONNECT"},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
        {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
        {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
        {CTL_E_SETNOTSUPPORTED, "CTL_E_SETNOTSUPPORTED"},
        {CTL_E_GETNOTSUPPORTED, "CTL_E_GETNOTSUPPORTED"},
    };
    for (const auto& e : names)
        if (e.hr == hr) return e.name;
    return {};
}

std::string hresultHex(HRESULT hr) {
    char buf[16];
    // The value goes through uint32_t so that failures, which are stored as negative numbers,
    // print as their usual digits: E_FAIL is held as -2147467259 and gives 0x80004005. Ten
    // characters and the terminator fit in the buffer.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(hr.value)));
    return buf;
}

}  // namespace dorn::com
