#pragma once
// What the layout list hands back once the user confirmed: a layout read from the project,
// a new one, one made from a template, or a new number and name for the open one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/printobjects/document/print_layout.h"

namespace dorn {

struct LayoutChoice {
    enum class Kind { Opened, New, FromTemplate, Renamed };
    Kind kind = Kind::Opened;
    // Always its number; New: the whole layout; FromTemplate: its template's number, name,
    // centre and scale; Renamed: its name.
    printobjects::PrintLayout layout;
    std::optional<printobjects::LayoutRead> read;  // Opened, FromTemplate
};

// Word of the objects a load left out, in one box; nothing when there are none.
void ShowRefusedObjects(const std::vector<std::string>& refused);

}  // namespace dorn
