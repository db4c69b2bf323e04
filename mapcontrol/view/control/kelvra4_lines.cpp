// Symbols, line types and line samples: members that hand over to the file readers and to
// the drawing.

#include "mapcontrol/view/control/kelvra4_ctrl.h"

#include "mapcontrol/files/line_type_file.h"
#include "mapcontrol/files/symbol_file.h"
#include "mapcontrol/view/control/arg_limits.h"

namespace dorn::mapcontrol {

// TRUE when the file was read, also when it held no symbol; FALSE when it could not be
// read (the table is then empty, as after any read that finds nothing).
bool CKelvra4Ctrl::ReadSymbolData(const std::string& symfile) {
    if (!pathFits(symfile)) return false;
    bool opened = false;
    files::ReadSymbolFile(store_, symfile, &opened);
    return opened;
}

bool CKelvra4Ctrl::KvrGetSymbolData(const std::string& symfile) { return ReadSymbolData(symfile); }

void CKelvra4Ctrl::KvrDrawLine(QPainter* userDC, std::int32_t top, std::int32_t left, std::int32_t bottom,
                               std::int32_t right, std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey,
                               std::int32_t linetype, std::int32_t lineWidth, COLORREF lineColor) {
    if (!userDC || !userDC->isActive()) return;
    drawer_.DrawLineToDC(*userDC, IntRect{left, top, right, bottom}, sx, sy, ex, ey, linetype, lineWidth, lineColor);
}

std::int32_t CKelvra4Ctrl::KvrReadLineTypeData(const std::string& filename) {
    if (!pathFits(filename)) return 0;
    return files::ReadLineTypeFile(store_, filename);
}

// An array too small for every number gets none of them.
void CKelvra4Ctrl::KvrGetLineType(std::span<std::int32_t> linetype) {
    if (linetype.size() < store_.lineTypes.size()) return;
    store_.GetLineTypeNumbers(linetype);
}

}  // namespace dorn::mapcontrol
