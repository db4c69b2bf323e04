/*
 * Holds the COM identities of the map control and of the raster component it creates, with the
 * display strings and two sets of dispatch ids. The control's mouse and timer handlers pass event
 * ids, together with DIID__DKelvra4Events, to fireEvent, so a number and the argument list at its
 * firing call form a contract with the container. GUIDs and ids are matched by value, and changing
 * one breaks clients built against the old value.
 */
#pragma once
// Identities of the map control: class, interfaces, type library, events and the raster
// component it drives.

#include "common/com/guid.h"
#include "common/com/unknown.h"

namespace dorn::mapcontrol {

inline const com::Guid CLSID_Kelvra4 = com::Guid::of("{A266232C-07EC-4793-85FD-342080C7B801}");
inline const com::Guid LIBID_KELVRA4Lib = com::Guid::of("{DD8A2BEC-2770-4E00-9AF9-6F96D624268D}");
inline const com::Guid DIID__DKelvra4 = com::Guid::of("{5133C609-0401-49E3-98DD-1290B7B316BB}");
inline const com::Guid DIID__DKelvra4Events = com::Guid::of("{7C491893-4E8F-44F7-B276-7E1E22D57D02}");
// The typed face of _DKelvra4 for in-process callers.
inline const com::Guid IID_IKelvra4 = com::Guid::of("{5133C609-0401-49E3-98DD-1290B7B316BC}");

inline constexpr const char* kKelvra4ProgId = "KELVRA4.Kelvra4Ctrl.1";
inline constexpr const char* kKelvra4TypeName = "Kelvra4 Control";
inline constexpr const char* kKelvra4PropPageName = "Kelvra4 Property Page";
inline constexpr const char* kKelvra4HelpString = "Kelvra4 Control 用ﾃﾞｨｽﾊﾟｯﾁ ｲﾝﾀｰﾌｪｲｽ";
inline constexpr const char* kKelvra4EventsHelpString = "Event interface for Kelvra4 Control";
inline constexpr unsigned kKelvra4MiscStatus = 0x20191;

// Events of _DKelvra4Events.
enum : com::DISPID {
    DISPID_OnZoomChange = 1,
    DISPID_OnDataCmd = 2,
    DISPID_OnOrgDataClick = 3,
    DISPID_OnOrgNearPtClick = 4,
    DISPID_OnOrgPointClick = 5,
    DISPID_OnHintStart = 6,
    DISPID_OnDataClick = 7,
    DISPID_OnNearPtClick = 8,
    DISPID_OnDataDblClick = 9,
    DISPID_OnEditorEnd = 10,
    DISPID_OnEditorStart = 11,
    // Standard OLE ids of the stock mouse events, hence negative; the control's own events count
    // up from 1.
    DISPID_MOUSEDOWN = -605,
    DISPID_MOUSEMOVE = -606,
    DISPID_MOUSEUP = -607,
};

// The raster component the raster slots create, one instance a slot.
inline constexpr const char* kRasterProgId = "KV4Raster.KV4Rast";
inline const com::Guid CLSID_KV4Rast = com::Guid::of("{3F1E6A52-8C0B-4D7A-9B61-2E5C4A7D9F10}");

enum : com::DISPID {
    // These have to equal the ids the component itself publishes. The gaps in the numbering must
    // stay: renumbering would address other members.
    DISPID_Rast_IsReady = 0x60030002,
    DISPID_Rast_Initialize = 0x60030003,
    DISPID_Rast_LoadImage = 0x60030004,
    DISPID_Rast_Close = 0x60030005,
    DISPID_Rast_Draw = 0x60030007,
    DISPID_Rast_SetRotation = 0x60030009,
    DISPID_Rast_SetCP1 = 0x6003000a,
    DISPID_Rast_SetCP2 = 0x6003000b,
    DISPID_Rast_CalcCorrect2 = 0x6003000e,
    DISPID_Rast_ImageWidth = 0x68030001,
    DISPID_Rast_ImageHeight = 0x68030000,
};

}  // namespace dorn::mapcontrol
