#pragma once
// CMapDataStore: the map control's in-memory model of everything it shows.
//
// - A fixed table of 10,000 layers, filled from slot 0 without gaps and searched by code.
// - A growing array of groups (one loaded unit of one layer's data, named by
//   (layer code, group number)); freed slots are reused first.
// - The data (features) of each group with their points, labels and meshes.
// - The drawing-order index: up to 100,000 (group slot, layer slot) pairs. Pair 0 is drawn
//   first. A group is found by (code, number) only through this index.
// - Overlay objects drawn above all layers.
//
// Conventions. Codes and texts are UTF-8 (text from a file in the form that keeps its bytes,
// see store_types.h) and compare byte for byte; limits are counted in code page 932 bytes.
// A code longer than 50 bytes, a path or bitmap file name longer than 511 bytes, or an
// empty code is refused with the operation's failure value; names longer than 255 bytes
// are cut at a character boundary. Points and label positions are stored relative to their
// group's origin; read-outs that give map coordinates add it. Operations that fail change
// nothing, except where a comment says otherwise. Look-ups are hashed, but results are those
// of the plain scans: the first (or, where stated, the last) datum with an id, the first pair
// in drawing order.
//
// Code that fills the store directly (file readers) may edit the fields of records it got
// from the mutable accessors, but must go through MakeLayer/AddLayerAt for layers,
// AppendIndexPair for pairs and SetGroupIdentity for a group's code and number, and call
// group.ids.invalidate() after removing, reordering or renumbering data. Appending data
// with data.push_back() is fine; RoomForOneMore(data) first keeps a large group's block
// from doubling.

#include "mapcontrol/store/store_types.h"
#include "mapcontrol/store/view_state.h"

#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::mapcontrol {

struct LayerEditInfo {
    std::int32_t type = 0;
    COLORREF color = 0;
    std::int32_t style = 0;  // pointType for point layers, polygonType for polygon layers, else lineType
    std::int32_t lineSize = 0;
    std::uint8_t display = 0;
    std::uint8_t outlineMode = 0;
    std::uint8_t active = 0;
    std::uint8_t extraFlag = 0;
    std::uint8_t editFlag = 0;
};

// The ten style fields of a datum label. pos kKeepLabelPos and a NaN angle keep the
// label's own anchor and angle.
struct LabelStyle {
    std::string fontName;
    std::int32_t size = 10;
    std::int32_t style = 0;
    std::int32_t pos = 0;
    double angle = 0.0;
    std::uint8_t fill = 0;
    std::uint8_t underline = 0;
    std::uint8_t strike = 0;
    COLORREF foreColor = 0;
    COLORREF backColor = 0xFFFFFF;
};

struct DatumInfo {
    std::int32_t layerType = 0;
    std::int32_t lineTag = 0;
    std::int32_t pointCount = 0;
    std::int32_t active = 0;  // 1 or 0
};

