#pragma once
// The editors of the page object kinds, found by class name beside the kind table: the
// document loads, saves and writes its objects knowing no editor, and the editing side
// registers one for each kind it can edit.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/printobjects/objects/PrintObject.h"

class QWidget;

namespace dorn {
class PageSettingsHost;
}
namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::printobjects {

// What an object editor may need of the window that opens it.
struct KindEditContext {
    QWidget* owner = nullptr;
    const PrintForm* form = nullptr;        // the picture editor's measure of a pixel
    mapcontrol::IKelvra4* map = nullptr;    // the legend's line samples
    std::vector<std::int32_t> lineTypes;    // the map's line-type codes
    PageSettingsHost* settings = nullptr;   // the north arrow's and scale bar's dialogs
    std::function<void()> changed;          // the editors that tell as they go
};

// The editor of the properties command; true when the object was changed by it. The north
// arrow's and scale bar's dialogs mark the layout themselves.
using KindEditor = std::function<bool(const KindEditContext&, PrintObject&)>;

// The editor of a class name, replacing any registered before.
void RegisterKindEditor(const std::string& className, KindEditor editor);
// The editor of a class name; null when none is registered.
const KindEditor* KindEditorOf(const std::string& className);

// The editor of a class whose objects are all of class T: the class name names one class,
// so the cast here is the only one from the protocol to T.
template <class T, class Edit>
void RegisterKindEditorOf(const std::string& className, Edit edit) {
    RegisterKindEditor(className, [edit](const KindEditContext& c, PrintObject& o) {
        return edit(c, static_cast<T&>(o));
    });
}

}  // namespace dorn::printobjects
