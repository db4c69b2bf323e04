// The overlay object members. None of them repaints: the host calls KvrReDraw.

#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn::mapcontrol {

namespace {
// Type, line code and fill mode travel as 16-bit values.
std::int32_t as16(std::int32_t v) { return static_cast<std::int16_t>(v); }
}  // namespace

// The 16-bit narrowing keeps the low bits and the sign: 65537 arrives in the store as 1, and 40000
// as -25536. The colour is not narrowed. It is only cast from the signed type to COLORREF.
std::int32_t CKelvra4Ctrl::KvrMakeOrgDatEx(std::int32_t type, std::int32_t line, std::int32_t color,
                                           std::int32_t fill) {
    return store_.AddOverlayObject(as16(type), as16(line), static_cast<COLORREF>(color), as16(fill));
}

bool CKelvra4Ctrl::KvrEditOrgDatEx(std::int32_t datID, std::int32_t type, std::int32_t line, COLORREF color,
                                   std::int32_t fill) {
    // Only a store result of exactly 1 becomes true, so neither 0 nor a negative code can pass for
    // success.
    return store_.EditOverlayObject(datID, as16(type), as16(line), color, as16(fill)) == 1;
}

std::int32_t CKelvra4Ctrl::KvrAddOrgPnt(std::int32_t ID, double x, double y) { return store_.AddOverlayPoint(ID, x, y); }

std::int32_t CKelvra4Ctrl::KvrInsOrgPnt(std::int32_t ID, std::int32_t cnt, double x, double y) {
    return store_.InsertOverlayPoint(ID, cnt, x, y);
}

std::int32_t CKelvra4Ctrl::KvrEditOrgPnt(std::int32_t ID, std::int32_t index, double x, double y) {
    return store_.EditOverlayPoint(ID, index, x, y);
}

std::int32_t CKelvra4Ctrl::KvrDelOrgPnt(std::int32_t ID, std::int32_t cnt) { return store_.DeleteOverlayPoint(ID, cnt); }

std::int32_t CKelvra4Ctrl::KvrDelOrgDataEx(std::int32_t ID) { return store_.DeleteOverlayObject(ID); }

// Returns the store's non-negative count, or -1. On -1 the four output arguments keep the caller's
// values, because they are written only after the check.
std::int32_t CKelvra4Ctrl::KvrGetOrgDatEx(std::int32_t datID, std::int32_t& type, std::int32_t& line,
                                          COLORREF& color, std::int32_t& fill) {
    OverlayInfo info;
    const int n = store_.GetOverlayObject(datID, info);
    if (n < 0) return -1;
    type = info.type;  // widened with sign
    line = info.line;
    color = info.color;
    fill = info.fillMode;
    return n;
}

std::int32_t CKelvra4Ctrl::KvrGetOrgID(std::int32_t index) { return store_.GetOverlayIdAt(index); }

void CKelvra4Ctrl::KvrMoveOnOrgPnt(std::int32_t ID, std::int32_t index) { store_.MoveOnOrgPnt(ID, index); }

// Both arguments are ignored. The store's call takes no object or index, so this cannot be used to
// release one chosen point.
void CKelvra4Ctrl::KvrMoveOffOrgPnt(std::int32_t, std::int32_t) { store_.MoveOffOrgPnt(); }

void CKelvra4Ctrl::KvrSetOrgTopDrawID(std::int32_t ID) { store_.SetOrgTopDrawID(ID); }

bool CKelvra4Ctrl::KvrSetOrgDatString(std::int32_t ID, const std::string& text, double x, double y,
                                      std::int32_t size, COLORREF color, std::int32_t fill) {
    // TRUE only when the text was stored: an unknown object or an empty text is no success.
    return store_.SetOverlayText(ID, text, x, y, size, color, fill) == 1;
}

std::int32_t CKelvra4Ctrl::KvrGetOrgNearLine(std::int32_t& idx1, std::int32_t& idx2, std::int32_t px,
                                             std::int32_t py) {
    int i1 = 0, i2 = 0;
    double nx = 0.0, ny = 0.0;
    // The pixel position goes in together with the current view origin, so the answer depends on
    // where the window stands now. The found coordinates nx and ny are dropped. i1 and i2 start at
    // 0 and are copied out whatever id is, so the caller must look at the returned id before using
    // them.
    const int id = store_.FindNearestOverlayPoint(1, i1, i2, nx, ny, px, py, view_.viewOriginX, view_.viewOriginY);
    idx1 = i1;
    idx2 = i2;
    return id;
}

bool CKelvra4Ctrl::get_KvrOrgDataActive(std::int32_t ID) const { return store_.GetOverlayActive(ID) != 0; }

// The one member here that also sets the modified flag. The calls that add, edit or delete objects
// and points leave the flag alone.
void CKelvra4Ctrl::put_KvrOrgDataActive(std::int32_t ID, std::int32_t value) {
    store_.SetOverlayActive(ID, value);
    setModifiedFlag();
}

int CKelvra4Ctrl::MoveOverlayBy(std::int32_t ID, double dx, double dy) { return store_.MoveOverlayObject(ID, dx, dy); }

}  // namespace dorn::mapcontrol