struct OverlayInfo {
    std::int16_t type = 0;
    std::int16_t line = 0;
    COLORREF color = 0;
    std::uint8_t fillMode = 0;
};

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class CMapDataStore {
public:
    // Shows a message box (OK button). The control connects it to the user interface.
    using MessageHandler = std::function<void(const std::string& text)>;
    // Reads an older text data file into the group at groupSlot (see LoadVnrFileAsGroup).
    using VnrGroupReader =
        std::function<bool(CMapDataStore& store, int groupSlot, const std::string& path, std::string_view code)>;

    CMapDataStore();
    ~CMapDataStore();
    CMapDataStore(const CMapDataStore&) = delete;
    CMapDataStore& operator=(const CMapDataStore&) = delete;

    void setMessageHandler(MessageHandler handler) { messageHandler_ = std::move(handler); }
    void setVnrGroupReader(VnrGroupReader reader) { vnrReader_ = std::move(reader); }

    // ---- lifecycle ----
    bool Init();      // always true
    void FreeAll();   // releases data, groups, overlays, symbols, line types; layer settings stay
    bool dataLoaded() const { return dataLoaded_ != 0; }

    // ---- layers ----
    int FindLayer(std::string_view code) const;  // slot or -1
    bool MakeLayer(std::string_view code, int type);
    // Empties the layer slots from `first` on, with every group drawn in them: the table as
    // it was before those layers were added. Returns the number of layers removed.
    int DropLayersFrom(int first);
    // New layer in the first empty slot at or after start, without checking the code.
    // Returns the slot, or -1 when nothing was made (bad type or code, table full).
    int AddLayerAt(int start, std::string_view code, int type);
    bool SetLayerDisplay(std::string_view code, int on);
    bool SetLayerColor(std::string_view code, COLORREF color);
    bool SetLayerColor2(std::string_view code, COLORREF color);
    bool SetLayerLineSize(std::string_view code, int size);
    bool SetLayerLineType(std::string_view code, int value);  // field chosen by the layer type
    bool SetLayerPolygonLine(std::string_view code, int outline, int linetype);
    bool SetLayerOutlineMode(std::string_view code, int mode);
    bool SetLayerPolygonMode(std::string_view code, int mode);  // the fill mode
    bool SetLayerName(std::string_view code, std::string_view name);
    bool SetLayerActive(std::string_view code, int on);
    bool SetLayerEditFlag(std::string_view code, int value);
    int SetLayerDisplayIndex(std::string_view code, int index);  // 0 always; no re-sort
    bool GetLayerEditInfo(std::string_view code, LayerEditInfo& out) const;

    // ---- sub-layers ----
    bool SetSubLayer(std::string_view code, std::string_view name, int subNo, std::uint8_t disp, int linetype,
                     int linesize, COLORREF color, int outline);
    bool SetSubLayerEx(std::string_view code, std::string_view name, int subNo, std::uint8_t disp, int linetype,
                       int linesize, int pgntype, int pnttype, COLORREF color, int outline, int pgnMode);
    bool SetSubLayerColor(std::string_view code, int subNo, COLORREF color);
    bool SetSubLayerColor2(std::string_view code, int subNo, COLORREF color);

    // ---- drawing order ----
    int FindIndexEntry(std::string_view code, int grpNo) const;  // position or -1
    int GetIndexCount() const { return indexCount_; }
    void RemoveIndexEntry(int position);
    bool SortIndex();
    IndexPair indexPair(int position) const;  // (-1, -1) outside the index
    // Writes (group, layer) at the first free position. False when the index is full, a
    // slot is out of range, or the group already has a pair.
    bool AppendIndexPair(int groupSlot, int layerSlot);

    // ---- groups ----
    bool AllocGroup(std::string_view code, int grpNo, int type, std::string_view path, int index, double originX,
                    double originY);
    bool DeleteLayerGroup(std::string_view code, int grpNo);
    int DeleteLayerGroups(std::string_view code);  // number freed
    int DeleteGroupsByNumber(int grpNo);            // number freed
    void FreeGroup(int slot);
    // Gives a group its code and number (for readers that learn them after making the slot).
    bool SetGroupIdentity(int slot, std::string_view code, int grpNo);
    // A fresh group in the first free slot (or a new one at the end) with the code and number,
    // no path, origin (0, 0) and no data. It has no pair yet: the caller appends one. Returns
    // the slot, or -1 for a bad code or no memory.
    int NewGroupSlot(std::string_view code, int grpNo);
    // Appends a group slot (free slots are not reused) and hands it to the older-text reader.
    bool LoadVnrFileAsGroup(std::string_view path, std::string_view code);

    // ---- data and points ----
    bool AddDatum(std::string_view code, int grpNo, int datID, int lineTag);
    bool AddDatumPoint(std::string_view code, int grpNo, int datID, double x, double y, double z);
    // The same at the figure's place in its group.
    bool AddDatumPointAt(std::string_view code, int grpNo, int place, double x, double y, double z);
    // Replaces the points of the last datum with the id; x, y and z must have the same size.
    bool AddDatumEx(std::string_view code, int grpNo, int datID, std::span<const double> x,
                    std::span<const double> y, std::span<const double> z);
    // The figure at the place takes exactly these points, of one size and at least one.
    bool SetDatumPointsAt(std::string_view code, int grpNo, int place, std::span<const double> x,
                          std::span<const double> y, std::span<const double> z);
    bool InsertDatumPoint(std::string_view code, int grpNo, int datID, int pntIdx, double x, double y, double z);
    bool EditDatumPoint(std::string_view code, int grpNo, int datID, int pntIdx, double x, double y, double z);
    // The figure at its place in the group (0 first), whatever its id: an id may name several.
    bool EditDatumPointAt(std::string_view code, int grpNo, int place, int pntIdx, double x, double y, double z);
    // Deleting the only point leaves the datum without points and reports false.
    bool DeleteDatumPoint(std::string_view code, int grpNo, int datID, int pntIdx);
    bool DeleteDatumPointAt(std::string_view code, int grpNo, int place, int pntIdx);
    // Drops every point whose flag is non-zero in one pass, as deleting them one by one
    // from the last would. The flags must cover the points exactly; otherwise nothing
    // changes and false is returned. Dropping every point empties the datum and reports
    // false, as deleting the only point does.
    bool DeleteDatumPoints(std::string_view code, int grpNo, int datID, std::span<const std::uint8_t> drop);
    bool DeleteDatumPointsAt(std::string_view code, int grpNo, int place, std::span<const std::uint8_t> drop);
    bool DeleteDatum(std::string_view code, int grpNo, int datID);
    // Deletes the figure at the place; the figures behind it move up one.
    bool DeleteDatumAt(std::string_view code, int grpNo, int place);
    // Deletes the data of the ids in one pass, as deleting them one by one in the list's
    // order would (an id listed twice takes its first two data); gives the number deleted.
    int DeleteData(std::string_view code, int grpNo, std::span<const std::int32_t> datIDs);
    // Deletes the figures at the places (as they stand before the call; a place listed twice
    // or outside the group is passed over) in one pass; gives the number deleted.
    int DeleteDataAt(std::string_view code, int grpNo, std::span<const std::int32_t> places);
    // Room for one more record, grown by the group's growth step when the block is full.
    static void RoomForOneMore(std::vector<DatumRecord>& data);
    // Room for count more data in the group: exactly that many while the group is empty,
    // else at least the group's next growth step. False for an unknown group or no memory.
    bool ReserveData(std::string_view code, int grpNo, int count);
    bool DuplicateDatum(std::string_view code, int grpNo, int srcDatID, int newDatID);
    // A copy of the figure at the place, appended to the group under the new id.
    bool DuplicateDatumAt(std::string_view code, int grpNo, int place, int newDatID);
    int CopyDatum(std::string_view srcCode, int srcGrpNo, int srcDatID, std::string_view dstCode, int dstGrpNo);
    bool UpdateGroupExtent(std::string_view code, int grpNo);
    bool SetDatumSubLayer(std::string_view code, int grpNo, int datID, int subNo);
    bool SetDatumSubLayerAt(std::string_view code, int grpNo, int place, int subNo);
    bool SetDataSubLayers(std::string_view code, int grpNo, std::span<const std::int32_t> datIDs,
                          std::span<const std::int32_t> subNos);
    int GetFreeDatumId(std::string_view code, int grpNo, int sType);
    int GetGroupDataCount(std::string_view code, int grpNo) const;
    bool GetGroupPath(std::string_view code, int grpNo, std::string& path) const;
    int GetDatumIdAt(std::string_view code, int grpNo, int idx) const;

    // ---- labels ----
    bool SetDatumText(std::string_view code, int grpNo, int datID, double x, double y, std::string_view text);
    bool SetDatumTextStyle(std::string_view code, int grpNo, int datID, const LabelStyle& style);
    bool SetGroupFontStyleAll(std::string_view code, int grpNo, const LabelStyle& style);
    bool SetGroupFontName(std::string_view code, int grpNo, std::string_view fontName);
    bool SetGroupFontSize(std::string_view code, int grpNo, int size);
    bool SetGroupFontStyle(std::string_view code, int grpNo, int style, int pos, double angle, std::uint8_t fill,
                           std::uint8_t uline, std::uint8_t strike);
    bool SetGroupFontColor(std::string_view code, int grpNo, COLORREF fcolor, COLORREF bcolor);

    // ---- meshes ----
    bool AddMeshDatum(std::string_view code, int grpNo, int datID, int hcnt, int vcnt, std::span<const double> x,
                      std::span<const double> y, std::span<const double> z);
    bool SetMeshUseFlag(std::string_view code, int grpNo, int datID, std::span<const std::uint8_t> flags);
    bool SetMeshColor(std::string_view code, int grpNo, int datID, std::span<const COLORREF> colors);
    bool SetMeshColorAt(std::string_view code, int grpNo, int place, std::span<const COLORREF> colors);

    // ---- layer images (point layers that have a group) ----
    bool SetLayerImage(std::string_view code, std::string_view imgFile, std::string_view imgActFile, int bmWidth,
                       int bmHeight, double imgMinScale, double imgMaxScale);
    bool SetLayerImagePos(std::string_view code, int pos);
    bool ShowLayerImage(std::string_view code, std::uint8_t mode);
    bool SetSubLayerImage(std::string_view code, int subNo, std::string_view imgFile, std::string_view imgActFile,
                          int bmWidth, int bmHeight, double imgMinScale, double imgMaxScale);
    bool SetSubLayerImagePos(std::string_view code, int subNo, int pos);
    bool ShowSubLayerImage(std::string_view code, int subNo, std::uint8_t mode);

    // ---- selection and queries ----
    // id, or -1 and an empty code; its place in its group too when place is given.
    int GetFirstActiveDatum(std::string& code, int& grpNo, int* place = nullptr) const;
    int ResetAllActive();
    bool SetActiveDatum(std::string_view code, int grpNo, int datID);
    int CountActiveData() const;
    // Appends code, group number and id of every active datum, and its place in its group
    // when places is given; returns how many.
    int GetActiveData(std::vector<std::string>& codes, std::vector<std::int32_t>& grpNos,
                      std::vector<std::int32_t>& datIDs, std::vector<std::int32_t>* places = nullptr) const;
    // The places of every figure with the id, in group order; returns how many.
    int GetDatumPlaces(std::string_view code, int grpNo, int datID, std::vector<std::int32_t>& places) const;
    bool SetDatumActiveAt(std::string_view code, int grpNo, int place, int active);
    bool LocateDatum(int datID, std::string_view code, int grpNo, int activate, double& x, double& y);
    // Fills px, py with map coordinates (origin added) and pz, when given, with z as stored.
    bool GetDatumPointsEx(int datID, std::string_view code, int grpNo, std::vector<double>& px,
                          std::vector<double>& py, std::vector<double>* pz) const;
    bool GetDatumPointsAt(std::string_view code, int grpNo, int place, std::vector<double>& px,
                          std::vector<double>& py, std::vector<double>* pz) const;
    bool GetDatumPoints(int datID, std::string_view code, int grpNo, std::vector<double>& px,
                        std::vector<double>& py) const;
    bool GetDatumInfoEx(std::string_view code, int grpNo, int datID, DatumInfo& out) const;
    bool GetDatumInfoAt(std::string_view code, int grpNo, int place, DatumInfo& out) const;
    bool SetDatumInfoEx(std::string_view code, int grpNo, int datID, int lineTag, int active);
    bool SetDatumInfoAt(std::string_view code, int grpNo, int place, int lineTag, int active);
    bool GetDatumGroupOrigin(std::string_view code, int grpNo, int datID, double& x, double& y) const;
    // Zoom that fits all loaded groups into width x height pixels, lines on the extent's
    // edges drawn inside the window's frame, and their centre; 0 when nothing is loaded.
    // Uses view().pixelsPerMetre.
    int FitExtent(int width, int height, int applyRate, std::int16_t rate, double& cx, double& cy) const;

    // ---- selection by spatial relation ----
    // Clears the selection (unless keepSelection) and selects every datum of a shown,
    // active point, line or polygon layer that the last drawing pass drew and that stands in
    // relation op (ChkOperater) to the query, given in map coordinates. Decided on the
    // device frame of the view. TestArea needs 3 query points, TestLine 2; with fewer they
    // return 0 and change nothing; otherwise 1.
    int TestArea(std::span<const Point2> query, int op, const ViewFrame& frame, bool keepSelection = false);
    int TestLine(std::span<const Point2> query, int op, const ViewFrame& frame, bool keepSelection = false);
    int TestPoint(double x, double y, int op, const ViewFrame& frame, bool keepSelection = false);

    // ---- polygon intersection and union, stored as new data ----
    // mode 0: every datum of group A intersected with every datum of group B whose rectangle
    // meets it; each non-empty result becomes a new datum of C. The ids of the A, B and new C
    // data are appended per result. Returns the number of new data.
    // With crossed, for each pair: 1 when A's datum crosses itself, 2 when B's does, 3 both.
    int BufferPolygons(int mode, std::string_view codeA, int grpNoA, std::string_view codeB, int grpNoB,
                       std::string_view codeC, int grpNoC, std::vector<std::int32_t>& idsA,
                       std::vector<std::int32_t>& idsB, std::vector<std::int32_t>& idsC,
                       std::vector<std::int32_t>* crossed = nullptr);
    // mode 0 intersection, 1 union of all selected polygon data, folded in drawing order, into
    // one new datum of (code, grpNo); idsC gets its id. Returns 1 when a datum was stored.
    int BufferActivePolygons(int mode, std::string_view code, int grpNo, std::vector<std::int32_t>& idsC);

    // ---- overlay objects ----
    int AddOverlayObject(int type, int line, COLORREF color, int fill);
    int EditOverlayObject(int ID, int type, int line, COLORREF color, int fill);
    int GetOverlayObject(int ID, OverlayInfo& out) const;
    int GetOverlayIdAt(int pos) const;
    int GetOverlayActive(int ID) const;
    void SetOverlayActive(int ID, int value);
    int SetOverlayText(int ID, std::string_view text, double x, double y, int size, COLORREF color, int fill);
    int AddOverlayPoint(int ID, double x, double y);
    int InsertOverlayPoint(int ID, int idx, double x, double y);
    int DeleteOverlayPoint(int ID, int idx);
    int EditOverlayPoint(int ID, int idx, double x, double y);
    int MoveOverlayObject(int ID, double dx, double dy);
    int DeleteOverlayObject(int ID);
    void MoveOnOrgPnt(int ID, int index) { movingOverlayId = ID; movingPointIndex = index; movingPointOn = 1; }
    void MoveOffOrgPnt() { movingPointOn = 0; }
    void SetOrgTopDrawID(int ID) { topOverlayId = ID; }
    void SetOrgStrVisible(int value) { orgStrVisible = value == 1 ? 1 : 0; }
    const std::vector<OverlayRecord>& overlays() const { return overlays_; }
    int overlayCount() const { return static_cast<int>(overlays_.size()); }
    const OverlayRecord* findOverlay(int ID) const;

    // ---- hit tests on what the last drawing pass drew (device pixels) ----
    // X0, Y0, offX, offY are that pass's drawing parameters: the view origin and the pending
    // scroll offset. The cull rectangle is the client rectangle; callers pass needInView 1.
    //
    // Overlay objects (no group origin). HitOverlayObject: the ID of the first object, in
    // list order, whose shape holds the pixel; -1 none, -2 no memory for a point buffer.
    int HitOverlayObject(int x, int y, double X0, double Y0, double offX, double offY) const;
    // The first active object one of whose point markers (radius 5 at its ends, 3 between)
    // holds the pixel, and that point's index; -1 and 0 when none. Points outside rect
    // (bounds included) are passed over.
    int HitActiveOverlayPoint(int x, int y, const IntRect& rect, double X0, double Y0, double offX, double offY,
                              int& pointIndex) const;
    // The object owning the stored point nearest to the pixel's map point (x / k + X0,
    // -(y / k + Y0)) within 10,000 map units, that point's index (index1) and coordinates,
    // and the index of its nearer neighbour (index2). The point marked as moving is left out;
    // onlyActive 1 looks at active objects only. -1 and zeros when none.
    int FindNearestOverlayPoint(int onlyActive, int& index1, int& index2, double& nearX, double& nearY, int x, int y,
                                double X0, double Y0) const;
    // The index before which the map point (x, y) is to be inserted into object ID, the two
    // ends of the chosen segment and its other index; -1 when nothing is loaded, the object
    // does not exist or has fewer than two points. reuse 1: the nearest point and distances
    // of the last computing call are taken again.
    int FindOverlayInsertPosition(int ID, double x, double y, double& ax, double& ay, double& bx, double& by,
                                  int& otherIndex, int reuse);
    struct OverlayInsertState {
        int n = 0, prev = 0, next = 0;
        Point2 P, A, B;
        bool hasB = false;
        double dA = 0.0, dB = 0.0;
    };
    OverlayInsertState overlayInsert;  // what FindOverlayInsertPosition remembers

    // Map data. A search collects the active flags of its hits (at most kMaxHits) in search
    // order: the drawing order from the top, and within a group the data from the last.
    static constexpr int kMaxHits = 199;
    using HitList = std::vector<std::uint8_t*>;
    // Click selection: a plain click (cycle 0, toggle 0) clears the selection and selects the
    // topmost datum under the pixel; cycle n > 0 selects hit n modulo the count instead of the
    // others under the pixel; toggle 1 flips every hit. Returns the hit count.
    int SelectDataAtPoint(int x, int y, const IntRect& cull, int needInView, double X0, double Y0, double offX,
                          double offY, int cycle, int toggle);
    // Selects every datum whose pixel box lies inside rect; add 0 clears the selection first.
    int SelectDataInRect(const IntRect& rect, double X0, double Y0, double offX, double offY, int add);
    // The pick of the editing modes: editable layers only; hit (cycle modulo count) is selected.
    int PickDataForEdit(int x, int y, const IntRect& cull, int needInView, double X0, double Y0, double offX,
                        double offY, int cycle);
    // The hover hint's datum under the pixel: its datID with its layer code and group number,
    // or -1.
    int HintSearch(std::string& code, int& grpNo, int x, int y, const IntRect& cull, int needInView, double X0,
                   double Y0, double offX, double offY);
    // The stored vertex nearest to the pixel's map point (as GetScreenPosX/Y give it, view
    // origin X0, Y0) among drawn data, within 10,000 map units: its datID, index, group
    // number and map point; -1 when none.
    int FindNearestVertex(int& vertexIndex, int& grpNo, double& vx, double& vy, int x, int y, double X0,
                          double Y0) const;
    // The steps of the above, one group at a time.
    int HitDataInGroup(int x, int y, const IntRect& cull, int needInView, double X0, double Y0, double offX,
                       double offY, int groupSlot, HitList& hits);
    int HintHitInGroup(std::string& code, int x, int y, const IntRect& cull, int needInView, double X0, double Y0,
                       double offX, double offY, int groupSlot);
    int SelectGroupDataInRect(const IntRect& rect, int needInView, double X0, double Y0, double offX, double offY,
                              int groupSlot);

    // ---- records ----
    const LayerRecord& layer(int slot) const { return layers_[slot]; }
    LayerRecord& layerMutable(int slot) { return layers_[slot]; }
    int layerCount() const { return firstEmptyLayer_; }  // slots before the first empty one
    int layerSlotsUsed() const { return highestLayer_ + 1; }  // up to the last slot holding a code
    int groupCount() const { return static_cast<int>(groups_.size()); }
    const GroupRecord& group(int slot) const { return groups_[slot]; }
    GroupRecord& groupMutable(int slot) { return groups_[slot]; }
    // Slot of the group found through the drawing order, or -1.
    int FindGroupSlot(std::string_view code, int grpNo) const;
    // The datum found by FindGroupSlot and the first (or last) record with the id.
    const DatumRecord* findDatum(std::string_view code, int grpNo, int datID, bool last = false) const;
    DatumRecord* findDatumMutable(std::string_view code, int grpNo, int datID, bool last = false);

    StoreViewState& view() { return view_; }
    const StoreViewState& view() const { return view_; }

    // Plain settings held for the control and the drawing.
    COLORREF activeColor = 0;
    std::int32_t activePointType = 0;
    std::int32_t lineTagMode = 0;
    std::uint8_t digStrVisible = 0;
    std::int32_t cutSameString = 0;
    std::vector<SymbolEntry> symbols;  // kMaxSymbols entries
    std::int32_t symbolCount = 0;
    std::int32_t movingOverlayId = 0;
    std::int32_t movingPointIndex = 0;
    std::uint8_t movingPointOn = 0;
    std::uint8_t orgStrVisible = 0;
    std::int32_t topOverlayId = 0;
    std::vector<LineTypeRecord> lineTypes;
    const COLORREF transparentColor = 0xFFFFFF;

    // ---- symbol and line-type tables (filled by the readers in mapcontrol/files) ----
    // Clears every used symbol entry; the table keeps its kMaxSymbols slots.
    void FreeSymbols() {
        for (int i = 0; i < symbolCount && i < static_cast<int>(symbols.size()); ++i) symbols[i] = SymbolEntry{};
        symbolCount = 0;
    }
    void FreeLineTypes() { lineTypes = {}; }
    // The record drawn for a line-type number: the last one that has it, or -1.
    int FindLineType(std::int32_t number) const {
        for (int i = static_cast<int>(lineTypes.size()) - 1; i >= 0; --i)
            if (lineTypes[i].number == number) return i;
        return -1;
    }
    // The number of every record in table order into out, as many as out holds; returns
    // how many were written.
    int GetLineTypeNumbers(std::span<std::int32_t> out) const {
        const std::size_t n = out.size() < lineTypes.size() ? out.size() : lineTypes.size();
        for (std::size_t i = 0; i < n; ++i) out[i] = lineTypes[i].number;
        return static_cast<int>(n);
    }

    // ---- numeric helpers ----
    // Rounding adds 0.5 and truncates toward zero: -2.5 -> -2, 2.5 -> 3.
    static std::int32_t RoundToLong(double x);
    static std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c);  // a * (c / b), rounded
    static double MulDivReal(double x, std::int32_t b, std::int32_t c);     // c * x / b
    static double MulDivRealInv(double x, std::int32_t b, std::int32_t c);  // b * x / c
    static double Hypot(double dx, double dy);
    static double PointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2);
    static void RotateByDegrees(double* x, double* y, double angle);
    static void RotateAboutPoint(double angleRadians, std::int32_t cx, std::int32_t cy, double* x, double* y);
    static bool MeshOffsetXY(std::int32_t base, std::int32_t code, std::int32_t* x, std::int32_t* y);
    // Truncation toward zero into 32 bits, saturating (NaN gives 0).
    static std::int32_t TruncToInt(double v);

    // ---- ring and segment primitives (exact comparisons; the only tolerance is the
    // six-decimal rounding where a flag or the name says so) ----
    // x and y rounded to six decimals, repeated points dropped; returns the new count.
    static int CleanPointList(PointSpan in, std::vector<Point3>& out);
    // One edge per pair of consecutive points of each ring (PolygonRingsOf), an open ring closed.
    static int BuildEdgeList(PointSpan points, std::vector<EdgeRecord>& edges);
    // 1 intersect (point in out), -1 none, 0 parallel.
    static int IntersectSegments(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2, Point3* out,
                                 bool sixDecimals);
    static int PointInEdges(const Point3& p, std::span<const EdgeRecord> edges);   // crossing parity
    // The even-odd fill of the polygon's rings at p, read in place; a point on an edge that
    // lies at or right of it counts as crossing that edge.
    static int PointInPolygon(const Point3& p, PointSpan polygon);
    static int PointInPolygon(const Point3& p, std::span<const Point2> polygon);
    static double RoundSixDecimals(double v);  // as "%.6f" printed and read back

    // ---- polygon overlay steps ----
    static bool ExtentsOverlap(const IntRect& a, const IntRect& b);  // borders touching count
    // Q with each point within 0.0001 of a point of P moved onto the first such point.
    static void SnapPoints(PointSpan p, PointSpan q, std::vector<Point3>& out);
    static int BufferPolygonUnion(PointSpan a, PointSpan b, std::vector<Point3>& out);

    // ---- culling tests on whole screen coordinates ----
    static bool RectsMatch(const IntRect& a, const IntRect& b);
    static bool PolylineHitsRects(std::span<const ScreenPoint> points, const IntRect& rectA, const IntRect& rectB);
    static bool ShapeRectVisible(const IntRect& shape, const IntRect& rectA, const IntRect& rectB);

