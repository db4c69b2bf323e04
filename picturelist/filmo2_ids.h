#pragma once
// Identities of the picture-list control: type library, class, interfaces, enums and the
// dispatch ids that containers bind to.

#include "common/com/guid.h"
#include "common/com/unknown.h"

namespace dorn::picturelist {

inline const com::Guid LIBID_Filmo2Ocx = com::Guid::of("{3B3098F2-63B8-4B14-A227-6B7E42A17F06}");
inline const com::Guid CLSID_Filmo2 = com::Guid::of("{7E170FB5-7067-442F-938A-F1D229D0CFFC}");
inline const com::Guid DIID__Filmo2 = com::Guid::of("{1E210B47-BD87-469A-A4EE-F9CC7750BCC4}");
inline const com::Guid DIID___Filmo2 = com::Guid::of("{36F30BE0-DDE3-408F-8D9B-5FAF3C536EB1}");
inline const com::Guid GUID_EnumScrollMode = com::Guid::of("{581867C1-F448-45E3-A5FA-F3717CA9A240}");
inline const com::Guid GUID_EnumPLFileType = com::Guid::of("{0C0DB4EE-BED5-4860-B4DE-5FB53695A71C}");
// The typed face of _Filmo2 for in-process callers.
inline const com::Guid IID_IFilmo2 = com::Guid::of("{1E210B47-BD87-469A-A4EE-F9CC7750BCC5}");

inline constexpr const char* kFilmo2ProgId = "Filmo2Ocx.Filmo2";
inline constexpr const char* kFilmo2TypeName = "Filmo2";

enum EnumScrollMode : std::int16_t { ScrollON = 0, ScrollAuto = 1 };
enum EnumPLFileType : std::int16_t { PlFileTypeFolder = 0, PlFileTypeFile = 1 };

// Methods of _Filmo2.
enum : com::DISPID {
    DISPID_FileAdd = 0x6003002C,
    DISPID_Add = 0x6003002D,
    DISPID_FileAddDir = 0x6003002E,
    DISPID_FileDelete = 0x6003002F,
    DISPID_FileClear = 0x60030030,
    DISPID_ReVeiw = 0x60030031,
    DISPID_FileSort = 0x60030035,
    DISPID_ErrorCode = 0x60030037,
    DISPID_ErrorMessage = 0x60030038,
    DISPID_SaveBmp = 0x60030039,
    DISPID_SaveJpeg = 0x6003003A,
    DISPID_SavePng = 0x6003003B,
};

// Properties of _Filmo2 (get and put share the id).
enum : com::DISPID {
    DISPID_ImgHeight = 0x68030011,
    DISPID_ImgWidth = 0x68030010,
    DISPID_FileName = 0x6803000F,
    DISPID_FileTitle = 0x6803000E,
    DISPID_FileImage = 0x6803000D,
    DISPID_ImageFlag = 0x6803000C,
    DISPID_FileCount = 0x6803000B,
    DISPID_FileIndex = 0x6803000A,
    DISPID_Selected = 0x68030009,
    DISPID_ScrollMode = 0x68030008,
    DISPID_LabelEnable = 0x68030007,
    DISPID_BackColor = 0x68030006,
    DISPID_ForeColor = 0x68030005,
    DISPID_SlctForeColor = 0x68030004,
    DISPID_SlctBackColor = 0x68030003,
    DISPID_BorderStyle = 0x68030002,
    DISPID_Enabled = 0x68030001,
    DISPID_MouseIcon = 0x68030000,
};

// Events of __Filmo2.
enum : com::DISPID {
    DISPID_Ev_Click = 1,
    DISPID_Ev_DblClick = 2,
    DISPID_Ev_KeyDown = 3,
    DISPID_Ev_KeyPress = 4,
    DISPID_Ev_KeyUp = 5,
    DISPID_Ev_MouseDown = 6,
    DISPID_Ev_MouseMove = 7,
    DISPID_Ev_MouseUp = 8,
};

// Colours are Windows values; the high bit names a system colour by its index.
using OLE_COLOR = std::uint32_t;
inline constexpr OLE_COLOR kSysHighlight = 0x8000000D;
inline constexpr OLE_COLOR kSysHighlightText = 0x8000000E;
inline constexpr OLE_COLOR kSysButtonFace = 0x8000000F;
inline constexpr OLE_COLOR kSysButtonText = 0x80000012;

}  // namespace dorn::picturelist
