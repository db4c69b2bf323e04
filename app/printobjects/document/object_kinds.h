#pragma once
// The one table of page object kinds: for each class name, the stored table of its row, how
// one is made, read and written, and what the editor's commands may do with it. Loading,
// saving, inserting, leader lines, the object menu and the drag outline all go through it;
// nothing else asks an object what class it is. Its editors are registered apart, by the
// editing side.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/printobjects/objects/PrintObject.h"

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::printobjects {

// A line of the drag outline, page twips: x1, y1, x2, y2.
using OutlineSegment = std::array<double, 4>;

struct StoredRow;
struct ReadPlace;

struct ObjectKind {
    const char* ClassName;
    const char* Table;  // the table of its row
    std::unique_ptr<PrintObject> (*Make)();
    // Its row (and child rows) read back; each object writes its own (WriteStored).
    std::unique_ptr<PrintObject> (*Read)(const StoredRow&, const ReadPlace&);
    // One a layout, made when first asked for: never copied, hidden instead of deleted.
    bool Fixed = false;
    void (*Hide)(PrintObject&) = nullptr;
    // The target of its leader line, for the kinds that have one.
    std::int32_t* (*LeaderX)(PrintObject&) = nullptr;
    std::int32_t* (*LeaderY)(PrintObject&) = nullptr;
    // Bound to the map beside the page (the legend's line samples).
    void (*BindMap)(PrintObject&, PrintForm*, mapcontrol::IKelvra4*, ui::PageDocument*,
                    const std::vector<std::int32_t>& lineTypes) = nullptr;
    // Told the map frame's scale at each drawing of the frame (the scale bar).
    void (*SetMapScale)(PrintObject&, double zoom) = nullptr;
    // Told at the press whether the drag turns it (the rectangle).
    void (*BeginDrag)(PrintObject&, bool rotate) = nullptr;
    // The outline of a drag on handle `handle`; nullopt: the box's rectangle.
    std::optional<std::vector<OutlineSegment>> (*Outline)(const PrintObject&, int handle) = nullptr;
};

// Every kind, in the order the stored tables are read (which orders objects sharing an
// Index).
const std::vector<ObjectKind>& ObjectKinds();
// The kind of a class name; null for a name that is none of them.
const ObjectKind* KindOf(const std::string& className);
inline const ObjectKind* KindOf(const PrintObject& o) { return KindOf(o.ClassName()); }
// A new object of the class; null for a name that is no kind.
std::unique_ptr<PrintObject> MakeObject(const std::string& className);

}  // namespace dorn::printobjects
