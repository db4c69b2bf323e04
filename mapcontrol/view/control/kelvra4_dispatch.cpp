// The dispatch map of _DKelvra4 and the events of _DKelvra4Events. Each older name and its
// Kvr twin call the same member function of the control.

#include <type_traits>

#include "common/com/handles.h"
#include "common/com/hresult.h"
#include "mapcontrol/view/control/array_args.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn::mapcontrol {

using com::DISPID;
using com::Variant;

namespace {

// Turns a C++ parameter or return type into the automation name used in the signature texts. Const
// and references are stripped first, so const std::string& and std::string& both give "BSTR". A
// type without a branch stops the build, so a lambda with a new parameter type needs a branch here
// before it can be registered through method().
template <class T>
constexpr const char* baseTypeName() {
    using B = std::remove_cvref_t<T>;
    // The final static_assert depends on B, so it fires just for a type that falls through to it.
    // void has its own branch ahead of that point, because sizeof cannot be applied to it.
    if constexpr (std::is_same_v<B, std::int16_t>) return "I2";
    else if constexpr (std::is_same_v<B, std::int32_t>) return "I4";
    else if constexpr (std::is_same_v<B, double>) return "R8";
    else if constexpr (std::is_same_v<B, bool>) return "BOOL";
    else if constexpr (std::is_same_v<B, std::string>) return "BSTR";
    else if constexpr (std::is_same_v<B, Variant>) return "VARIANT";
    else if constexpr (std::is_void_v<B>) return "void";
    else static_assert(!sizeof(B), "type without an automation name");
}

// Names one parameter and appends "*" when the lambda takes it by non-const reference. I4 gives
// "I4", I4& gives "I4*", Variant& gives "VARIANT*", and const std::string& stays plain "BSTR"
// because the callee cannot write through it.
template <class P>
std::string paramName() {
    // The reference has to come off before the const test: a reference type is itself not const,
    // so testing P directly would mark const std::string& as an out parameter.
    constexpr bool out = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
    return std::string(baseTypeName<P>()) + (out ? "*" : "");
}

// Builds the text "parameters->result" from a result type and a tuple of parameter types. The
// pointer argument exists to let the compiler deduce A...; it is null and is not dereferenced.
template <class R, class... A>
std::string signatureOf(std::tuple<A...>*) {
    // The fold runs left to right, and an empty s marks the first parameter, which takes no comma.
    // For parameters (S, I4) and a bool result the steps are "BSTR", "BSTR,I4", "BSTR,I4->BOOL". A
    // lambda without parameters skips the fold and gives "->" followed by the result name.
    std::string s;
    ((s += (s.empty() ? "" : ",") + paramName<A>()), ...);
    return s + "->" + baseTypeName<R>();
}

// Derives the text from the type of a callable alone, without an instance. Ret is passed
// explicitly and Args arrives as a typed null pointer, which selects the tuple overload above.
template <class F>
std::string signatureOf() {
    using S = com::detail::Signature<F>;
    return signatureOf<typename S::Ret>(static_cast<typename S::Args*>(nullptr));
}

// Reads the in-arrays x, y, z of a member that takes points.
bool readPoints(const Variant& x, const Variant& y, const Variant& z, std::vector<double>& xs,
                std::vector<double>& ys, std::vector<double>& zs) {
    // The shape found in x is handed to the reads of y and z as the one to compare with. The &&
    // chain matters: first must be filled before its address is used for y. If a later array
    // fails, xs may already hold data, so a caller has to drop all three vectors on false.
    ArrayShape first, s;
    return readDoubleArray(x, xs, first) && readDoubleArray(y, ys, s, &first) && readDoubleArray(z, zs, s, &first);
}

}  // namespace

// Registers one callable under a DISPID and stores its signature text under the same key. The text
// comes from the lambda's own parameter list, so changing I2 to I4 in a lambda below also changes
// what is recorded for that member. Using an id twice overwrites the earlier text.
template <class F>
void CKelvra4Ctrl::method(DISPID id, const char* name, F f) {
    // Works from the type F and not from the object f, so it does not matter that f is moved away
    // on the next line.
    signatures_[id] = "method " + signatureOf<F>();
    addMethod(id, name, std::move(f));
}

// Registers a getter and setter pair and records whether the property can be written. A literal
// nullptr as put makes P std::nullptr_t, which selects the readonly text at compile time.
template <class G, class P>
void CKelvra4Ctrl::property(DISPID id, const char* name, G get, P put) {
    using R = typename com::detail::Signature<G>::Ret;
    // The recorded type is the getter's result; the setter's parameter is not compared with it.
    // Whoever changes one of the two must change the other by hand. A double getter with a setter
    // gives "property R8".
    if constexpr (std::is_same_v<P, std::nullptr_t>)
        signatures_[id] = std::string("readonly ") + baseTypeName<R>();
    else
        signatures_[id] = std::string("property ") + baseTypeName<R>();
    addProperty(id, name, std::move(get), std::move(put));
}

// Declares the outgoing events and then fills the incoming dispatch map. Nothing in the map reads
// the event table, so the two halves can be changed independently.
void CKelvra4Ctrl::registerDispatch() {
    // An automation event reaches the host's sink by its DISPID, so the number in each pair, and
    // not the text, is what a connected host depends on. The three mouse events use the stock ids
    // of OLE controls instead of ids belonging to this control.
    addEventInterface(DIID__DKelvra4Events, {{DISPID_OnZoomChange, "OnZoomChange"},
                                             {DISPID_OnDataCmd, "OnDataCmd"},
                                             {DISPID_OnOrgDataClick, "OnOrgDataClick"},
                                             {DISPID_OnOrgNearPtClick, "OnOrgNearPtClick"},
                                             {DISPID_OnOrgPointClick, "OnOrgPointClick"},
                                             {DISPID_OnHintStart, "OnHintStart"},
                                             {DISPID_OnDataClick, "OnDataClick"},
                                             {DISPID_OnNearPtClick, "OnNearPtClick"},
                                             {DISPID_OnDataDblClick, "OnDataDblClick"},
                                             {DISPID_OnEditorEnd, "OnEditorEnd"},
                                             {DISPID_OnEditorStart, "OnEditorStart"},
                                             {DISPID_MOUSEDOWN, "MouseDown"},
                                             {DISPID_MOUSEMOVE, "MouseMove"},
                                             {DISPID_MOUSEUP, "MouseUp"}});
    registerDispatchMaps();
}

