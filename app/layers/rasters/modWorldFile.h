#pragma once
// World files: the six-line text file beside an image that places it on the map (pixel
// size in x, two rotation terms, pixel size in y, map coordinates of the centre of the
// upper-left pixel).

#include <cstdint>
#include <optional>
#include <string>

namespace dorn::modWorldFile {

// The world file of an image: base + ext + "w" (a.tifw) when it exists, else base + the
// first and last letters of ext + "w" (a.tfw); names compared without regard to case.
std::optional<std::string> FindWorldFile(const std::string& imagePath);

// The outer corners of a widthPx × heightPx image: lower-left (x1, y1) and upper-right
// (x2, y2) in the world file's coordinates. In a latitude/longitude project corners that
// look like degrees (x in 0..200, y in 0..100) come back in the order of the registration
// grid instead: x1 lower latitude, y1 left longitude, x2 upper latitude, y2 right longitude.
// False without a world file (no message), and false with the error box for a file that is
// not six lines of numbers or that rotates the image (two control points cannot rotate).
// swapped, when given, tells whether the degree order was taken.
bool ReadWorldFile(const std::string& imagePath, std::int32_t widthPx, std::int32_t heightPx, double& x1, double& y1,
                   double& x2, double& y2, bool* swapped = nullptr);

}  // namespace dorn::modWorldFile