private:
    struct StrHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using CodeMap = std::unordered_map<std::string, std::vector<int>, StrHash, std::equal_to<>>;
    using PairKeyMap =
        std::unordered_map<std::string, std::unordered_map<std::int32_t, std::vector<int>>, StrHash, std::equal_to<>>;

    void resetLayerSlot(LayerRecord& l) const;
    void writeLayerDefaults(int slot, std::string_view code, int type);
    LayerRecord* findLayerMutable(std::string_view code);
    bool setSubLayerCommon(std::string_view code, std::string_view name, int subNo, std::uint8_t disp,
                           int linesize, COLORREF color, int outline, int lineType, int polygonType, int pointType,
                           std::uint8_t fillMode);
    SubLayerRecord* findSubLayer(std::string_view code, int subNo, int* layerSlot);
    int findImageLayer(std::string_view code, bool pointOnly) const;

    int groupLayerType(int groupSlot) const;
    int pairLayerOf(int groupSlot) const;
    void keyAdd(int groupSlot);
    void keyRemove(int groupSlot);
    void rebuildPairKeys();
    void removeIndexPositions(const std::vector<int>& positions);
    void releaseGroup(int slot);
    void freeGroups(const std::vector<int>& slots);
    bool appendDatum(GroupRecord& g, DatumRecord&& d);
    DatumRecord* datumIn(int groupSlot, int datID, bool last);
    DatumRecord* datumAt(int groupSlot, int place);  // null outside the group
    const DatumRecord* datumAt(int groupSlot, int place) const;
    // The place of the datum with the id (its first or last); -1 for none or no group.
    int placeOf(int groupSlot, int datID, bool last) const;
    // The members by place on a group slot already found (-1: none): those by id take the
    // place from the id on the same slot, so that neither finds the group twice.
    bool addPointIn(int slot, int place, const Point3& p);
    bool editPointIn(int slot, int place, int pntIdx, const Point3& p);
    bool deletePointIn(int slot, int place, int pntIdx);
    bool deletePointsIn(int slot, int place, std::span<const std::uint8_t> drop);
    // setsExtent: the first point sets the group's extent (the group's first datum) rather
    // than widening it.
    bool setPointsIn(int slot, int place, std::span<const double> x, std::span<const double> y,
                     std::span<const double> z, bool setsExtent);
    bool deleteDatumIn(int slot, int place);
    bool duplicateDatumIn(int slot, int place, int newDatID);
    bool setSubLayerIn(int slot, int place, int subNo);
    bool setMeshColorIn(int slot, int place, std::span<const COLORREF> colors);
    bool pointsIn(int slot, int place, std::vector<double>& px, std::vector<double>& py,
                  std::vector<double>* pz) const;
    bool infoIn(int slot, int place, DatumInfo& out) const;
    bool setInfoIn(int slot, int place, int lineTag, int active);

    void putFirstPoint(DatumRecord& d, GroupRecord& g, bool datumAtZero, bool circle, const Point3& p);
    void putLaterPoint(DatumRecord& d, GroupRecord& g, const Point3& p);
    void widenPoint(DatumRecord& d, GroupRecord& g, const Point3& p);

    OverlayRecord* overlayMutable(int ID);
    int storePolygon(std::string_view code, int grpNo, PointSpan absolutePoints);
    int storePolygonAs(int slot, int id, PointSpan absolutePoints);
    // The points into r relative to the origin (ox, oy), as AddDatumPoint puts them one by
    // one, widening r's rectangle and extent's extent (which r sets when first).
    void placePolygon(DatumRecord& r, GroupRecord& extent, bool first, double ox, double oy, PointSpan absolutePoints);
    int testBy(std::span<const Point2> query, int queryKind, int op, const ViewFrame& frame, bool keepSelection);

    StoreViewState view_;
    std::unique_ptr<LayerRecord[]> layers_;
    int firstEmptyLayer_ = 0;
    int highestLayer_ = -1;  // highest slot that holds a code
    CodeMap codeSlots_;      // code -> slots holding it, ascending

    std::vector<IndexPair> pairs_;
    int indexCount_ = 0;
    std::vector<int> pairPos_;        // group slot -> its position in the index, -1 none
    std::vector<int> pairsPerLayer_;  // layer slot -> number of pairs naming it
    PairKeyMap pairKeys_;             // (layer code of the pair, group number) -> group slots

    // The exchange-sort order of the layers is kept for the keys it was made from.
    std::vector<std::int32_t> sortKeys_;
    std::vector<int> sortOrder_;
    std::vector<int> rank_;     // layer slot -> place in sortOrder_ (n for slots beyond it)
    bool indexSorted_ = false;  // the index is in the order of sortOrder_

    std::vector<GroupRecord> groups_;
    std::set<int> freeGroups_;
    std::unordered_map<std::int32_t, std::vector<int>> groupsByNumber_;

    std::vector<OverlayRecord> overlays_;
    std::uint8_t dataLoaded_ = 0;

    MessageHandler messageHandler_;
    VnrGroupReader vnrReader_;
};

}  // namespace dorn::mapcontrol
