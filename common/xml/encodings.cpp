/*
 * Adds six spellings to libxml2's alias table for CP932; call_once keeps threads that parse first
 * from registering together.
 */
#include "common/xml/encodings.h"

#include <libxml/encoding.h>

#include <mutex>

namespace dorn::xml {

void useCp932ForShiftJis() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name : {"Shift_JIS", "Shift-JIS", "SJIS", "x-sjis", "MS_Kanji", "csShiftJIS"})
            xmlAddEncodingAlias("CP932", name);
    });
}

}  // namespace dorn::xml
