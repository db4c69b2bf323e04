#pragma once
// Encoding names as documents from Japanese Windows mean them.

namespace dorn::xml {

// Makes the parser read documents declared Shift_JIS (and its other names) as code page
// 932, the Windows form that real files are written in: the NEC and IBM characters
// (①, ㈱, Ⅲ, 髙) then read as themselves instead of stopping the parse. Once per process.
void useCp932ForShiftJis();

}  // namespace dorn::xml
