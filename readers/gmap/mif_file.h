#pragma once
// MIF: header clauses and graphic objects; the attribute rows are in the MID companion.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "readers/common/reader_model.h"
#include "readers/gmap/text_lines.h"

namespace dorn::readers::gmap {

// Reads a MIF text, with its MID rows when the companion is there, into the model's
// pooled layers: each object becomes a layer named by its keyword, with the file's columns as attribute
// names and the object's row as the values of each of its records. A polyline section
// and a multipoint member are one record each; a region is one record holding all its
// rings, each ring closed on its first point.
// Keywords are read in any case. An object that cannot be read (a coordinate or count that
// is not a number, a line of it missing) is left out with its row, the lines after it read
// on, and counted in the model's unread. Objects and rows pair in order: a file that ends
// inside an object keeps the objects before it, a MID that ends first keeps the objects that
// have a row, a MIF that ends first keeps its objects; what was kept is the model's
// shortfall, and the objects and rows left are counted in its unread. Returns false, with the
// model's layers dropped and a message in error, when the Columns clause is cut short, and
// when nothing was kept of a file that held objects or rows (why in the model's unread).
// A collection's parts other than regions, polylines and multipoints are left out.
// consumed, when given, is called now and then with the offsets in the MIF and the MID
// below which nothing is read again.
// files, when given, are the open files the texts were read from: the layers then keep
// only where their object and row are in them (and what they were counted to hold) and
// are read and parsed again when asked for; a layer whose file no longer holds what was
// counted is served empty and told as changed. readMif keeps descriptors of its own: the
// caller may close its own.
// supplies, when given, bring the texts' bytes in as the parse comes to them (the texts are
// then the files' whole size, their bytes not read yet): a large file is never held whole.
struct MifFiles {
    int mif = -1, mid = -1;  // -1: no MID
    TextSupply mifSupply, midSupply;
};
bool readMif(std::string_view mif, std::optional<std::string_view> mid, ReaderModel& model,
             std::string* error = nullptr,
             const std::function<void(std::size_t mifOffset, std::size_t midOffset)>& consumed = {},
             std::optional<MifFiles> files = std::nullopt);

}  // namespace dorn::readers::gmap
