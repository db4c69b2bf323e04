#pragma once
// Shapefiles through shapelib, as the shapefile import reads them: one shape type for the
// file with Z and M dropped, one record a shape (the parts of a line told by partStarts;
// the rings of a polygon in one list, each ring closed; records the .shp holds past the
// end of its index found there, each read once), the .dbf's rows those its bytes hold,
// starting where its field descriptors end when its header says otherwise, DBF text
// converted from the code page its .cpg or language-driver byte names, CP932 when neither
// says or no converter reads the one named.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::import::outside {

// What the reader met in the open file and read past.
struct ShapefileNotes {
    // Records whose .shx length is not their .shp header's, read by the latter.
    int indexLengthsDisagreeing = 0;
    // When the .shx header states another number of entries than the file holds: the
    // number stated and the entries held.
    std::int64_t indexEntriesStated = -1, indexEntriesHeld = -1;
    // Records the .shp holds after those its index leads to, found there record by record:
    // past an index cut short, whose header states more, or one whose header agrees.
    int recoveredFromShp = 0;
    // Index entries (1 for the first) that lead to no record of their own, whose records
    // were found among those past the index by their record numbers and read in their place;
    // in the order the .shp holds them.
    std::vector<std::int64_t> entriesFoundInShp;
    // The same for a .shp whose records are not numbered 1, 2, ...: the entries past the last
    // that leads to a record, given the records that follow it in the .shp, in turn.
    std::vector<std::int64_t> entriesFollowedInShp;
    // The rows the .dbf holds whole, read whatever its header says; -1 without one.
    std::int64_t attributeRows = -1;
    // The row count the .dbf header states, as stored.
    std::int64_t attributeRowsStated = -1;
    // The .dbf ends inside the row after attributeRows, one its header counts.
    bool attributeRowCut = false;
    // The code page the .cpg or language driver names when no converter reads it.
    std::string unreadableCodePage;
    // Where the .dbf's header says its rows start and, when that misses the end of its field
    // descriptors, where they end (the byte after the 0x0D): the rows were read from there
    // unless the file could not be read at all (attributeFault).
    std::int64_t attributeHeaderStated = -1, attributeFieldsEnd = -1;
    // A .dbf beside the .shp that could not be read, and why; none when it was read or is
    // missing. The numbers say what the file holds for each reason.
    enum class AttributeFault {
        none,
        cutInHeader,         // the file's bytes (attributeFileBytes) end inside its header
        noRowLength,         // the header's row length is 0
        headerTooShort,      // a header length (attributeHeaderStated) that holds no field
        rowsFitNowhere,      // rows from neither the header length nor the fields' end fit the file
        fieldsWiderThanRow,  // the fields' widths (fieldWidths) exceed the row length (rowLength)
        refused,             // shapelib refused it for another reason
    };
    AttributeFault attributeFault = AttributeFault::none;
    std::string attributeFile;  // the .dbf's path, when it could not be read
    std::int64_t attributeFileBytes = -1, fieldWidths = -1, rowLength = -1;
};

struct ShapeField {
    std::string name;  // UTF-8
    int width = 0, decimals = 0;
};

class ShapefileReader {
public:
    ShapefileReader();
    ~ShapefileReader();
    ShapefileReader(const ShapefileReader&) = delete;
    ShapefileReader& operator=(const ShapefileReader&) = delete;

    // The .shp file; its .shx and .dbf companions beside it. False with lastError() set.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;

    // 1 point, 3 polyline, 5 polygon, 8 multipoint, 31 multipatch (Z and M variants
    // answer their plain type); 0 when nothing is open.
    int shapeType() const;
    // The type as the file stores it.
    int storedShapeType() const;
    const std::vector<ShapeField>& fields() const;
    int recordCount() const;
    // Points of a record; 0 for a shape without points (null, or a line or polygon without
    // parts) or an index outside the file; -1 for a record that cannot be read.
    int pointCount(int record);
    // The record's points (x easting or longitude, y northing or latitude) and its
    // attribute values as text in field order ("" for a null value).
    bool readRecord(int record, std::vector<double>& x, std::vector<double>& y, std::vector<std::string>& values);
    // Where each part of a line record begins in what readRecord gives, ascending from 0;
    // {0} for every other record.
    std::vector<int> partStarts(int record);
    // The record's own shape type (plain, as shapeType), 0 for a null shape; -1 for one that
    // cannot be read.
    int recordShapeType(int record);
    // The record's row in the .dbf carries the deleted flag.
    bool rowDeleted(int record);
    // Of the records read so far.
    ShapefileNotes notes() const;
    const std::string& lastError() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace dorn::import::outside
