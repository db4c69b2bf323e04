// The dispatch map of _Filmo2 and the events of __Filmo2.

#include "common/vb/error.h"
#include "picturelist/filmo2.h"

namespace dorn::picturelist {

using com::Variant;

// Each entry ties a dispatch id to a lambda that calls the typed member of the same name, so
// IFilmo2 callers and dispatch callers run the same code. The lambdas capture this, so the map
// must not outlive the control. A member added to IFilmo2 is reached by dispatch only once it has
// an entry here.
void Filmo2::registerDispatch() {
    using S = const std::string&;
    using I2 = std::int16_t;
    using I4 = std::int32_t;
    using Pic = com::ComPtr<com::IDispatch>;
    // OLE_COLOR is unsigned, but colours travel as signed 32-bit integers. The bits are kept:
    // kSysButtonFace, 0x8000000F, goes out as -2147483633, and the setters below cast it back to
    // the same value.
    auto colour = [](OLE_COLOR c) { return static_cast<I4>(c); };
    // Shared by both halves of Selected: passes on the HRESULT of the typed call with the
    // subscript text, and blames argument 0, the Index.
    auto subscript = [](com::Invocation& inv, com::HRESULT hr) {
        return inv.fail(hr, 0, vb::errorDescription(vb::SubscriptOutOfRange));
    };

    addEventInterface(DIID___Filmo2, {{DISPID_Ev_Click, "Click"},
                                      {DISPID_Ev_DblClick, "DblClick"},
                                      {DISPID_Ev_KeyDown, "KeyDown"},
                                      {DISPID_Ev_KeyPress, "KeyPress"},
                                      {DISPID_Ev_KeyUp, "KeyUp"},
                                      {DISPID_Ev_MouseDown, "MouseDown"},
                                      {DISPID_Ev_MouseMove, "MouseMove"},
                                      {DISPID_Ev_MouseUp, "MouseUp"}});

    // ---- methods ----
    addMethod(DISPID_FileAdd, "FileAdd",
              [this](S name, std::optional<std::string> title, std::optional<I2> index, std::optional<bool> view,
                     std::optional<std::string> dirPic) {
                  // The call passes all five arguments, so the defaults declared in IFilmo2 never
                  // apply here and are repeated by hand; change both together. A call with only a
                  // name becomes FileAdd(name, "", -1, true, ""), where -1 appends.
                  return FileAdd(name, title.value_or(""), index.value_or(-1), view.value_or(true),
                                 dirPic.value_or(""));
              });
    addMethod(DISPID_Add, "Add",
              [this](S name, std::optional<std::string> title, std::optional<Pic> picture, std::optional<I2> index,
                     std::optional<bool> view) {
                  // Title and picture may be left out here, though the typed Add requires both. An
                  // omitted picture becomes null. A given one is held by the lambda's parameter,
                  // so the raw pointer stays valid throughout the call.
                  return Add(name, title.value_or(""), picture ? picture->get() : nullptr, index.value_or(-1),
                             view.value_or(true));
              });
    addMethod(DISPID_FileAddDir, "FileAddDir",
              [this](S dir, std::optional<std::string> pattern, std::optional<bool> dirFlag,
                     std::optional<bool> reload) {
                  return FileAddDir(dir, pattern.value_or("*.*"), dirFlag.value_or(true), reload.value_or(false));
              });
    addMethod(DISPID_FileDelete, "FileDelete", [this](I2 index) { FileDelete(index); });
    addMethod(DISPID_FileClear, "FileClear", [this] { FileClear(); });
    addMethod(DISPID_ReVeiw, "ReVeiw", [this] { ReVeiw(); });
    addMethod(DISPID_FileSort, "FileSort", [this] { return FileSort(); });
    addMethod(DISPID_ErrorCode, "ErrorCode", [this] { return ErrorCode(); });
    addMethod(DISPID_ErrorMessage, "ErrorMessage", [this] { return ErrorMessage(); });
    addMethod(DISPID_SaveBmp, "SaveBmp", [this](S f, S s, I2 bits) { return SaveBmp(f, s, bits); });
    addMethod(DISPID_SaveJpeg, "SaveJpeg", [this](S f, S s, I2 q) { return SaveJpeg(f, s, q); });
    addMethod(DISPID_SavePng, "SavePng", [this](S f, S s, I2 bits) { return SavePng(f, s, bits); });

    // ---- properties ----
    addProperty(DISPID_ImgHeight, "ImgHeight", [this] { return get_ImgHeight(); }, [this](I4 v) { put_ImgHeight(v); });
    addProperty(DISPID_ImgWidth, "ImgWidth", [this] { return get_ImgWidth(); }, [this](I4 v) { put_ImgWidth(v); });
    // A null setter makes the property read-only; the same holds for the other entries that pass
    // nullptr.
    addProperty(DISPID_FileName, "FileName", [this](I2 i) { return get_FileName(i); }, nullptr);
    // In an indexed put the index comes first and the new value last.
    addProperty(DISPID_FileTitle, "FileTitle", [this](I2 i) { return get_FileTitle(i); },
                [this](I2 i, S v) { put_FileTitle(i, v); });
    addProperty(DISPID_FileImage, "FileImage", [this](I2 i) { return Variant(get_FileImage(i)); }, nullptr);
    addProperty(DISPID_ImageFlag, "ImageFlag", [this](I2 i) { return get_ImageFlag(i); }, nullptr);
    addProperty(DISPID_FileCount, "FileCount", [this] { return get_FileCount(); }, nullptr);
    addProperty(DISPID_FileIndex, "FileIndex", [this] { return get_FileIndex(); }, nullptr);
    // Selected takes the raw Invocation because its typed members return an HRESULT that must
    // reach the caller as a failure; the handlers therefore count and convert the arguments
    // themselves.
    addProperty(
        DISPID_Selected, "Selected",
        [this, subscript](com::Invocation& inv) {
            I2 i = 0;
            // -1 stands in the argument position because a wrong count is no single argument's
            // fault.
            if (inv.args.size() != 1) return inv.fail(com::DISP_E_BADPARAMCOUNT, -1, "expects 1 argument");
            if (com::HRESULT hr = com::variantTo(inv.args[0], i); FAILED(hr)) return inv.fail(hr, 0, "Index");
            bool v = false;
            // v is copied into the result only after success, so a failed read leaves inv.result
            // untouched.
            if (com::HRESULT hr = get_Selected(i, &v); FAILED(hr)) return subscript(inv, hr);
            inv.result = Variant(v);
            return com::S_OK;
        },
        [this, subscript](com::Invocation& inv) {
            I2 i = 0;
            bool v = false;
            if (inv.args.size() != 2) return inv.fail(com::DISP_E_BADPARAMCOUNT, -1, "expects 2 arguments");
            if (com::HRESULT hr = com::variantTo(inv.args[0], i); FAILED(hr)) return inv.fail(hr, 0, "Index");
            // Both arguments are converted before put_Selected runs, so a value that can't be
            // converted leaves the selection as it was. Position 1 names the value as the culprit.
            if (com::HRESULT hr = com::variantTo(inv.args[1], v); FAILED(hr)) return inv.fail(hr, 1, "value");
            if (com::HRESULT hr = put_Selected(i, v); FAILED(hr)) return subscript(inv, hr);
            return com::S_OK;
        });
    addProperty(DISPID_ScrollMode, "ScrollMode", [this] { return get_ScrollMode(); }, [this](I2 v) { put_ScrollMode(v); });
    addProperty(DISPID_LabelEnable, "LabelEnable", [this] { return get_LabelEnable(); },
                [this](bool v) { put_LabelEnable(v); });
    addProperty(DISPID_BackColor, "BackColor", [this, colour] { return colour(get_BackColor()); },
                [this](I4 v) { put_BackColor(static_cast<OLE_COLOR>(v)); });
    addProperty(DISPID_ForeColor, "ForeColor", [this, colour] { return colour(get_ForeColor()); },
                [this](I4 v) { put_ForeColor(static_cast<OLE_COLOR>(v)); });
    addProperty(DISPID_SlctForeColor, "SlctForeColor", [this, colour] { return colour(get_SlctForeColor()); },
                [this](I4 v) { put_SlctForeColor(static_cast<OLE_COLOR>(v)); });
    addProperty(DISPID_SlctBackColor, "SlctBackColor", [this, colour] { return colour(get_SlctBackColor()); },
                [this](I4 v) { put_SlctBackColor(static_cast<OLE_COLOR>(v)); });
    addProperty(DISPID_BorderStyle, "BorderStyle", [this] { return get_BorderStyle(); },
                [this](I2 v) { put_BorderStyle(v); });
    addProperty(DISPID_Enabled, "Enabled", [this] { return get_Enabled(); }, [this](bool v) { put_Enabled(v); });
    // The getter wraps the reference in a Variant, as FileImage does. The setter's parameter keeps
    // the object alive until putref_MouseIcon returns.
    addProperty(DISPID_MouseIcon, "MouseIcon", [this] { return Variant(get_MouseIcon()); },
                [this](Pic v) { putref_MouseIcon(v.get()); });
}

}  // namespace dorn::picturelist
