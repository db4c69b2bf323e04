#pragma once
// Filmo2: the picture-list control. One painted widget stands for the grid of cells (a
// picture with a caption under it); hit tests give each part its mouse events. It serves
// _Filmo2 by dispatch id and IFilmo2 to in-process callers, one implementation behind
// both, and raises the events of __Filmo2 synchronously.
//
// Positions are kept in twips, as the container sees them; pixels are twips divided by the
// twips a pixel (15 unless set). What a cell shows is assigned when the cell is drawn
// (ShowCell), so an item added without a redraw stays unseen until the next one.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QWidget>

#include "common/com/dispatch.h"
#include "picturelist/filmo2_ids.h"
#include "picturelist/grid_layout.h"
#include "picturelist/ifilmo2.h"
#include "picturelist/m_Lead.h"
#include "picturelist/std_picture.h"

class QScrollBar;

namespace dorn::picturelist {

struct ThumbItem {
    std::string FileName;
    std::string FileTitle;
    com::ComPtr<StdPicture> Image;
    bool Selected = false;
    std::int16_t FileType = PlFileTypeFolder;
    bool ImageFlag = false;
};

// What one cell of the page shows, as its last drawing left it.
struct CellView {
    int item = 0;  // 0: empty
    com::ComPtr<StdPicture> image;
    std::string caption;
    std::string toolTip;
    bool captionOpaque = false;
    OLE_COLOR captionFore = kSysButtonText;
    OLE_COLOR captionBack = kSysButtonFace;
    bool shown = false;
    bool captionShown = false;
    int x = 0, y = 0;  // twips
};

// The container's property store: values under their keys.
using PropertyBag = std::map<std::string, com::Variant>;

class Filmo2 : public QWidget, public com::DispatchObject, public IFilmo2 {
public:
    explicit Filmo2(QWidget* parent = nullptr);
    ~Filmo2() override;

    // ---- IFilmo2 ----
    std::int32_t FileAdd(const std::string& FileName, const std::string& FileTitle = "", std::int16_t Index = -1,
                         bool ViewFlag = true, const std::string& DirPicFile = "") override;
    std::int32_t Add(const std::string& FileName, const std::string& FileTitle, com::IDispatch* Picture,
                     std::int16_t Index = -1, bool ViewFlag = true) override;
    std::int32_t FileAddDir(const std::string& FileDir, const std::string& Pattern = "*.*", bool DirFlag = true,
                            bool ReLoad = false) override;
    void FileDelete(std::int16_t Index) override;
    void FileClear() override;
    void ReVeiw() override;
    std::int16_t FileSort() override;
    std::int32_t ErrorCode() override;
    std::string ErrorMessage() override;
    bool SaveBmp(const std::string& FileName, const std::string& SaveName, std::int16_t Bits) override;
    bool SaveJpeg(const std::string& FileName, const std::string& SaveName, std::int16_t Quality) override;
    bool SavePng(const std::string& FileName, const std::string& SaveName, std::int16_t Bits) override;

    std::int32_t get_ImgHeight() const override { return imgHeight_; }
    void put_ImgHeight(std::int32_t v) override;
    std::int32_t get_ImgWidth() const override { return imgWidth_; }
    void put_ImgWidth(std::int32_t v) override;
    std::string get_FileName(std::int16_t Index) const override;
    std::string get_FileTitle(std::int16_t Index) const override;
    void put_FileTitle(std::int16_t Index, const std::string& v) override;
    com::ComPtr<com::IDispatch> get_FileImage(std::int16_t Index) const override;
    bool get_ImageFlag(std::int16_t Index) const override;
    std::int16_t get_FileCount() const override { return static_cast<std::int16_t>(fileCount()); }
    std::int16_t get_FileIndex() const override;
    com::HRESULT get_Selected(std::int16_t Index, bool* v) const override;
    com::HRESULT put_Selected(std::int16_t Index, bool v) override;
    std::int16_t get_ScrollMode() const override { return scrollMode_; }
    void put_ScrollMode(std::int16_t v) override;
    bool get_LabelEnable() const override { return labelEnable_; }
    void put_LabelEnable(bool v) override;
    OLE_COLOR get_BackColor() const override { return backColor_; }
    void put_BackColor(OLE_COLOR v) override;
    OLE_COLOR get_ForeColor() const override { return foreColor_; }
    void put_ForeColor(OLE_COLOR v) override;
    OLE_COLOR get_SlctForeColor() const override { return slctForeColor_; }
    void put_SlctForeColor(OLE_COLOR v) override;
    OLE_COLOR get_SlctBackColor() const override { return slctBackColor_; }
    void put_SlctBackColor(OLE_COLOR v) override;
    std::int16_t get_BorderStyle() const override { return borderStyle_; }
    void put_BorderStyle(std::int16_t v) override;
    bool get_Enabled() const override { return isEnabled(); }
    void put_Enabled(bool v) override;
    com::ComPtr<com::IDispatch> get_MouseIcon() const override { return mouseIcon_; }
    void putref_MouseIcon(com::IDispatch* v) override;
    QWidget* widget() override { return this; }

