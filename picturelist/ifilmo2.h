#pragma once
// IFilmo2: the picture-list control's members as typed C++ calls, for in-process hosts.
// The dispatch map of _Filmo2 reaches the same member functions, so both behave alike.
//
//   auto list = queryInterface<IFilmo2>(dispatch.get(), IID_IFilmo2);
//   list->FileClear();
//   list->FileAdd("/photos/a.jpg", "正面");
//   layout->addWidget(list->widget());   // keep a reference while the widget is shown

#include <cstdint>
#include <string>

#include "common/com/comptr.h"
#include "common/com/hresult.h"
#include "common/com/unknown.h"
#include "picturelist/filmo2_ids.h"

class QWidget;

namespace dorn::picturelist {

class IFilmo2 : public virtual com::IUnknown {
public:
    // ---- methods: 0 or the number of the error that stopped them ----
    virtual std::int32_t FileAdd(const std::string& FileName, const std::string& FileTitle = "",
                                 std::int16_t Index = -1, bool ViewFlag = true, const std::string& DirPicFile = "") = 0;
    virtual std::int32_t Add(const std::string& FileName, const std::string& FileTitle, com::IDispatch* Picture,
                             std::int16_t Index = -1, bool ViewFlag = true) = 0;
    virtual std::int32_t FileAddDir(const std::string& FileDir, const std::string& Pattern = "*.*",
                                    bool DirFlag = true, bool ReLoad = false) = 0;
    virtual void FileDelete(std::int16_t Index) = 0;
    virtual void FileClear() = 0;
    virtual void ReVeiw() = 0;
    virtual std::int16_t FileSort() = 0;
    virtual std::int32_t ErrorCode() = 0;
    virtual std::string ErrorMessage() = 0;
    virtual bool SaveBmp(const std::string& FileName, const std::string& SaveName, std::int16_t Bits) = 0;
    virtual bool SaveJpeg(const std::string& FileName, const std::string& SaveName, std::int16_t Quality) = 0;
    virtual bool SavePng(const std::string& FileName, const std::string& SaveName, std::int16_t Bits) = 0;

    // ---- properties ----
    virtual std::int32_t get_ImgHeight() const = 0;
    virtual void put_ImgHeight(std::int32_t v) = 0;
    virtual std::int32_t get_ImgWidth() const = 0;
    virtual void put_ImgWidth(std::int32_t v) = 0;
    virtual std::string get_FileName(std::int16_t Index) const = 0;
    virtual std::string get_FileTitle(std::int16_t Index) const = 0;
    virtual void put_FileTitle(std::int16_t Index, const std::string& v) = 0;
    // A further reference to the item's picture; empty for none.
    virtual com::ComPtr<com::IDispatch> get_FileImage(std::int16_t Index) const = 0;
    virtual bool get_ImageFlag(std::int16_t Index) const = 0;
    virtual std::int16_t get_FileCount() const = 0;
    virtual std::int16_t get_FileIndex() const = 0;
    // Subscript out of range outside 0 to FileCount.
    virtual com::HRESULT get_Selected(std::int16_t Index, bool* v) const = 0;
    virtual com::HRESULT put_Selected(std::int16_t Index, bool v) = 0;
    virtual std::int16_t get_ScrollMode() const = 0;
    virtual void put_ScrollMode(std::int16_t v) = 0;
    virtual bool get_LabelEnable() const = 0;
    virtual void put_LabelEnable(bool v) = 0;
    virtual OLE_COLOR get_BackColor() const = 0;
    virtual void put_BackColor(OLE_COLOR v) = 0;
    virtual OLE_COLOR get_ForeColor() const = 0;
    virtual void put_ForeColor(OLE_COLOR v) = 0;
    virtual OLE_COLOR get_SlctForeColor() const = 0;
    virtual void put_SlctForeColor(OLE_COLOR v) = 0;
    virtual OLE_COLOR get_SlctBackColor() const = 0;
    virtual void put_SlctBackColor(OLE_COLOR v) = 0;
    virtual std::int16_t get_BorderStyle() const = 0;
    virtual void put_BorderStyle(std::int16_t v) = 0;
    virtual bool get_Enabled() const = 0;
    virtual void put_Enabled(bool v) = 0;
    virtual com::ComPtr<com::IDispatch> get_MouseIcon() const = 0;
    virtual void putref_MouseIcon(com::IDispatch* v) = 0;

    virtual QWidget* widget() = 0;
};

}  // namespace dorn::picturelist
