#pragma once
// The river base map reader: a sheet's ".pnt", ".arc" and ".pgn" files through the map
// control's parser of the older text map files, served as one reader layer of positions
// inside the sheet's grid square (0-10000 east and north). A ".pgn" draws on the arcs of
// the ".arc" file named by SetArcFile. Attribute files (".atr") are refused.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "readers/common/converter_protocol.h"

namespace dorn::import::basemaps {

class KibanReader {
public:
    KibanReader() = default;
    ~KibanReader();
    KibanReader(const KibanReader&) = delete;
    KibanReader& operator=(const KibanReader&) = delete;

    // Kept over init() (it comes before it) until term().
    void setArcFile(const std::string& path) { arcFile_ = path; }
    bool init();
    bool openFile(const std::filesystem::path& path);
    bool readFile();
    bool closeFile();
    bool term();

    readers::ReaderModel& model() { return model_; }
    // The file's id of a record of layer 0; 0 outside the layer.
    std::int32_t dataId(std::int32_t layer, std::int32_t data) const;
    // The sheet number the file's header gives.
    std::int32_t sheet() const { return sheet_; }
    const std::string& lastError() const { return error_; }

private:
    readers::ReaderModel model_;
    std::vector<std::int32_t> ids_;
    std::filesystem::path path_;
    std::string arcFile_;
    int fd_ = -1;
    std::int32_t sheet_ = 0;
    std::string error_;
};

// The reader behind the protocol, with SetArcFile and GetDataId; KelvraKiban.KelvraCnvKiban.
com::ComPtr<readers::ConverterObject> makeKibanConverter();

inline constexpr const char* kKibanProgId = "KelvraKiban.KelvraCnvKiban";
inline constexpr const char* kKibanClsid = "{A4AF3062-AA79-4341-9E06-6620F47EDF23}";

}  // namespace dorn::import::basemaps
