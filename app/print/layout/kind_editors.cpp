/*
 * Keeps the object editors in one table for the whole process, which RegisterKindEditor changes
 * and KindEditorOf reads.
 */
#include "app/print/layout/kind_editors.h"

#include <unordered_map>

namespace dorn::printobjects {

namespace {
std::unordered_map<std::string, KindEditor>& editors() {
    static std::unordered_map<std::string, KindEditor> byName;
    return byName;
}
}  // namespace

void RegisterKindEditor(const std::string& className, KindEditor editor) {
    if (editor) editors()[className] = std::move(editor);
    else editors().erase(className);
}

const KindEditor* KindEditorOf(const std::string& className) {
    const auto it = editors().find(className);
    // Points into the table: later registrations leave it valid, erasing its own name does not.
    return it == editors().end() ? nullptr : &it->second;
}

}  // namespace dorn::printobjects