// Binds the ids to lambdas that adapt automation types to the control's member functions. Hosts
// bound early store the DISPID and argument types, so an id in use must not be renumbered or given
// to another member. Most lambdas capture this, so the registered callables must not be called
// after the control is gone.
void CKelvra4Ctrl::registerDispatchMaps() {
    using S = const std::string&;
    using I2 = std::int16_t;
    using I4 = std::int32_t;
    // Colours cross automation as a signed I4 while the control uses COLORREF. The cast keeps the
    // bit pattern: 255 stays 0x000000FF, and -2147483633 becomes 0x8000000F. No colour is looked
    // up or altered on the way.
    auto col = [](I4 c) { return static_cast<COLORREF>(c); };

    // ---- properties ----
    property(1, "ExecRun", [this] { return get_ExecRun(); }, [this](bool v) { put_ExecRun(v); });
    property(2, "DebugMode", [this] { return get_DebugMode(); }, [this](bool v) { put_DebugMode(v); });
    property(3, "RunMode", [this] { return get_RunMode(); }, [this](I2 v) { put_RunMode(v); });
    property(4, "ScrollMode", [this] { return get_ScrollMode(); }, [this](I2 v) { put_ScrollMode(v); });
    property(5, "ScaleX", [this] { return get_ScaleX(); }, [this](double v) { put_ScaleX(v); });
    property(6, "ScaleY", [this] { return get_ScaleY(); }, [this](double v) { put_ScaleY(v); });
    property(7, "Rotate", [this] { return get_Rotate(); }, [this](double v) { put_Rotate(v); });
    property(8, "Zoom", [this] { return get_Zoom(); }, [this](I4 v) { put_Zoom(v); });
    property(9, "MapDraw", [this] { return get_MapDraw(); }, [this](bool v) { put_MapDraw(v); });
    property(10, "ScaleBarMode", [this] { return get_ScaleBarMode(); }, [this](I2 v) { put_ScaleBarMode(v); });
    // MemHandle and MemCnt read as 0, and a put is accepted and dropped. A host that still assigns
    // them gets no error from the lambda, but will not read its value back.
    property(11, "MemHandle", [] { return I4{0}; }, [](I4) {});
    property(12, "MemCnt", [] { return I4{0}; }, [](I4) {});
    // Goes through property() with a null put so that the readonly text is recorded for id 13. The
    // addProperty call that follows registers the same id with a put returning an error code; it
    // bypasses property(), which would have recorded the member as writable.
    property(13, "GetDC", [this] { return get_GetDC(); }, nullptr);
    // A put of GetDC answers as the framework does for a property that cannot be set.
    addProperty(13, "GetDC", [this] { return get_GetDC(); }, [](I4) { return com::CTL_E_SETNOTSUPPORTED; });
    // The getter casts COLORREF back to I4, the reverse of col, so a value that was put and stored
    // unchanged reads back as the same signed number.
    property(14, "ActiveColor", [this] { return static_cast<I4>(get_ActiveColor()); },
             [this, col](I4 v) { put_ActiveColor(col(v)); });
    property(15, "AreaTop", [this] { return get_AreaTop(); }, [this](double v) { put_AreaTop(v); });
    property(16, "AreaBottom", [this] { return get_AreaBottom(); }, [this](double v) { put_AreaBottom(v); });
    property(17, "AreaLeft", [this] { return get_AreaLeft(); }, [this](double v) { put_AreaLeft(v); });
    property(18, "AreaRight", [this] { return get_AreaRight(); }, [this](double v) { put_AreaRight(v); });
    property(19, "ActivePointType", [this] { return get_ActivePointType(); }, [this](I4 v) { put_ActivePointType(v); });
    property(20, "OrgStrVisible", [this] { return get_OrgStrVisible(); }, [this](bool v) { put_OrgStrVisible(v); });
    property(21, "LineTagMode", [this] { return get_LineTagMode(); }, [this](bool v) { put_LineTagMode(v); });
    property(22, "DigStrVisible", [this] { return get_DigStrVisible(); }, [this](bool v) { put_DigStrVisible(v); });
    // StrVisible has no state of its own: it reads and writes the flag of DigStrVisible, id 22.
    // Putting false here therefore makes both properties read what put_DigStrVisible stored.
    property(23, "StrVisible", [this] { return get_DigStrVisible(); }, [this](bool v) { put_DigStrVisible(v); });
    property(24, "CutSameString", [this] { return get_CutSameString(); }, [this](bool v) { put_CutSameString(v); });

    // ---- initialisation and redraw ----
    method(29, "VNRInit", [this](S code) { return VNRInit(code); });
    // KvrInit is not a twin of VNRInit. Id 29 takes a string and calls VNRInit, while this one has
    // no argument and calls KvrInit, so a change to one member does not reach the other id.
    method(121, "KvrInit", [this] { return KvrInit(); });
    method(25, "VNRTerm", [this] { KvrTerm(); });
    method(122, "KvrTerm", [this] { KvrTerm(); });
    method(26, "VNRReDraw", [this] { KvrReDraw(); });
    method(123, "KvrReDraw", [this] { KvrReDraw(); });
    // Refresh and AboutBox use the stock ids that OLE controls define as negative numbers, so they
    // cannot collide with the positive ids of this map.
    method(com::DISPID_REFRESH, "Refresh", [this] { Refresh(); });
    // The call is accepted and shows nothing; it captures no control because it needs none.
    method(com::DISPID_ABOUTBOX, "AboutBox", [] {});

    // ---- layers and sub-layers ----
    method(96, "MakeLayer", [this](S c, I4 t) { return KvrMakeLayer(c, t); });
    // A twin is a second registration with its own lambda, so a change of parameters has to be
    // made at both lines or the two signature texts drift apart. Here ids 96 and 203 both start
    // with "BSTR,I4".
    method(203, "KvrMakeLayer", [this](S c, I4 t) { return KvrMakeLayer(c, t); });
    // The older form promises a BOOL, so it returns a fixed true after the call, while id 186 is
    // recorded as "BSTR,BOOL->void". The true says that the call was made, not that the layer was
    // found or changed.
    method(30, "SetLayer", [this](S c, bool d) {
        KvrSetLayDspMode(c, d);
        return true;
    });
    method(186, "KvrSetLayDspMode", [this](S c, bool d) { KvrSetLayDspMode(c, d); });
    method(35, "SetLayColor", [this, col](S c, I4 v) { return KvrSetLayColor(c, col(v)); });
    method(190, "KvrSetLayColor", [this, col](S c, I4 v) { return KvrSetLayColor(c, col(v)); });
    method(229, "KvrSetLayColor2", [this, col](S c, I4 v) { return KvrSetLayColor2(c, col(v)); });
    method(68, "SetLayLineType", [this](S c, I4 v) { return KvrSetLayLineType(c, v); });
    method(187, "KvrSetLayLineType", [this](S c, I4 v) { return KvrSetLayLineType(c, v); });
    method(72, "SetLayLineSize", [this](S c, I4 v) { return KvrSetLayLineSize(c, v); });
    method(188, "KvrSetLayLineSize", [this](S c, I4 v) { return KvrSetLayLineSize(c, v); });
    method(116, "SetLayPgnLine", [this](S c, I4 o, I4 t) { return KvrSetLayPgnLine(c, o, t); });
    method(175, "KvrSetLayPgnLine", [this](S c, I4 o, I4 t) { return KvrSetLayPgnLine(c, o, t); });
    // The mode is I2 under this id and I4 under 174, although both reach the same member. Sharing
    // one lambda between them would change one of the two recorded signatures.
    method(99, "SetLayPgnMode", [this](S c, I2 m) { return KvrSetLayPgnMode(c, m); });
    method(174, "KvrSetLayPgnMode", [this](S c, I4 m) { return KvrSetLayPgnMode(c, m); });
    method(34, "SetLayFillMode", [this](S c, I2 m) { return KvrSetLayFillMode(c, m); });
    method(189, "KvrSetLayFillMode", [this](S c, I2 m) { return KvrSetLayFillMode(c, m); });
    method(207, "KvrSetLayOutLineMode", [this](S c, I4 m) { return KvrSetLayOutLineMode(c, m); });
    method(36, "SetLayActive", [this](S c, bool a) { return KvrSetLayActMode(c, a); });
    method(191, "KvrSetLayActMode", [this](S c, bool a) { return KvrSetLayActMode(c, a); });
    method(98, "SetLayEditFlg", [this](S c, bool e) { return KvrSetLayEditFlg(c, e); });
    method(204, "KvrSetLayEditFlg", [this](S c, bool e) { return KvrSetLayEditFlg(c, e); });
    method(64, "SetLayIndex", [this](S c, I4 i) { return KvrSetLayIndex(c, i); });
    method(185, "KvrSetLayIndex", [this](S c, I4 i) { return KvrSetLayIndex(c, i); });
    method(56, "VNRSortIndex", [this] { KvrSortLayer(); });
    method(130, "KvrSortLayer", [this] { KvrSortLayer(); });
    method(211, "KvrSetLayerName", [this](S c, S n) { return KvrSetLayerName(c, n); });
    // This form has no name parameter, so a fixed literal fills that slot and the seven arguments
    // become eight. Its last argument is called fill here and outline in KvrSetSubLayer's
    // registration, but it lands in the same position of the same member.
    method(104, "SetSubLayer", [this, col](S c, I4 sub, bool d, I4 lt, I4 ls, I4 color, I4 fill) {
        return KvrSetSubLayer(c, "", sub, d, lt, ls, col(color), fill);
    });
    method(193, "KvrSetSubLayer", [this, col](S c, S name, I4 sub, bool d, I4 lt, I4 ls, I4 color, I4 outline) {
        return KvrSetSubLayer(c, name, sub, d, lt, ls, col(color), outline);
    });
    // The ten arguments become eleven, with the name slot filled as in SetSubLayer. pgt and pnt
    // stand between the line size and the colour; since they are I4 like their neighbours, the
    // compiler would not notice a swapped pair.
    method(118, "SetSubLayerEx",
           [this, col](S c, I4 sub, bool d, I4 lt, I4 ls, I4 pgt, I4 pnt, I4 color, I4 fill, I4 pgnMode) {
               return KvrSetSubLayerEx(c, "", sub, d, lt, ls, pgt, pnt, col(color), fill, pgnMode);
           });
    method(194, "KvrSetSubLayerEx",
           [this, col](S c, S name, I4 sub, bool d, I4 lt, I4 ls, I4 pgt, I4 pnt, I4 color, I4 outline, I4 pgnMode) {
               return KvrSetSubLayerEx(c, name, sub, d, lt, ls, pgt, pnt, col(color), outline, pgnMode);
           });
    method(230, "KvrSetSubLayColor", [this, col](S c, I4 sub, I4 v) { return KvrSetSubLayColor(c, sub, col(v)); });
    method(231, "KvrSetSubLayColor2", [this, col](S c, I4 sub, I4 v) { return KvrSetSubLayColor2(c, sub, col(v)); });
    // Shared by both names below, which keeps their signatures identical. It is passed as a named
    // object, so method() receives a copy and moves that copy; the second registration still gets
    // an intact lambda.
    auto setImage = [this](S c, S img, S act, I4 w, I4 h, double mn, double mx) {
        return KvrSetLayImage(c, img, act, w, h, mn, mx);
    };
    method(103, "SetLayImage", setImage);
    method(147, "KvrSetLayImage", setImage);
    method(117, "DspLayImage", [this](S c, bool m) { return KvrDspLayImage(c, m); });
    method(148, "KvrDspLayImage", [this](S c, bool m) { return KvrDspLayImage(c, m); });
    method(232, "KvrSetLayImagePos", [this](S c, I4 p) { return KvrSetLayImagePos(c, p); });
    method(217, "KvrSetSubLayImage", [this](S c, I4 sub, S img, S act, I4 w, I4 h, double mn, double mx) {
        return KvrSetSubLayImage(c, sub, img, act, w, h, mn, mx);
    });
    method(218, "KvrDspSubLayImage", [this](S c, I4 sub, bool m) { return KvrDspSubLayImage(c, sub, m); });
    method(233, "KvrSetSubLayImagePos", [this](S c, I4 sub, I4 p) { return KvrSetSubLayImagePos(c, sub, p); });

    // ---- groups, data and points ----
    method(78, "DigMemAlloc", [this](S c, I4 mesh, I4 t, S path, I4 idx) { return DigMemAlloc(c, mesh, t, path, idx); });
    // DigMemAlloc, DigMemAlloc2 and KvrAddLayer call three different members and are not twins.
    // The first takes a path, this one takes a path and two further doubles, and KvrAddLayer takes
    // neither, so one cannot stand in for another.
    method(100, "DigMemAlloc2", [this](S c, I4 g, I4 t, S path, I4 idx, double gx, double gy) {
        return DigMemAlloc2(c, g, t, path, idx, gx, gy);
    });
    method(134, "KvrAddLayer", [this](S c, I4 g, I4 t, I4 idx) { return KvrAddLayer(c, g, t, idx); });
    method(81, "DigMemDelete", [this](S c, I4 g) { return KvrDelLayGrpDat(c, g); });
    method(135, "KvrDelLayGrpDat", [this](S c, I4 g) { return KvrDelLayGrpDat(c, g); });
    method(82, "DigMemDeleteLay", [this](S c) { return KvrDelLayDat(c); });
    method(136, "KvrDelLayDat", [this](S c) { return KvrDelLayDat(c); });
    method(83, "DigMemDeleteMeshNo", [this](I4 g) { return KvrDelGrpDat(g); });
    method(137, "KvrDelGrpDat", [this](I4 g) { return KvrDelGrpDat(g); });
    method(52, "GetLayDatCnt", [this](S c, I4 g) { return KvrGetLayDatCnt(c, g); });
    method(192, "KvrGetLayDatCnt", [this](S c, I4 g) { return KvrGetLayDatCnt(c, g); });
    method(53, "GetDigDatInfo", [this](S c, I4 g, I4 i) { return KvrGetDatInfo(c, g, i); });
    method(195, "KvrGetDatInfo", [this](S c, I4 g, I4 i) { return KvrGetDatInfo(c, g, i); });
    method(54, "GetLayPath", [this](S c, I4 g) { return GetLayPath(c, g); });
    // x and y are double references, so they are recorded as "R8*" and the member writes its
    // results straight into them.
    method(92, "GetMeshXY", [this](I4 mesh, double& x, double& y) { return GetMeshXY(mesh, x, y); });
    method(79, "AddDigDat", [this](S c, I4 g, I4 id, I4 tag) { return KvrAddDat(c, g, id, tag); });
    method(138, "KvrAddDat", [this](S c, I4 g, I4 id, I4 tag) { return KvrAddDat(c, g, id, tag); });
    // The three arrays are converted before the control is called. If one cannot be read, or does
    // not fit the shape of x, the answer is false and no datum is added.
    auto addDatEx = [this](S c, I4 g, I4 id, I4 tag, Variant& x, Variant& y, Variant& z) {
        std::vector<double> xs, ys, zs;
        if (!readPoints(x, y, z, xs, ys, zs)) return false;
        return KvrAddDatEx(c, g, id, tag, xs, ys, zs);
    };
    method(110, "AddDigDatEx", addDatEx);
    method(139, "KvrAddDatEx", addDatEx);
    method(84, "DelDigDat", [this](S c, I4 g, I4 id) { return KvrDelDat(c, g, id); });
    method(140, "KvrDelDat", [this](S c, I4 g, I4 id) { return KvrDelDat(c, g, id); });
    auto addPnt = [this](S c, I4 g, I4 id, double x, double y, double z) { return KvrAddDatPnt(c, g, id, x, y, z); };
    method(80, "AddDigDatPnt", addPnt);
    method(141, "KvrAddDatPnt", addPnt);
    // Editing and inserting have the same parameter list and differ in the member called. A lambda
    // registered under the wrong id would compile and keep the right signature text, so the name
    // at each registration is the thing to check.
    auto editPnt = [this](S c, I4 g, I4 id, I4 i, double x, double y, double z) {
        return KvrEditDatPnt(c, g, id, i, x, y, z);
    };
    method(85, "EditDigDatPnt", editPnt);
    method(142, "KvrEditDatPnt", editPnt);
    auto insPnt = [this](S c, I4 g, I4 id, I4 i, double x, double y, double z) {
        return KvrInsertDatPnt(c, g, id, i, x, y, z);
    };
    method(86, "InsertDigDatPnt", insPnt);
    method(143, "KvrInsertDatPnt", insPnt);
    method(87, "DelDigDatPnt", [this](S c, I4 g, I4 id, I4 i) { return KvrDelDatPnt(c, g, id, i); });
    method(144, "KvrDelDatPnt", [this](S c, I4 g, I4 id, I4 i) { return KvrDelDatPnt(c, g, id, i); });
    // Copies a datum's points into arrays the caller has already sized. The vectors take the
    // capacity of those arrays, so the member can see how much room there is. Suppose the arrays
    // hold 10 elements and the datum 4 points: the vectors start at 10, are cut to 4 after a
    // successful fetch, and 4 values go to writeOut. On false nothing is written back.
    auto getPnt = [this](S c, I4 g, I4 id, Variant& px, Variant& py) {
        std::vector<double> xs(outCapacity(px)), ys(outCapacity(py));
        if (!KvrGetDatPnt(c, g, id, xs, ys)) return false;
        DatumInfo info;
        // The number of points comes from the store, because the vectors still have the length of
        // the caller's arrays and say nothing about how many entries were filled.
        store_.GetDatumInfoEx(c, g, id, info);
        xs.resize(static_cast<std::size_t>(info.pointCount));
        ys.resize(static_cast<std::size_t>(info.pointCount));
        writeOut(px, xs);
        writeOut(py, ys);
        return true;
    };
    method(59, "GetDigDatPnt", getPnt);
    method(197, "KvrGetDatPnt", getPnt);
    // Same sequence as getPnt with a third array, and registered under one id. It stays separate
    // because the additional Variant& changes the signature that ids 59 and 197 share.
    method(234, "KvrGetDatPntEx", [this](S c, I4 g, I4 id, Variant& px, Variant& py, Variant& pz) {
        std::vector<double> xs(outCapacity(px)), ys(outCapacity(py)), zs(outCapacity(pz));
        if (!KvrGetDatPntEx(c, g, id, xs, ys, zs)) return false;
        DatumInfo info;
        store_.GetDatumInfoEx(c, g, id, info);
        // The loop goes over pointers so that the three vectors themselves are resized; a list of
        // the vectors by value would resize copies and leave trailing unused entries in the
        // output.
        for (auto* v : {&xs, &ys, &zs}) v->resize(static_cast<std::size_t>(info.pointCount));
        writeOut(px, xs);
        writeOut(py, ys);
        writeOut(pz, zs);
        return true;
    });
    // The last four parameters are references passed through unchanged, so the member writes
    // directly into the caller's variables. Each is recorded as "I4*".
    auto infoEx = [this](S c, I4 g, I4 id, I4& type, I4& tag, I4& cnt, I4& active) {
        return KvrGetDatInfoEx(c, g, id, type, tag, cnt, active);
    };
    method(60, "GetDigDatInfoEx", infoEx);
    method(196, "KvrGetDatInfoEx", infoEx);
    // The id is I2 here but I4 in the neighbouring members, so this signature has no room for an
    // id above 32767. It calls a member of its own and has no twin in this map.
    method(95, "SetDigDatInfoEx", [this](S c, I4 mesh, I2 id, I4 tag, bool a) { return SetDigDatInfoEx(c, mesh, id, tag, a); });
    method(71, "SetDigDatSubLayer", [this](S c, I4 g, I4 id, I4 sub) { return KvrSetDatSubLayer(c, g, id, sub); });
    method(145, "KvrSetDatSubLayer", [this](S c, I4 g, I4 id, I4 sub) { return KvrSetDatSubLayer(c, g, id, sub); });
    // ids sets the shape that subs is read against. Both arrays are converted before the control
    // is called, so an unreadable second array leaves every datum as it was.
    method(235, "KvrSetDatSubLayerEx", [this](S c, I4 g, Variant& ids, Variant& subs) {
        std::vector<I4> is, ss;
        ArrayShape first, s;
        if (!readLongArray(ids, is, first) || !readLongArray(subs, ss, s, &first)) return false;
        return KvrSetDatSubLayerEx(c, g, is, ss);
    });
    method(94, "GetFreeDigDatID", [this](S c, I4 g, I4 t) { return KvrGetFreeDatID(c, g, t); });
    method(202, "KvrGetFreeDatID", [this](S c, I4 g, I4 t) { return KvrGetFreeDatID(c, g, t); });
    method(220, "KvrCopyData", [this](S sc, I4 sg, I4 sid, S dc, I4 dg) { return KvrCopyData(sc, sg, sid, dc, dg); });
    method(226, "KvrAddMeshDat", [this](S c, I4 g, I4 id, I4 h, I4 v, Variant& x, Variant& y, Variant& z) {
        std::vector<double> xs, ys, zs;
        if (!readPoints(x, y, z, xs, ys, zs)) return false;
        return KvrAddMeshDat(c, g, id, h, v, xs, ys, zs);
    });
    method(227, "KvrSetMeshUseFlag", [this](S c, I4 g, I4 id, Variant& flags) {
        std::vector<std::uint8_t> fs;
        ArrayShape s;
        if (!readFlagArray(flags, fs, s)) return false;
        return KvrSetMeshUseFlag(c, g, id, fs);
    });
    // readColorArray delivers COLORREF values itself, so col is not needed here as it is for
    // single colours.
    method(228, "KvrSetMeshColor", [this](S c, I4 g, I4 id, Variant& colors) {
        std::vector<COLORREF> cs;
        ArrayShape s;
        if (!readColorArray(colors, cs, s)) return false;
        return KvrSetMeshColor(c, g, id, cs);
    });

    // ---- labels ----
    auto setString = [this](S c, I4 g, I4 id, double x, double y, S str) { return KvrSetDatString(c, g, id, x, y, str); };
    method(91, "SetDigDatString", setString);
    method(146, "KvrSetDatString", setString);
    // Only the last two arguments are colours and go through col. bool parameters sit between
    // numeric ones, and C++ converts silently between them, so a shifted argument would not be
    // reported by the compiler.
    auto strStyle = [this, col](S c, I4 g, I4 id, S font, I4 size, I4 style, I4 pos, double angle, bool fill,
                                bool uline, bool strike, I4 fc, I4 bc) {
        return KvrSetStrStyle(c, g, id, font, size, style, pos, angle, fill, uline, strike, col(fc), col(bc));
    };
    method(111, "SetDigDatStrStyle", strStyle);
    method(149, "KvrSetStrStyle", strStyle);
    // Takes the same style arguments as strStyle but no datum id, so it addresses a code and
    // group. The four members after it split this list into name, size, style and colour, letting
    // a host pass one part without the rest.
    method(221, "KvrSetFontStyleAll", [this, col](S c, I4 g, S font, I4 size, I4 style, I4 pos, double angle,
                                                  bool fill, bool uline, bool strike, I4 fc, I4 bc) {
        return KvrSetFontStyleAll(c, g, font, size, style, pos, angle, fill, uline, strike, col(fc), col(bc));
    });
    method(222, "KvrSetFontName", [this](S c, I4 g, S font) { return KvrSetFontName(c, g, font); });
    method(223, "KvrSetFontSize", [this](S c, I4 g, I4 size) { return KvrSetFontSize(c, g, size); });
    method(224, "KvrSetFontStyle", [this](S c, I4 g, I4 style, I4 pos, double angle, bool fill, bool uline, bool strike) {
        return KvrSetFontStyle(c, g, style, pos, angle, fill, uline, strike);
    });
    method(225, "KvrSetFontColor", [this, col](S c, I4 g, I4 fc, I4 bc) { return KvrSetFontColor(c, g, col(fc), col(bc)); });

    // ---- selection ----
    method(61, "ResetDigActiveAll", [this] { KvrResetActiveAll(); });
    method(129, "KvrResetActiveAll", [this] { KvrResetActiveAll(); });
    method(101, "GetDigActDatCnt", [this] { return KvrGetActDatCnt(); });
    method(131, "KvrGetActDatCnt", [this] { return KvrGetActDatCnt(); });
    // Returns the selection as three arrays of one length. The vectors start at the capacity of
    // the caller's arrays and are cut to the current selection count after the fetch: with room
    // for 8 and 3 data selected, 3 entries go into each array. If the fetch fails, the arrays are
    // not written.
    auto getAct = [this](Variant& codes, Variant& grps, Variant& ids) {
        std::vector<std::string> cs(outCapacity(codes));
        std::vector<I4> gs(outCapacity(grps)), is(outCapacity(ids));
        if (!KvrGetActDat(cs, gs, is)) return false;
        // The count is asked for after the fetch succeeded and applied to all three vectors, so
        // codes, groups and ids cannot end up with different lengths.
        const auto n = static_cast<std::size_t>(KvrGetActDatCnt());
        cs.resize(n), gs.resize(n), is.resize(n);
        writeOut(codes, cs);
        writeOut(grps, gs);
        writeOut(ids, is);
        return true;
    };
    method(102, "GetDigActDat", getAct);
    method(132, "KvrGetActDat", getAct);
    // The caller's arrays by reference; pcnt may not reach past them.
    auto pointsOf = [](const Variant& v, std::vector<double>& out) {
        // Accepts either an array or one plain value, so a host testing a single point need not
        // build an array. An I2 holding 7 becomes the one-element list {7.0}; a value that cannot
        // be converted to double gives false.
        ArrayShape s;
        // The Variant may refer to another one, so the array test is made on what it refers to.
        // The array reader is still given the original v.
        const Variant& d = v.deref();
        if (d.isArray()) return readDoubleArray(v, out, s);
        double one = 0;
        if (com::FAILED(com::variantTo(d, one))) return false;
        out = {one};
        return true;
    };
    // x and y are read independently, without the shared shape used in readPoints. pcnt goes along
    // with both vectors so that the member can hold it against their lengths.
    method(236, "KvrTestArea", [this, pointsOf](Variant& x, Variant& y, I4 pcnt, I4 op) {
        std::vector<double> xs, ys;
        // The zero is written as I4{0} because a lambda without a stated result type needs the
        // same type in all its returns; this one has to match that of KvrTestArea.
        if (!pointsOf(x, xs) || !pointsOf(y, ys)) return I4{0};
        return KvrTestArea(xs, ys, pcnt, op);
    });
    method(237, "KvrTestLine", [this, pointsOf](Variant& x, Variant& y, I4 pcnt, I4 op) {
        std::vector<double> xs, ys;
        if (!pointsOf(x, xs) || !pointsOf(y, ys)) return I4{0};
        return KvrTestLine(xs, ys, pcnt, op);
    });
    method(238, "KvrTestPoint", [this](double x, double y, I4 op) { return KvrTestPoint(x, y, op); });
    method(239, "KvrSetActDat", [this](S c, I4 g, I4 id) { return KvrSetActDat(c, g, id); });

    // ---- view ----
    method(62, "MapJumpToXY", [this](double x, double y) {
        // The older signature ends in "->I4", so a fixed 0 is returned for a member that reports
        // nothing. The twin is recorded as "R8,R8->void".
        KvrMapJumpToXY(x, y);
        return I4{0};
    });
    method(127, "KvrMapJumpToXY", [this](double x, double y) { KvrMapJumpToXY(x, y); });
    method(109, "DspFit", [this] { KvrDspFit(); });
    method(126, "KvrDspFit", [this] { KvrDspFit(); });
    method(219, "KvrDspFit2", [this](I2 rate) { KvrDspFit2(rate); });
    // The argument order differs from the twin: the older form has the data number first. A call
    // (7, "A", 2, true) is passed on as ("A", 2, 7, true). Group and number are both I4, so
    // confusing them would compile without a warning.
    method(55, "MapJumpToData", [this](I4 datNo, S c, I4 g, bool active) {
        KvrMapJumpToData(c, g, datNo, active);
        return I4{0};
    });
    method(184, "KvrMapJumpToData", [this](S c, I4 g, I4 datNo, bool active) { KvrMapJumpToData(c, g, datNo, active); });
    // The fixed answer here is 1, whereas the older jump members return 0. Hosts may compare the
    // value, so the two should not be made uniform.
    method(28, "VNRScrl", [this](double x, double y) {
        KvrScrl(x, y);
        return I4{1};
    });
    method(128, "KvrScrl", [this](double x, double y) { KvrScrl(x, y); });
    method(57, "GetScreenPosX", [this](I4 x) { return KvrGetScreenPosX(x); });
    method(180, "KvrGetScreenPosX", [this](I4 x) { return KvrGetScreenPosX(x); });
    method(58, "GetScreenPosY", [this](I4 y) { return KvrGetScreenPosY(y); });
    method(181, "KvrGetScreenPosY", [this](I4 y) { return KvrGetScreenPosY(y); });
    method(107, "GetScreenPosXEx", [this](I4 sx, double gx) { return KvrGetScreenPosXEx(sx, gx); });
    method(182, "KvrGetScreenPosXEx", [this](I4 sx, double gx) { return KvrGetScreenPosXEx(sx, gx); });
    method(108, "GetScreenPosYEx", [this](I4 sy, double gy) { return KvrGetScreenPosYEx(sy, gy); });
    method(183, "KvrGetScreenPosYEx", [this](I4 sy, double gy) { return KvrGetScreenPosYEx(sy, gy); });
    method(205, "KvrWheelZoomMode", [this](I4 mode, double rate) { KvrWheelZoomMode(mode, rate); });
    // I2 under the older id and I4 under 179, with the same member behind both; the width belongs
    // to the signature and has to stay with its id.
    method(27, "RectZoom", [this](I2 mode) { KvrRectZoom(mode); });
    method(179, "KvrRectZoom", [this](I4 mode) { KvrRectZoom(mode); });
    method(105, "SetDataSelectMode", [this](bool v) { KvrSetDatSelMode(v); });
    method(133, "KvrSetDatSelMode", [this](bool v) { KvrSetDatSelMode(v); });
    method(106, "GetDataSelectMode", [this] { return KvrGetDatSelMode(); });
    method(201, "KvrGetDatSelMode", [this] { return KvrGetDatSelMode(); });

    // ---- rasters ----
    method(73, "RastInit", [this](I4 n) { return KvrInitRast(n); });
    method(164, "KvrInitRast", [this](I4 n) { return KvrInitRast(n); });
    method(74, "RastTerm", [this] { return KvrTermRast(); });
    method(165, "KvrTermRast", [this] { return KvrTermRast(); });
    method(75, "RastLoad", [this](I4 i, S f) { return KvrLoadRast(i, f); });
    method(166, "KvrLoadRast", [this](I4 i, S f) { return KvrLoadRast(i, f); });
    method(76, "RastClose", [this](I4 i) { return KvrCloseRast(i); });
    method(167, "KvrCloseRast", [this](I4 i) { return KvrCloseRast(i); });
    method(77, "RastSetDispFlg", [this](I4 i, bool on) { KvrRastSetDispMode(i, on); });
    method(168, "KvrRastSetDispMode", [this](I4 i, bool on) { KvrRastSetDispMode(i, on); });
    // cp1 and cp2 have identical parameter lists, so exchanging them at a registration would still
    // compile. cp1 belongs to ids 88 and 169, cp2 to 89 and 170.
    auto cp1 = [this](I4 i, I4 bx, I4 by, double gx, double gy) { return KvrSetRastCP1(i, bx, by, gx, gy); };
    auto cp2 = [this](I4 i, I4 bx, I4 by, double gx, double gy) { return KvrSetRastCP2(i, bx, by, gx, gy); };
    method(88, "RastSetCP1", cp1);
    method(169, "KvrSetRastCP1", cp1);
    method(89, "RastSetCP2", cp2);
    method(170, "KvrSetRastCP2", cp2);
    method(90, "RastCalcCorrect2", [this](I4 i) { return KvrCalcCorrect2Rast(i); });
    method(171, "KvrCalcCorrect2Rast", [this](I4 i) { return KvrCalcCorrect2Rast(i); });
    method(112, "RastImageSize", [this](I4 i, I4& w, I4& h) { KvrGetRastImgSize(i, w, h); });
    method(172, "KvrGetRastImgSize", [this](I4 i, I4& w, I4& h) { KvrGetRastImgSize(i, w, h); });
    // Takes no raster index, unlike RastSetDispFlg, so the value is not tied to one raster.
    method(113, "RastDspMode", [this](bool m) { KvrDspRastMode(m); });
    method(173, "KvrDspRastMode", [this](bool m) { KvrDspRastMode(m); });

    // ---- files ----
    method(215, "KvrGetGFileB", [this](S f) { return KvrGetGFileB(f); });
    // codes is read and not written, yet it is recorded as "VARIANT*": the star shows that a
    // parameter is passed by reference, not that it returns something. The list is converted
    // first, so an unreadable one ends the call before the file name is used.
    method(216, "KvrGetGFileBEx", [this](S f, double x1, double y1, double x2, double y2, Variant& codes) {
        std::vector<std::string> cs;
        if (!readStringArray(codes, cs)) return false;
        return KvrGetGFileBEx(f, x1, y1, x2, y2, cs);
    });
    method(214, "KvrPutGFileB", [this](S f, S v) { return KvrPutGFileB(f, v); });

    // ---- overlay objects ----
    method(42, "MakeOrgDatEx", [this](I2 t, I2 l, I4 c, I2 f) { return KvrMakeOrgDatEx(t, l, c, f); });
    // Type, line and fill are I4 here and I2 under id 42. The same split of widths runs through
    // the edit and get members below, so older and newer ids cannot share a lambda there.
    method(150, "KvrMakeOrgDatEx", [this](I4 t, I4 l, I4 c, I4 f) { return KvrMakeOrgDatEx(t, l, c, f); });
    method(43, "EditOrgDatEx", [this, col](I4 id, I2 t, I2 l, I4 c, I2 f) { return KvrEditOrgDatEx(id, t, l, col(c), f); });
    method(151, "KvrEditOrgDatEx",
           [this, col](I4 id, I4 t, I4 l, I4 c, I4 f) { return KvrEditOrgDatEx(id, t, l, col(c), f); });
    method(39, "AddOrgPnt", [this](I4 id, double x, double y) { return KvrAddOrgPnt(id, x, y); });
    method(152, "KvrAddOrgPnt", [this](I4 id, double x, double y) { return KvrAddOrgPnt(id, x, y); });
    method(44, "InsOrgPnt", [this](I4 id, I4 i, double x, double y) { return KvrInsOrgPnt(id, i, x, y); });
    method(155, "KvrInsOrgPnt", [this](I4 id, I4 i, double x, double y) { return KvrInsOrgPnt(id, i, x, y); });
    method(41, "EditOrgPnt", [this](I4 id, I4 i, double x, double y) { return KvrEditOrgPnt(id, i, x, y); });
    method(154, "KvrEditOrgPnt", [this](I4 id, I4 i, double x, double y) { return KvrEditOrgPnt(id, i, x, y); });
    method(45, "DelOrgPnt", [this](I4 id, I4 i) { return KvrDelOrgPnt(id, i); });
    method(156, "KvrDelOrgPnt", [this](I4 id, I4 i) { return KvrDelOrgPnt(id, i); });
    method(40, "DelOrgDataEx", [this](I4 id) { return KvrDelOrgDataEx(id); });
    method(153, "KvrDelOrgDataEx", [this](I4 id) { return KvrDelOrgDataEx(id); });
    // The member fills I4 and COLORREF references, which cannot bind to the caller's I2 variables.
    // Local copies take the results and are narrowed afterwards.
    method(46, "GetOrgDatEx", [this](I4 id, I2& type, I2& line, I4& color, I2& fill) {
        // The locals start with the caller's values, so a field the member leaves alone comes back
        // unchanged.
        I4 t = type, l = line, f = fill;
        COLORREF c = static_cast<COLORREF>(color);
        const I4 n = KvrGetOrgDatEx(id, t, l, c, f);
        // A negative result leaves before anything is copied back, so the caller's four variables
        // keep what they held.
        if (n < 0) return n;
        // The casts keep the low 16 bits: 3 stays 3, but a value above 32767 would not survive.
        // The I4 version under id 157 has no such limit.
        type = static_cast<I2>(t), line = static_cast<I2>(l), fill = static_cast<I2>(f);
        color = static_cast<I4>(c);
        return n;
    });
    method(157, "KvrGetOrgDatEx", [this](I4 id, I4& type, I4& line, I4& color, I4& fill) {
        // Only the colour needs a local, because a COLORREF reference cannot bind to an I4; the
        // other three are filled in place. The copy back is made for every result, and since c
        // starts from the caller's colour, an untouched c writes the same value again.
        COLORREF c = static_cast<COLORREF>(color);
        const I4 n = KvrGetOrgDatEx(id, type, line, c, fill);
        color = static_cast<I4>(c);
        return n;
    });
    method(49, "GetOrgID", [this](I4 i) { return KvrGetOrgID(i); });
    method(160, "KvrGetOrgID", [this](I4 i) { return KvrGetOrgID(i); });
    method(47, "MoveOnOrgPnt", [this](I4 id, I4 i) {
        // The older signature promises a BOOL, so true is returned without regard to whether the
        // object or point exists. MoveOffOrgPnt and SetOrgTopDrawID do the same.
        KvrMoveOnOrgPnt(id, i);
        return true;
    });
    method(158, "KvrMoveOnOrgPnt", [this](I4 id, I4 i) { KvrMoveOnOrgPnt(id, i); });
    method(48, "MoveOffOrgPnt", [this](I4 id, I4 i) {
        KvrMoveOffOrgPnt(id, i);
        return true;
    });
    method(159, "KvrMoveOffOrgPnt", [this](I4 id, I4 i) { KvrMoveOffOrgPnt(id, i); });
    method(69, "SetOrgTopDrawID", [this](I4 id) {
        KvrSetOrgTopDrawID(id);
        return true;
    });
    method(162, "KvrSetOrgTopDrawID", [this](I4 id) { KvrSetOrgTopDrawID(id); });
    // Only color goes through col; fill stays an I4 and is passed on as a number, not as a colour.
    auto orgString = [this, col](I4 id, S text, double x, double y, I4 size, I4 color, I4 fill) {
        return KvrSetOrgDatString(id, text, x, y, size, col(color), fill);
    };
    method(65, "SetOrgDatString", orgString);
    method(163, "KvrSetOrgDatString", orgString);
    // The two results come first and the position last, giving a signature that starts
    // "I4*,I4*,I4,I4". The member writes i1 and i2 directly.
    auto nearLine = [this](I4& i1, I4& i2, I4 px, I4 py) { return KvrGetOrgNearLine(i1, i2, px, py); };
    method(50, "GetOrgNearLine", nearLine);
    method(161, "KvrGetOrgNearLine", nearLine);
    // Registers both names with one pair of accessors, so they cannot diverge. The first pair is
    // spelled out to give the list its element type; the second takes it from there.
    for (auto [id, name] : {std::pair<DISPID, const char*>{240, "OrgDataActive"}, {241, "KvrOrgDataActive"}}) {
        // The text is written by hand because property() looks at the getter's result alone and
        // would record this as an ordinary "property BOOL", losing the object index.
        signatures_[id] = "indexed BOOL";
        addProperty(id, name, [this](I4 obj) { return get_KvrOrgDataActive(obj); },
                    [this](I4 obj, I4 v) { put_KvrOrgDataActive(obj, v); });
    }

    // ---- drawing into a caller's painter, frame change, older text files, buffering ----
    auto userDc = [this](I4 hdc, I4 top, I4 left, I4 bottom, I4 right, I4 type) {
        // The handle arrives as an I4 and is turned into a painter for this call. The rectangle
        // runs top, left, bottom, right, not in the left, top, right, bottom order of a Win32
        // RECT; all four are I4, so a mix-up would not be caught.
        KvrUserDcDraw(com::painterFromHandle(hdc), top, left, bottom, right, type);
    };
    auto userDcEx = [this](I4 hdc, I4 top, I4 left, I4 bottom, I4 right, double x, double y, I4 zoom, I4 type) {
        KvrUserDcDrawEx(com::painterFromHandle(hdc), top, left, bottom, right, x, y, zoom, type);
    };
    // userDc is captured by value: the registered callable is used after this function has
    // returned, when a reference to the local lambda would dangle. The wrapper exists to add the
    // fixed 0 of the older signature, while id 124 takes userDc as it is.
    method(66, "UserDcDraw", [userDc](I4 hdc, I4 t, I4 l, I4 b, I4 r, I4 type) {
        userDc(hdc, t, l, b, r, type);
        return I4{0};
    });
    method(124, "KvrUserDcDraw", userDc);
    method(67, "UserDcDrawEx", [userDcEx](I4 hdc, I4 t, I4 l, I4 b, I4 r, double x, double y, I4 z, I4 type) {
        userDcEx(hdc, t, l, b, r, x, y, z, type);
        return I4{0};
    });
    method(125, "KvrUserDcDrawEx", userDcEx);
    method(119, "ChgGeoFrame", [this](I4 m, I4 t) { KvrChgGeoFrame(m, t); });
    method(198, "KvrChgGeoFrame", [this](I4 m, I4 t) { KvrChgGeoFrame(m, t); });
    method(63, "VNRDatFileRead", [this](S f) { return VNRDatFileRead(f); });
    method(97, "VNRDatFileReadEx", [this](S f, S arc) { return VNRDatFileReadEx(f, arc); });
    method(51, "VNRDatDirRead", [this](S path, I2 type) { return VNRDatDirRead(path, type); });
    method(212, "KvrPolygonBuffering",
           [this](I4 mode, S a, I4 ga, S b, I4 gb, S c, I4 gc, Variant& ida, Variant& idb, Variant& idc) {
               // The result lists have no size known beforehand, so the vectors start empty and
               // outCapacity is not asked, unlike in the members that fill arrays sized by the
               // caller.
               std::vector<I4> va, vb, vc;
               const I4 n = KvrPolygonBuffering(mode, a, ga, b, gb, c, gc, va, vb, vc);
               // Just a positive result touches the caller's arrays. On 0 or a negative number
               // they keep their old contents, so a host has to look at the result before reading
               // them.
               if (n > 0) {
                   PutLongArray(ida, va);
                   PutLongArray(idb, vb);
                   PutLongArray(idc, vc);
               }
               return n;
           });
    method(213, "KvrActPolygonBuffering", [this](I4 mode, S c, I4 g, Variant& idc) {
        std::vector<I4> vc;
        const I4 n = KvrActPolygonBuffering(mode, c, g, vc);
        // The same rule as in KvrPolygonBuffering, with a single output list.
        if (n > 0) PutLongArray(idc, vc);
        return n;
    });

    // ---- editing ----
    method(93, "DigDatEditor", [this](S c, I4 mesh, I4 id, I4 type) { return KvrDatEditor(c, mesh, id, type); });
    method(200, "KvrDatEditor", [this](S c, I4 g, I4 id, I4 type) { return KvrDatEditor(c, g, id, type); });
    method(206, "KvrCancelOrgEdit", [this] { KvrCancelOrgEdit(); });

    // ---- members kept for older hosts that do nothing ----
    method(31, "MapJumpToParm", [](S, S, bool) { return I4{-1}; });
    // These lambdas capture no control and give fixed answers, but their parameter lists still
    // matter: they determine the recorded signature that an older host calls with. A std::string&
    // is recorded as "BSTR*".
    method(32, "GetLayerInfo", [](I4, std::string& a, std::string& b, std::string& c, std::string& d) {
        // The strings are emptied although the answer is false, so a host that ignores the result
        // does not go on with text left from an earlier call.
        a.clear(), b.clear(), c.clear(), d.clear();
        return false;
    });
    // datNo keeps the caller's value, unlike the three strings, which are cleared. The cast to
    // void just marks the parameter as deliberately unused.
    method(33, "GetDataInfo", [](I4, I4& datNo, std::string& a, std::string& b, std::string& c) {
        (void)datNo;
        a.clear(), b.clear(), c.clear();
        return false;
    });
    // Answers true, while the other BOOL members of this group answer false; a host that tests the
    // result sees this call as done.
    method(37, "RunToData", [](I4, S) { return true; });
    method(38, "VNRDatReadEx", [](I2) { return false; });
    method(114, "GetDornFile", [](S) { return false; });
    method(115, "PutDornFile", [](S, S) { return false; });
    method(120, "PutDornFileEx", [](S, S, Variant&) { return false; });
    method(176, "KvrGetGFile", [](S) { return false; });
    method(177, "KvrPutGFile", [](S, S) { return false; });
    method(178, "KvrPutDornFileEx", [](S, S, Variant&) { return false; });

    // ---- symbols and line types ----
    method(70, "ReadSymbolData", [this](S f) { return ReadSymbolData(f); });
    // ReadSymbolData and KvrGetSymbolData go to two separate members, so a change to one does not
    // carry over to the other id.
    method(199, "KvrGetSymbolData", [this](S f) { return KvrGetSymbolData(f); });
    // All twelve arguments are I4, so their order is checked by nobody: handle, then top, left,
    // bottom, right, then start x and y, end x and y, line type, width and colour.
    method(208, "KvrDrawLine", [this, col](I4 hdc, I4 top, I4 left, I4 bottom, I4 right, I4 sx, I4 sy, I4 ex, I4 ey,
                                           I4 linetype, I4 width, I4 color) {
        KvrDrawLine(com::painterFromHandle(hdc), top, left, bottom, right, sx, sy, ex, ey, linetype, width, col(color));
    });
    method(209, "KvrReadLineTypeData", [this](S f) { return KvrReadLineTypeData(f); });
    // Fills an array that the caller has sized. With 5 line types, an array of 8 receives 5
    // values, while an array of 4 receives none.
    method(210, "KvrGetLineType", [this](Variant& linetype) {
        std::vector<I4> out(outCapacity(linetype));
        // The size is compared before the fetch, and too small an array ends the call unwritten.
        // The member is void, so the host gets no result to tell this case by.
        if (out.size() < store_.lineTypes.size()) return;
        KvrGetLineType(out);
        // Cuts the vector from the caller's capacity to the number of line types, so that the
        // unused zeros at its end are not handed to writeOut.
        out.resize(store_.lineTypes.size());
        writeOut(linetype, out);
    });
}

}  // namespace dorn::mapcontrol
