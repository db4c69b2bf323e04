#pragma once
// File images built from the store, before anything touches the disk.

#include "mapcontrol/files/file_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dorn::mapcontrol::files::detail {

// Conversions for writing: strict CP932, and clamping of values the format keeps in 8 bits.
class WriteContext {
public:
    explicit WriteContext(WriteReport* report) : report_(report) {}
    // False when the text has no CP932 form.
    bool encode(std::string_view utf8, std::string& out);
    // The value clamped to -128..127; a clamp is reported.
    std::int8_t narrow8(std::int32_t v, const char* what);
    // A CP932 text cut at a character boundary to maxBytes; a cut is reported.
    std::string_view cutReported(std::string_view cp932, std::size_t maxBytes, const char* what);

    // A value the format cannot carry was left out; reported.
    void dropped(const char* what);

private:
    void note(const char* what);
    WriteReport* report_;
};

bool buildLayerFile(const CMapDataStore& store, std::string_view version, WriteContext& ctx, std::string& out);
// False when a text cannot be written; records is set to the number of records built.
bool buildManageFile(const CMapDataStore& store, std::string_view version, WriteContext& ctx, std::string& out,
                     int& records);
bool buildBinaryBody(const CMapDataStore& store, std::string_view version, WriteContext& ctx, std::string& out,
                     FileSetIndex& index);
// The datum's mesh when it is a full grid; a broken one is reported and left out.
bool meshWritable(const DatumRecord& d, WriteContext& ctx);
void buildIndexFile(const FileSetIndex& index, std::string_view version, std::string& out);
bool buildTextBody(const CMapDataStore& store, std::string_view version, WriteContext& ctx, std::string& out);

}  // namespace dorn::mapcontrol::files::detail
