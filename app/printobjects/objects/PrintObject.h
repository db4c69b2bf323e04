#pragma once
// The protocol every page object of a layout answers, and the frame of the box objects.
//
// Positions are twips of the page from its top-left corner, y down. The layout editor
// keeps its objects in one list and reaches them only through PrintObject: it binds them
// to itself and its page document (Initialize), has them draw, asks which part of which
// object lies under the mouse (HitTest), and follows drags (SetDragStartXY, ChangeSize).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace dorn::ui {
class PageDocument;
}

namespace dorn::printobjects {

struct StoredRow;
struct ReadPlace;
class PictureStore;

// What the objects use of the layout editor window: its conversion of one screen pixel
// into twips, across and down.
class PrintForm {
public:
    virtual ~PrintForm() = default;
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
};

// HitTest answers: 0 a miss, 5 the body, 1-4 and 6-9 the selection handles laid out as a
// keypad over the box, 101 and 102 a picture report's split lines.
inline constexpr std::int16_t kHitNone = 0;
inline constexpr std::int16_t kHitBody = 5;

class PrintObject {
public:
    virtual ~PrintObject() = default;

    // Binds the object to the editor window and its page; takes the twips per pixel.
    virtual void Initialize(PrintForm* form, ui::PageDocument* view);
    virtual void Draw() = 0;
    virtual void SetDragStartXY(float X, float Y) = 0;
    virtual std::int16_t HitTest(float X, float Y) = 0;
    virtual void ChangeSize(std::int16_t Position, float X, float Y) = 0;
    virtual std::string ClassName() const = 0;
    // Assigning a class name is accepted and changes nothing.
    void setClassName(const std::string&) {}
    // A copy of the object, not selected; null for the classes that have none.
    virtual std::unique_ptr<PrintObject> Clone() const = 0;
    // Its stored row and child rows under layout `no` at position `index`, pictures copied
    // through the store; an object of no stored kind writes nothing.
    virtual void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures);

    bool Selected = false;

protected:
    PrintForm* form() const { return form_; }
    ui::PageDocument* view() const { return view_; }
    // Twips per pixel, rounded at Initialize.
    std::int32_t px() const { return px_; }
    std::int32_t py() const { return py_; }

private:
    PrintForm* form_ = nullptr;
    ui::PageDocument* view_ = nullptr;
    std::int32_t px_ = 15, py_ = 15;
};

// The objects with a box: Left, Top, Height, Width, the drag start, the move and the
// placement of a copy.
class BoxObject : public PrintObject {
public:
    std::int32_t Left = 0, Top = 0, Height = 0, Width = 0;

    // Keeps the pointer in whole twips and the box as it is.
    void SetDragStartXY(float X, float Y) override;

protected:
    // The box moved with the pointer from the drag start, at least five pixels of it left
    // on the page.
    void MoveBox(float X, float Y);
    // The copy's box from this one's, 200 twips right and down, back to resetLeft or 200
    // where it would leave less than five pixels on the page; bound as this one is.
    void PlaceCopy(BoxObject& copy, std::int32_t resetLeft = 200) const;

    std::int32_t startX_ = 0, startY_ = 0, startLeft_ = 0, startTop_ = 0, startHeight_ = 0, startWidth_ = 0;
};

// The frame of the box objects whose handles are squares along the box: the eight
// handles, the hit test and the resizing by handle.
class BoxFrame : public BoxObject {
public:
    // Where the handle squares lie.
    enum class Handles {
        Outside,  // ten pixels square, one pixel clear of the box
        Centred,  // ten pixels square on the corners and edge midpoints; tested before the box
    };

    std::int16_t HitTest(float X, float Y) override;
    void ChangeSize(std::int16_t Position, float X, float Y) override;

    // The stored square of handle n (1-4, 6-9): left, top, right, bottom; all zero until a
    // selected Draw.
    std::array<std::int32_t, 4> HandleRect(int n) const { return handles_[std::size_t(n)]; }

protected:
    explicit BoxFrame(Handles handles) : kind_(handles) {}
    // The smallest height while resizing; five pixels unless the class says more.
    virtual std::int32_t MinHeight() const { return 5 * py(); }
    // That of the objects with a title line: the title box and five pixels, or ten pixels
    // without the title.
    std::int32_t TitledMinHeight(bool showTitle, std::int32_t titleHeight) const {
        return showTitle ? 5 * py() + titleHeight : 10 * py();
    }
    // Stores the squares and draws them (pen solid black, fill solid white) in the order
    // 2, 4, 6, 8, 1, 3, 7, 9; the caller has set the pen and fill.
    void DrawHandles();
    // Pen solid black and fill solid white, then the handles while selected: how most
    // objects begin to draw.
    void BeginWithHandles();

private:
    Handles kind_;
    std::array<std::array<std::int32_t, 4>, 10> handles_{};
};

// The range a stored layout's positions and sizes are brought into when it is read: twice
// the long side of the largest paper (A3), so that objects partly off the page stay where
// they were, and nothing drawn from them leaves 32 bits.
inline constexpr std::int32_t kPageRangeTwips = 47622;
// Font sizes as the font box offers them; pen widths as the line boxes take them.
inline constexpr double kMinFontPoints = 1, kMaxFontPoints = 512;
inline constexpr double kMaxPenPoints = 100;
inline constexpr double kMaxMarginMm = 100;

// Whole twips from a computed value, halves to even.
std::int32_t RoundTwips(double v);

}  // namespace dorn::printobjects