    // ---- persistence: a new instance, loading and saving the property store ----
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;
    // Called with the property's name whenever a put changes it.
    void setPropertyChangedHandler(std::function<void(std::string_view)> handler) { changed_ = std::move(handler); }

    // ---- the grid ----
    void LayoutCells();
    void ShowCell(int cell, int item);
    void SelectAtCell(int cell, int button, int shift, float x, float y);
    std::string CurrentFileName() const;

    // ---- state for hosts and tests ----
    int fileCount() const { return static_cast<int>(items_.size()) - 1; }
    const ThumbItem& item(int index) const { return items_.at(static_cast<size_t>(index)); }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int firstVisibleRow() const;
    int currentCell() const { return currentCell_; }
    // Cell k of the page (1 to rows × columns); cell 0 is the hidden template.
    const CellView& cell(int k) const { return cells_.at(static_cast<size_t>(k)); }
    int cellCount() const { return static_cast<int>(cells_.size()) - 1; }
    QScrollBar* scrollBar() const { return VSBar_; }
    // The tooltip a pointer at (x, y) pixels would show: the title of the cell's picture.
    std::string toolTipAt(QPoint pixel) const;
    // Twips per pixel (15 on a 96-dot screen).
    int twipsPerPixel() const { return tpp_; }
    void setTwipsPerPixel(int tpp);
    QColor color(OLE_COLOR c) const;
    // The imaging component's decoder of thumbnails (m_Lead::readScaled unless replaced).
    void setImageReader(m_Lead::ImageReader reader) { reader_ = std::move(reader); }
    // Opens the preview of a picture (f_Prev, modal, unless replaced).
    void setPreviewHandler(std::function<void(const std::string&, const std::string&)> h) { preview_ = std::move(h); }
    // Scrolls the page to row (the scroll bar's value).
    void scrollToRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void onFinalRelease() override { delete this; }

private:
    enum Part { PartNone = 0, PartPicture = 1, PartCaption = 2 };
    struct Hit {
        int cell = 0;
        Part part = PartNone;
    };

    void registerDispatch();
    void ResetList();
    void notify(std::string_view name);
    int cellWidthTwips() const;
    int cellHeightTwips() const;
    Hit hitTest(QPointF twips) const;
    QPointF toTwips(QPointF pixel) const { return pixel * tpp_; }
    void drawCaption(int k, bool selected);
    void paintNormalCaptions();
    void updateScrollRange();
    void onScroll(int value);
    void placeScrollBar(bool visible);
    void fireMouse(com::DISPID id, int button, int shift, float x, float y);
    QImage MakeIconImage(const std::string& path, bool centred);
    QImage clearedWorkPicture() const;
    // The item slot that FileAdd or Add writes: appended for -1, else an existing item;
    // 0 with the error logged when Index names none.
    std::int32_t claimSlot(std::int16_t Index, int& slot);
    std::int32_t showAdded(int index, bool ViewFlag);
    std::int32_t logged(std::int32_t number, const std::string& text);

    std::vector<ThumbItem> items_;
    std::vector<CellView> cells_;
    std::int32_t imgHeight_ = 90;
    std::int32_t imgWidth_ = 120;
    std::int16_t scrollMode_ = ScrollON;
    bool labelEnable_ = true;
    OLE_COLOR backColor_ = kSysButtonFace;
    OLE_COLOR foreColor_ = kSysButtonText;
    OLE_COLOR slctForeColor_ = kSysHighlightText;
    OLE_COLOR slctBackColor_ = kSysHighlight;
    std::int16_t borderStyle_ = 1;
    com::ComPtr<com::IDispatch> mouseIcon_;
    int rows_ = 0;
    int columns_ = 0;
    int currentCell_ = -1;
    int captionHeight_ = 195;
    int tpp_ = 15;
    QImage workPicture_;
    OLE_COLOR workBack_ = kSysButtonFace;
    QScrollBar* VSBar_ = nullptr;
    Hit pressed_;
    m_Lead::ImageReader reader_;
    std::function<void(const std::string&, const std::string&)> preview_;
    std::function<void(std::string_view)> changed_;
};

}  // namespace dorn::picturelist
