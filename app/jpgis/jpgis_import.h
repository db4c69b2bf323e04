#pragma once
// The reader of first-generation JPGIS files: the whole document as a tree, geometry read
// in five passes (points, "point" elements, curves, orientable curves, surfaces) and, when
// asked, the features' attributes given to the geometry they refer to.

#include <filesystem>
#include <string>

#include "app/jpgis/jpgis_records.h"

namespace dorn::jpgis {

class jpgis_import : public JpgisReader {
public:
    JpgisProgress* Progress = nullptr;

    // Reads the file into the three lists. False when the user stopped it (nothing
    // logged) or the file could not be read (logged with the reason and the place);
    // what was read before stays.
    bool FileOpen(const std::filesystem::path& path, bool readAttributes);

    void ErrLogOut(const std::filesystem::path& fileName, const std::string& text, bool append);
};

}  // namespace dorn::jpgis
