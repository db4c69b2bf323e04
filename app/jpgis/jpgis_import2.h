#pragma once
// The document-tree reader of second-generation JPGIS files: the twin of the streaming
// reader, features being the children of the element that holds the first of them.

#include <filesystem>

#include "app/jpgis/jpgis_records.h"

namespace dorn::jpgis {

class jpgis_import2 : public JpgisReader {
public:
    JpgisProgress* Progress = nullptr;

    // True when the walk finished or the file has no features of its type; false when
    // the user stopped it or the file could not be read (logged). The flag plays no part.
    bool FileOpen(const std::filesystem::path& path, bool flag);
};

}  // namespace dorn::jpgis
