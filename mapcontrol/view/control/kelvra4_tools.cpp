// Drawing into a caller's painter, the frame change, the older text files and polygon
// buffering: members that hand over to the drawing, the store and the file readers.

#include "mapcontrol/view/control/kelvra4_ctrl.h"

#include <QApplication>
#include <QCursor>

#include "common/ui/messagebox.h"
#include "mapcontrol/files/vnr_file.h"
#include "mapcontrol/view/control/arg_limits.h"

namespace dorn::mapcontrol {

namespace {

// The wait cursor for the life of a long member.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each push here needs exactly one pop in the
    // destructor. A copied object would pop twice and take away a cursor set by someone else,
    // which is why copying is deleted.
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Gives the reader a callback for its messages, so the file code reports through text and caption
// and the message box stays on the control's side.
void CKelvra4Ctrl::installVnrReader() {
    files::InstallVnrReader(store_, [](const std::string& text, const std::string& caption) {
        ui::MsgBox(text, ui::OkOnly | ui::Exclamation, caption);
    });
}

// The four integers arrive named top, left, bottom, right but are taken in their order as
// left, top, right, bottom; the centre is the view origin, the top-left corner of the window.
void CKelvra4Ctrl::KvrUserDcDraw(QPainter* dc, std::int32_t top, std::int32_t left, std::int32_t bottom,
                                 std::int32_t right, std::int32_t type) {
    if (!dc) return;
    const IntRect r{top, left, bottom, right};
    // The view origin is passed as it stands, already in the internal frame. The zoom is the
    // store's current one, so the picture has the scale of the window.
    drawToUserDC(*dc, r, view_.viewOriginX, view_.viewOriginY, store_.view().Zoom, type);
}

void CKelvra4Ctrl::KvrUserDcDrawEx(QPainter* dc, std::int32_t top, std::int32_t left, std::int32_t bottom,
                                   std::int32_t right, double x, double y, std::int32_t zoom, std::int32_t type) {
    if (!dc) return;
    const IntRect r{left, top, right, bottom};
    // Here x and y come from the caller with y pointing up, while the internal frame has y
    // pointing down, so y changes sign: 3500 is passed on as -3500. The rectangle is taken by its
    // argument names, unlike in KvrUserDcDraw.
    drawToUserDC(*dc, r, x, -y, zoom, type);
}

void CKelvra4Ctrl::KvrChgGeoFrame(std::int32_t framemode, std::int32_t coorltype) {
    const QSize c = clientSize();
    double cx = 0.0, cy = 0.0;
    // cx and cy receive the position to jump to. The map moves only when the frame change reports
    // true. Otherwise the zeros they started with are never used as a target.
    if (frameChange_.ChgGeoFrame(framemode, coorltype, view_, c.width(), c.height(), cx, cy)) mapJumpToXY(cx, cy);
}

bool CKelvra4Ctrl::VNRDatFileRead(const std::string& filename) {
    // The length check comes before the reader is called, so a path that does not fit leaves the
    // store as it was.
    if (!pathFits(filename)) return false;
    return files::VNRDatFileRead(store_, filename);
}

bool CKelvra4Ctrl::VNRDatFileReadEx(const std::string& filename, const std::string& arcCode) {
    if (!pathFits(filename)) return false;
    return files::VNRDatFileReadEx(store_, filename, arcCode);
}

bool CKelvra4Ctrl::VNRDatDirRead(const std::string& path, std::int16_t type) {
    if (!pathFits(path)) return false;
    return files::VNRDatDirRead(store_, path, type);
}

std::int32_t CKelvra4Ctrl::KvrPolygonBuffering(std::int32_t mode, const std::string& codeA, std::int32_t grpNoA,
                                               const std::string& codeB, std::int32_t grpNoB,
                                               const std::string& codeC, std::int32_t grpNoC,
                                               std::vector<std::int32_t>& datIDA, std::vector<std::int32_t>& datIDB,
                                               std::vector<std::int32_t>& datIDC) {
    // Declared first, so the wait cursor lasts until the function is left, also by an exception.
    WaitCursor wait;
    // The lists are emptied before the work, so ids from an earlier call cannot mix with the new
    // ones, whatever the store returns.
    datIDA.clear(), datIDB.clear(), datIDC.clear();
    return store_.BufferPolygons(mode, codeA, grpNoA, codeB, grpNoB, codeC, grpNoC, datIDA, datIDB, datIDC);
}

std::int32_t CKelvra4Ctrl::KvrPolygonBufferingEx(std::int32_t mode, const std::string& codeA, std::int32_t grpNoA,
                                                 const std::string& codeB, std::int32_t grpNoB,
                                                 const std::string& codeC, std::int32_t grpNoC,
                                                 std::vector<std::int32_t>& datIDA, std::vector<std::int32_t>& datIDB,
                                                 std::vector<std::int32_t>& datIDC, std::vector<std::int32_t>& crossed) {
    WaitCursor wait;
    datIDA.clear(), datIDB.clear(), datIDC.clear(), crossed.clear();
    // The same store call as in KvrPolygonBuffering, with one more output: the address of crossed
    // asks for the fourth list, which the shorter member leaves out.
    return store_.BufferPolygons(mode, codeA, grpNoA, codeB, grpNoB, codeC, grpNoC, datIDA, datIDB, datIDC, &crossed);
}

std::int32_t CKelvra4Ctrl::KvrActPolygonBuffering(std::int32_t mode, const std::string& code, std::int32_t grpNo,
                                                  std::vector<std::int32_t>& datIDC) {
    WaitCursor wait;
    // Only one code and group are given here, for the result. The input is taken from the store's
    // active polygons, and the single list is cleared for the same reason as above.
    datIDC.clear();
    return store_.BufferActivePolygons(mode, code, grpNo, datIDC);
}

}  // namespace dorn::mapcontrol
