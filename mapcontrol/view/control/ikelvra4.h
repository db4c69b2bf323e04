/*
 * Gives a host in the same process an abstract interface to the map control. One macro lists the
 * members as result, name and parameters, and the class at the end expands that list into pure
 * virtual functions. Figures are addressed by id or by their place in a group. Reading points
 * takes two calls: the first gives the point count, the second fills arrays that the caller has
 * sized to it, as ReadFigure does. FeatureCursor builds on the same calls to walk a layer, taking
 * the figure count of each group and then the id at each place.
 */
#pragma once
// IKelvra4: the map control's members as typed C++ calls, for in-process hosts. The
// dispatch map of _DKelvra4 reaches the same member functions, so both behave alike.
//
// Text is UTF-8; its limits are counted in code page 932 bytes. Colours are 0x00BBGGRR.
// Arrays are spans: an out-array that is too small for the result makes the member fail
// and write nothing. A layer code longer than 50 bytes, or a file path longer than 2,047,
// makes a member fail: neither is ever cut.
//
//   auto ctrl = queryInterface<IKelvra4>(dispatch.get(), IID_IKelvra4);
//   ctrl->KvrInit();
//   ctrl->KvrAddLayer("road", 1, LTypeLine, 0);
//   layout->addWidget(ctrl->widget());   // keep a reference while the widget is shown

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/com/unknown.h"
#include "mapcontrol/store/store_types.h"

// Declared at global scope because the member list names QPainter unqualified from inside
// dorn::mapcontrol; a declaration within that namespace would make it a different class from Qt's.
// The list uses only pointers to it, so an incomplete type is enough here, and a file that creates
// a painter for KvrUserDcDraw, KvrUserDcDrawEx or KvrDrawLine includes the Qt header itself.
class QPainter;
// Needed for the pointer that widget() returns. A file that calls the window's methods, or passes
// it where a QObject pointer is expected, has to include the full Qt header, because the compiler
// cannot convert a pointer to an incomplete class to its base.
class QWidget;

namespace dorn::mapcontrol {

// The members, once: (result, name, parameters).
#define KELVRA4_MEMBERS(M)                                                                          \
    /* initialisation and redraw */                                                                 \
    M(bool, KvrInit, ())                                                                            \
    M(void, KvrTerm, ())                                                                            \
    M(void, KvrReDraw, ())                                                                          \
    M(void, Refresh, ())                                                                            \
    /* properties */                                                                                \
    M(bool, get_ExecRun, () const) M(void, put_ExecRun, (bool v))                                   \
    M(bool, get_DebugMode, () const) M(void, put_DebugMode, (bool v))                               \
    M(std::int16_t, get_RunMode, () const) M(void, put_RunMode, (std::int16_t v))                   \
    M(std::int16_t, get_ScrollMode, () const) M(void, put_ScrollMode, (std::int16_t v))             \
    M(double, get_ScaleX, () const) M(void, put_ScaleX, (double v))                                 \
    M(double, get_ScaleY, () const) M(void, put_ScaleY, (double v))                                 \
    M(double, get_Rotate, () const) M(void, put_Rotate, (double v))                                 \
    M(std::int32_t, get_Zoom, () const) M(void, put_Zoom, (std::int32_t v))                         \
    M(bool, get_MapDraw, () const) M(void, put_MapDraw, (bool v))                                   \
    M(std::int16_t, get_ScaleBarMode, () const) M(void, put_ScaleBarMode, (std::int16_t v))         \
    M(std::int32_t, get_GetDC, ())                                                                  \
    M(COLORREF, get_ActiveColor, () const) M(void, put_ActiveColor, (COLORREF v))                   \
    M(double, get_AreaTop, () const) M(void, put_AreaTop, (double v))                               \
    M(double, get_AreaBottom, () const) M(void, put_AreaBottom, (double v))                         \
    M(double, get_AreaLeft, () const) M(void, put_AreaLeft, (double v))                             \
    M(double, get_AreaRight, () const) M(void, put_AreaRight, (double v))                           \
    M(std::int32_t, get_ActivePointType, () const) M(void, put_ActivePointType, (std::int32_t v))   \
    M(bool, get_OrgStrVisible, () const) M(void, put_OrgStrVisible, (bool v))                       \
    M(bool, get_LineTagMode, () const) M(void, put_LineTagMode, (bool v))                           \
    M(bool, get_DigStrVisible, () const) M(void, put_DigStrVisible, (bool v))                       \
    M(bool, get_CutSameString, () const) M(void, put_CutSameString, (bool v))                       \
    /* layers and sub-layers */                                                                     \
    M(bool, KvrMakeLayer, (const std::string& code, std::int32_t type))                             \
    /* typed only: the layers in the table, and dropping those from a count on (with their \
       groups), so that a host can put the table back as it was before a failed import */   \
    M(std::int32_t, KvrGetLayCount, () const)                                                       \
    /* typed only: whether the map holds the layer, asked without changing it */            \
    M(bool, KvrHasLayer, (const std::string& code) const)                                          \
    M(std::int32_t, KvrDelLayFrom, (std::int32_t first))                                            \
    M(void, KvrSetLayDspMode, (const std::string& code, bool disp))                                 \
    M(bool, KvrSetLayColor, (const std::string& code, COLORREF color))                              \
    M(bool, KvrSetLayColor2, (const std::string& code, COLORREF color))                             \
    M(bool, KvrSetLayLineType, (const std::string& code, std::int32_t type))                        \
    M(bool, KvrSetLayLineSize, (const std::string& code, std::int32_t size))                        \
    M(bool, KvrSetLayPgnLine, (const std::string& code, std::int32_t outline, std::int32_t linetype)) \
    M(bool, KvrSetLayPgnMode, (const std::string& code, std::int32_t mode))                         \
    M(bool, KvrSetLayFillMode, (const std::string& code, std::int16_t mode))                        \
    M(bool, KvrSetLayOutLineMode, (const std::string& code, std::int32_t mode))                     \
    M(bool, KvrSetLayActMode, (const std::string& code, bool active))                               \
    M(bool, KvrSetLayEditFlg, (const std::string& code, bool editflag))                             \
    M(std::int32_t, KvrSetLayIndex, (const std::string& code, std::int32_t index))                  \
    M(void, KvrSortLayer, ())                                                                       \
    M(bool, KvrSetLayerName, (const std::string& code, const std::string& layerName))               \
    M(bool, KvrSetSubLayer, (const std::string& code, const std::string& layerName, std::int32_t subLayNo, \
                             bool disp, std::int32_t linetype, std::int32_t linesize, COLORREF color,  \
                             std::int32_t outline))                                                 \
    M(bool, KvrSetSubLayerEx, (const std::string& code, const std::string& layerName,               \
                               std::int32_t subLayNo, bool disp, std::int32_t linetype,             \
                               std::int32_t linesize, std::int32_t pgntype, std::int32_t pnttype,   \
                               COLORREF color, std::int32_t outline, std::int32_t pgnMode))         \
    M(bool, KvrSetSubLayColor, (const std::string& code, std::int32_t subNo, COLORREF color))       \
    M(bool, KvrSetSubLayColor2, (const std::string& code, std::int32_t subNo, COLORREF color))      \
    M(bool, KvrSetLayImage, (const std::string& code, const std::string& imgfname,                  \
                             const std::string& imgactfname, std::int32_t bmWidth, std::int32_t bmHeight, \
                             double imgMinScl, double imgMaxScl))                                   \
    M(bool, KvrDspLayImage, (const std::string& code, bool mode))                                   \
    M(bool, KvrSetLayImagePos, (const std::string& code, std::int32_t pos))                         \
    M(bool, KvrSetSubLayImage, (const std::string& code, std::int32_t subNo, const std::string& imgfname, \
                                const std::string& imgactfname, std::int32_t bmWidth,               \
                                std::int32_t bmHeight, double imgMinScl, double imgMaxScl))         \
    M(bool, KvrDspSubLayImage, (const std::string& code, std::int32_t subNo, bool mode))            \
    M(bool, KvrSetSubLayImagePos, (const std::string& code, std::int32_t subNo, std::int32_t pos))  \
    /* groups, data and points */                                                                   \
    M(bool, DigMemAlloc, (const std::string& code, std::int32_t meshNo, std::int32_t type,          \
                          const std::string& path, std::int32_t index))                             \
    M(bool, DigMemAlloc2, (const std::string& code, std::int32_t grpNo, std::int32_t type,          \
                           const std::string& path, std::int32_t index, double gx, double gy))      \
    M(bool, KvrAddLayer, (const std::string& code, std::int32_t grpNo, std::int32_t type,           \
                          std::int32_t index))                                                      \
    M(bool, KvrDelLayGrpDat, (const std::string& code, std::int32_t grpNo))                         \
    M(std::int32_t, KvrDelLayDat, (const std::string& code))                                        \
    M(std::int32_t, KvrDelGrpDat, (std::int32_t grpNo))                                             \
    M(std::int32_t, KvrGetLayDatCnt, (const std::string& code, std::int32_t grpNo))                 \
    M(std::int32_t, KvrGetDatInfo, (const std::string& code, std::int32_t grpNo, std::int32_t idx)) \
    M(std::string, GetLayPath, (const std::string& code, std::int32_t grpNo))                       \
    M(bool, GetMeshXY, (std::int32_t meshNo, double& x, double& y))                                 \
    M(bool, KvrAddDat, (const std::string& code, std::int32_t grpNo, std::int32_t datID,            \
                        std::int32_t lineTag))                                                      \
    M(bool, KvrAddDatEx, (const std::string& code, std::int32_t grpNo, std::int32_t datID,          \
                          std::int32_t lineTag, std::span<const double> x, std::span<const double> y, \
                          std::span<const double> z))                                               \
    /* typed only: room for count more figures in the group, so that an import that knows   \
       how many it adds grows the group's block once */                                     \
    M(bool, KvrReserveDat, (const std::string& code, std::int32_t grpNo, std::int32_t count))       \
    M(bool, KvrDelDat, (const std::string& code, std::int32_t grpNo, std::int32_t datID))           \
    /* typed only: deletes the figures of the ids in one pass, as KvrDelDat one by one would */  \
    M(std::int32_t, KvrDelDatEx, (const std::string& code, std::int32_t grpNo,                      \
                                  std::span<const std::int32_t> datID))                             \
    M(bool, KvrAddDatPnt, (const std::string& code, std::int32_t grpNo, std::int32_t datID, double x, \
                           double y, double z))                                                     \
    M(bool, KvrEditDatPnt, (const std::string& code, std::int32_t grpNo, std::int32_t datID,        \
                            std::int32_t pntIdx, double x, double y, double z))                     \
    M(bool, KvrInsertDatPnt, (const std::string& code, std::int32_t grpNo, std::int32_t datID,      \
                              std::int32_t pntIdx, double x, double y, double z))                   \
    M(bool, KvrDelDatPnt, (const std::string& code, std::int32_t grpNo, std::int32_t datID,         \
                           std::int32_t pntIdx))                                                    \
    /* typed only: drops the points flagged non-zero, one flag per point, in one pass */       \
    M(bool, KvrDelDatPntEx, (const std::string& code, std::int32_t grpNo, std::int32_t datID,       \
                             std::span<const std::uint8_t> dropFlag))                               \
    M(bool, KvrGetDatPnt, (const std::string& code, std::int32_t grpNo, std::int32_t datID,         \
                           std::span<double> px, std::span<double> py))                             \
    M(bool, KvrGetDatPntEx, (const std::string& code, std::int32_t grpNo, std::int32_t datID,       \
                             std::span<double> px, std::span<double> py, std::span<double> pz))     \
    M(bool, KvrGetDatInfoEx, (const std::string& code, std::int32_t grpNo, std::int32_t datID,      \
                              std::int32_t& type, std::int32_t& lineTag, std::int32_t& cnt,         \
                              std::int32_t& active))                                                \
    /* typed only: a figure by its place in its group (0 first, as KvrGetDatInfo counts),   \
       for hosts that reach each of the figures one id names; a place holds until data   \
       before it is deleted. KvrGetDatPlaces: the places of every figure of the id. */    \
    M(std::int32_t, KvrGetDatPlaces, (const std::string& code, std::int32_t grpNo, std::int32_t datID,  \
                                      std::vector<std::int32_t>& places))                           \
    M(bool, KvrGetDatInfoAt, (const std::string& code, std::int32_t grpNo, std::int32_t place,      \
                              std::int32_t& type, std::int32_t& lineTag, std::int32_t& cnt,         \
                              std::int32_t& active))                                                \
    /* pz may be empty: no z is then read */                                                   \
    M(bool, KvrGetDatPntAt, (const std::string& code, std::int32_t grpNo, std::int32_t place,       \
                             std::span<double> px, std::span<double> py, std::span<double> pz))     \
    M(bool, KvrEditDatPntAt, (const std::string& code, std::int32_t grpNo, std::int32_t place,      \
                              std::int32_t pntIdx, double x, double y, double z))                   \
    M(bool, KvrDelDatAt, (const std::string& code, std::int32_t grpNo, std::int32_t place))         \
    M(bool, KvrSetDatSubLayerAt, (const std::string& code, std::int32_t grpNo, std::int32_t place,  \
                                  std::int32_t subLayNo))                                           \
    /* KvrDelDatPntExAt and KvrSetMeshColorAt: KvrDelDatPntEx and KvrSetMeshColor of the      \
       figure at the place; KvrDelDatAtEx: the figures at the places (as they stand before     \
       the call) in one pass, giving how many went */                                          \
    M(bool, KvrDelDatPntExAt, (const std::string& code, std::int32_t grpNo, std::int32_t place,     \
                               std::span<const std::uint8_t> dropFlag))                             \
    /* typed only: the figure at the place takes exactly these points, as KvrGetDatPntAt   \
       gives them (x, y and z of one size, at least one) */                                   \
    M(bool, KvrSetDatPntAt, (const std::string& code, std::int32_t grpNo, std::int32_t place,       \
                             std::span<const double> x, std::span<const double> y,                 \
                             std::span<const double> z))                                           \
    M(bool, KvrSetMeshColorAt, (const std::string& code, std::int32_t grpNo, std::int32_t place,    \
                                std::span<const COLORREF> meshColor))                               \
    M(std::int32_t, KvrDelDatAtEx, (const std::string& code, std::int32_t grpNo,                    \
                                    std::span<const std::int32_t> places))                          \
    M(std::int32_t, SetDigDatInfoEx, (const std::string& code, std::int32_t meshNo, std::int16_t datID, \
                                      std::int32_t tag, bool active))                               \
    M(bool, KvrSetDatSubLayer, (const std::string& code, std::int32_t grpNo, std::int32_t datID,    \
                                std::int32_t subLayNo))                                             \
    M(bool, KvrSetDatSubLayerEx, (const std::string& code, std::int32_t grpNo,                      \
                                  std::span<const std::int32_t> datID,                              \
                                  std::span<const std::int32_t> subLayNo))                          \
    M(std::int32_t, KvrGetFreeDatID, (const std::string& code, std::int32_t grpNo, std::int32_t sType)) \
    M(std::int32_t, KvrCopyData, (const std::string& srccode, std::int32_t srcgrpNo, std::int32_t srcdatID, \
                                  const std::string& dstcode, std::int32_t dstgrpNo))               \
    M(bool, KvrAddMeshDat, (const std::string& code, std::int32_t grpNo, std::int32_t datID,        \
                            std::int32_t hcnt, std::int32_t vcnt, std::span<const double> x,        \
                            std::span<const double> y, std::span<const double> z))                  \
    M(bool, KvrSetMeshUseFlag, (const std::string& code, std::int32_t grpNo, std::int32_t datID,    \
                                std::span<const std::uint8_t> useFlag))                             \
    M(bool, KvrSetMeshColor, (const std::string& code, std::int32_t grpNo, std::int32_t datID,      \
                              std::span<const COLORREF> meshColor))                                 \
    /* labels: a style's pos -1 or NaN angle keeps each label's own */                              \
    M(bool, KvrSetDatString, (const std::string& code, std::int32_t grpNo, std::int32_t datID, double x, \
                              double y, const std::string& str))                                    \
    M(bool, KvrSetStrStyle, (const std::string& code, std::int32_t grpNo, std::int32_t datID,       \
                             const std::string& fntname, std::int32_t size, std::int32_t style,     \
                             std::int32_t pos, double angle, bool fill, bool uline, bool strike,    \
                             COLORREF fcolor, COLORREF bcolor))                                     \
    M(bool, KvrSetFontStyleAll, (const std::string& code, std::int32_t grpNo, const std::string& fntname, \
                                 std::int32_t size, std::int32_t style, std::int32_t pos, double angle, \
                                 bool fill, bool uline, bool strike, COLORREF fcolor, COLORREF bcolor)) \
    M(bool, KvrSetFontName, (const std::string& code, std::int32_t grpNo, const std::string& fntname)) \
    M(bool, KvrSetFontSize, (const std::string& code, std::int32_t grpNo, std::int32_t size))       \
    M(bool, KvrSetFontStyle, (const std::string& code, std::int32_t grpNo, std::int32_t style,      \
                              std::int32_t pos, double angle, bool fill, bool uline, bool strike))  \
    M(bool, KvrSetFontColor, (const std::string& code, std::int32_t grpNo, COLORREF fcolor,         \
                              COLORREF bcolor))                                                     \
    /* selection */                                                                                 \
    M(void, KvrResetActiveAll, ())                                                                  \
    M(std::int32_t, KvrGetActDatCnt, ())                                                            \
    M(bool, KvrGetActDat, (std::span<std::string> code, std::span<std::int32_t> grpNo,              \
                           std::span<std::int32_t> datID))                                          \
    M(bool, KvrSetActDat, (const std::string& code, std::int32_t grpNo, std::int32_t datID))        \
    /* typed only: the active figures with their places, and a figure's flag by its place */  \
    M(bool, KvrGetActDatAt, (std::span<std::string> code, std::span<std::int32_t> grpNo,            \
                             std::span<std::int32_t> datID, std::span<std::int32_t> place))         \
    M(bool, KvrSetActDatAt, (const std::string& code, std::int32_t grpNo, std::int32_t place, bool active)) \
    M(std::int32_t, KvrTestArea, (std::span<const double> x, std::span<const double> y, std::int32_t pcnt, \
                                  std::int32_t oprmode))                                            \
    M(std::int32_t, KvrTestLine, (std::span<const double> x, std::span<const double> y, std::int32_t pcnt, \
                                  std::int32_t opmode))                                             \
    M(std::int32_t, KvrTestPoint, (double x, double y, std::int32_t opmode))                        \
    /* view */                                                                                      \
    M(void, KvrMapJumpToXY, (double x, double y))                                                   \
    M(void, KvrDspFit, ())                                                                          \
    M(void, KvrDspFit2, (std::int16_t rate))                                                        \
    M(void, KvrMapJumpToData, (const std::string& code, std::int32_t grpNo, std::int32_t datNo, bool active)) \
    M(bool, KvrScrl, (double x, double y))                                                          \
    M(double, KvrGetScreenPosX, (std::int32_t x))                                                   \
    M(double, KvrGetScreenPosY, (std::int32_t y))                                                   \
    M(double, KvrGetScreenPosXEx, (std::int32_t screenX, double geoX))                              \
    M(double, KvrGetScreenPosYEx, (std::int32_t screenY, double geoY))                              \
    M(void, KvrWheelZoomMode, (std::int32_t mode, double rate))                                     \
    M(void, KvrRectZoom, (std::int32_t mode))                                                       \
    M(void, KvrSetDatSelMode, (bool value))                                                         \
    M(bool, KvrGetDatSelMode, ())                                                                   \
    /* drawing into a caller's painter, frame change, older files, polygon buffering */             \
    M(void, KvrUserDcDraw, (QPainter* dc, std::int32_t top, std::int32_t left, std::int32_t bottom,   \
                            std::int32_t right, std::int32_t type))                                 \
    M(void, KvrUserDcDrawEx, (QPainter* dc, std::int32_t top, std::int32_t left, std::int32_t bottom, \
                              std::int32_t right, double x, double y, std::int32_t zoom,            \
                              std::int32_t type))                                                   \
    M(void, KvrChgGeoFrame, (std::int32_t framemode, std::int32_t coorltype))                       \
    M(bool, VNRDatFileRead, (const std::string& filename))                                          \
    M(bool, VNRDatFileReadEx, (const std::string& filename, const std::string& arcCode))            \
    M(bool, VNRDatDirRead, (const std::string& path, std::int16_t type))                            \
    M(std::int32_t, KvrPolygonBuffering, (std::int32_t mode, const std::string& codeA, std::int32_t grpNoA, \
                                          const std::string& codeB, std::int32_t grpNoB,            \
                                          const std::string& codeC, std::int32_t grpNoC,            \
                                          std::vector<std::int32_t>& datIDA,                        \
                                          std::vector<std::int32_t>& datIDB,                        \
                                          std::vector<std::int32_t>& datIDC))                       \
    /* typed only: KvrPolygonBuffering, and for each pair whether its figures cross        */   \
    /* themselves and were read by their even-odd cover: 1 A's, 2 B's, 3 both, 0 neither   */   \
    M(std::int32_t, KvrPolygonBufferingEx, (std::int32_t mode, const std::string& codeA, std::int32_t grpNoA, \
                                            const std::string& codeB, std::int32_t grpNoB,          \
                                            const std::string& codeC, std::int32_t grpNoC,          \
                                            std::vector<std::int32_t>& datIDA,                      \
                                            std::vector<std::int32_t>& datIDB,                      \
                                            std::vector<std::int32_t>& datIDC,                      \
                                            std::vector<std::int32_t>& crossed))                    \
    M(std::int32_t, KvrActPolygonBuffering, (std::int32_t mode, const std::string& code, std::int32_t grpNo, \
                                             std::vector<std::int32_t>& datIDC))                    \
    /* rasters */                                                                                   \
    M(bool, KvrInitRast, (std::int32_t count))                                                      \
    M(bool, KvrTermRast, ())                                                                        \
    M(bool, KvrLoadRast, (std::int32_t index, const std::string& filename))                         \
    M(bool, KvrCloseRast, (std::int32_t index))                                                     \
    M(void, KvrRastSetDispMode, (std::int32_t index, bool dispSw))                                  \
    M(bool, KvrSetRastCP1, (std::int32_t index, std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY)) \
    M(bool, KvrSetRastCP2, (std::int32_t index, std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY)) \
    M(bool, KvrCalcCorrect2Rast, (std::int32_t index))                                              \
    M(void, KvrGetRastImgSize, (std::int32_t index, std::int32_t& imgWidth, std::int32_t& imgHeight)) \
    M(void, KvrDspRastMode, (bool mode))                                                            \
    /* editing */                                                                                   \
    M(std::int32_t, KvrDatEditor, (const std::string& code, std::int32_t grpNo, std::int32_t datID,  \
                                   std::int32_t editType))                                          \
    M(void, KvrCancelOrgEdit, ())                                                                   \
    /* files */                                                                                     \
    M(bool, KvrGetGFileB, (const std::string& filename))                                            \
    M(bool, KvrGetGFileBEx, (const std::string& filename, double x1, double y1, double x2, double y2, \
                             std::span<const std::string> codes))                                   \
    M(bool, KvrPutGFileB, (const std::string& filename, const std::string& version))              \
    /* overlay objects */                                                                           \
    M(std::int32_t, KvrMakeOrgDatEx, (std::int32_t type, std::int32_t line, std::int32_t color,     \
                                      std::int32_t fill))                                           \
    M(bool, KvrEditOrgDatEx, (std::int32_t datID, std::int32_t type, std::int32_t line,             \
                              COLORREF color, std::int32_t fill))                                   \
    M(std::int32_t, KvrAddOrgPnt, (std::int32_t ID, double x, double y))                            \
    M(std::int32_t, KvrInsOrgPnt, (std::int32_t ID, std::int32_t cnt, double x, double y))          \
    M(std::int32_t, KvrEditOrgPnt, (std::int32_t ID, std::int32_t index, double x, double y))       \
    M(std::int32_t, KvrDelOrgPnt, (std::int32_t ID, std::int32_t cnt))                              \
    M(std::int32_t, KvrDelOrgDataEx, (std::int32_t ID))                                             \
    M(std::int32_t, KvrGetOrgDatEx, (std::int32_t datID, std::int32_t& type, std::int32_t& line,    \
                                     COLORREF& color, std::int32_t& fill))                          \
    M(std::int32_t, KvrGetOrgID, (std::int32_t index))                                              \
    M(void, KvrMoveOnOrgPnt, (std::int32_t ID, std::int32_t index))                                 \
    M(void, KvrMoveOffOrgPnt, (std::int32_t ID, std::int32_t index))                                \
    M(void, KvrSetOrgTopDrawID, (std::int32_t ID))                                                  \
    M(bool, KvrSetOrgDatString, (std::int32_t ID, const std::string& text, double x, double y,      \
                                 std::int32_t size, COLORREF color, std::int32_t fill))             \
    M(std::int32_t, KvrGetOrgNearLine, (std::int32_t& idx1, std::int32_t& idx2, std::int32_t px,    \
                                        std::int32_t py))                                           \
    M(bool, get_KvrOrgDataActive, (std::int32_t ID) const)                                          \
    M(void, put_KvrOrgDataActive, (std::int32_t ID, std::int32_t value))                            \
    /* symbols and line types */                                                                    \
    M(bool, ReadSymbolData, (const std::string& symfile))                                           \
    M(bool, KvrGetSymbolData, (const std::string& symfile))                                         \
    M(void, KvrDrawLine, (QPainter* userDC, std::int32_t top, std::int32_t left, std::int32_t bottom, \
                          std::int32_t right, std::int32_t sx, std::int32_t sy, std::int32_t ex,      \
                          std::int32_t ey, std::int32_t linetype, std::int32_t lineWidth,             \
                          COLORREF lineColor))                                                      \
    M(std::int32_t, KvrReadLineTypeData, (const std::string& filename))                             \
    M(void, KvrGetLineType, (std::span<std::int32_t> linetype))

#define KELVRA4_DECLARE_PURE_(R, N, P) virtual R N P = 0;

// A call by id reaches the first figure of that id, while the calls ending in At take a place and
// so reach the others; KvrGetDatPlaces leads from one to the other. Places shift when an earlier
// figure goes: after place 2 is deleted, the figure from place 5 stands at 4. A loop over
// KvrDelDatAt therefore runs from the highest place down, or the places go to KvrDelDatAtEx in one
// call. IUnknown is a virtual base, so a class with several such interfaces can share one, and a
// static_cast from IUnknown back to IKelvra4 does not compile.
class IKelvra4 : public virtual com::IUnknown {
public:
    // Each entry becomes one declaration: M(bool, KvrHasLayer, (const std::string& code) const)
    // gives a pure virtual KvrHasLayer, with the trailing const carried in the third argument.
    // Parentheses protect the commas between parameters, but a result type with a comma in it
    // would be split and needs an alias. Notes inside the list have to be block comments, since a
    // line comment would swallow the continued lines after it. The order of entries commonly sets
    // the order of the virtual table, so host and control must be built from the same list.
    // widget() is outside it, and an implementing class declares that one by hand.
    KELVRA4_MEMBERS(KELVRA4_DECLARE_PURE_)
    // The control's window, to place in the host's layout.
    virtual QWidget* widget() = 0;
};

}  // namespace dorn::mapcontrol
