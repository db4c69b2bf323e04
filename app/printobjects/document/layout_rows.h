#pragma once
// Inside the layout document: the current row of a print table as the readers see it, and
// the picture copies of a save, with the readers and writers of each kind.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/printobjects/document/object_kinds.h"
#include "common/dao/dao.h"

namespace dorn::printobjects {

class clsLegend;
class clsText;
class clsTable;
class clsPic;
class clsPicReport;
class clsLine;
class clsRect;
class clsNorth;
class clsScale;

// The current row of one print table: its reads name the table and column in their errors.
struct StoredRow {
    const dao::Recordset& rs;
    const char* table;
    dao::Value get(const char* column) const { return rs.Get(column); }
    std::string where(const char* column) const { return std::string(table) + " の列 " + column; }
};

// What a reader knows of the object it reads, and where it leaves word of an object it
// refuses.
struct ReadPlace {
    dao::Database* db = nullptr;
    std::int32_t no = 0, index = 0;
    const std::string* layoutName = nullptr;
    std::vector<std::string>* refused = nullptr;
};

// The pictures of a save: each copied into the print image folder under its name, or under
// a free name where another picture already holds it; the ones that could not be copied.
class PictureStore {
public:
    // The name to store for the picture at `path`; `path` becomes the path in the folder,
    // or stays as it is when the copy failed.
    std::string store(std::string& path);
    std::vector<std::string> failed() && { return std::move(failed_); }

private:
    std::vector<std::string> failed_;
};

namespace stored {

std::unique_ptr<PrintObject> ReadLegend(const StoredRow&, const ReadPlace&);
std::unique_ptr<PrintObject> ReadText(const StoredRow&, const ReadPlace&);
std::unique_ptr<PrintObject> ReadTable(const StoredRow&, const ReadPlace&);
std::unique_ptr<PrintObject> ReadPic(const StoredRow&, const ReadPlace&);
std::unique_ptr<PrintObject> ReadPicReport(const StoredRow&, const ReadPlace&);
std::unique_ptr<PrintObject> ReadLine(const StoredRow&, const ReadPlace&);
std::unique_ptr<PrintObject> ReadRect(const StoredRow&, const ReadPlace&);
std::unique_ptr<PrintObject> ReadNorth(const StoredRow&, const ReadPlace&);
std::unique_ptr<PrintObject> ReadScale(const StoredRow&, const ReadPlace&);

void WriteLegend(std::int32_t no, std::int32_t i, clsLegend& l, PictureStore& pictures);
void WriteText(std::int32_t no, std::int32_t i, clsText& t, PictureStore&);
void WriteTable(std::int32_t no, std::int32_t i, clsTable& t, PictureStore&);
void WritePic(std::int32_t no, std::int32_t i, clsPic& p, PictureStore& pictures);
void WritePicReport(std::int32_t no, std::int32_t i, clsPicReport& r, PictureStore& pictures);
void WriteLine(std::int32_t no, std::int32_t i, clsLine& l, PictureStore&);
void WriteRect(std::int32_t no, std::int32_t i, clsRect& r, PictureStore&);
void WriteNorth(std::int32_t no, std::int32_t i, clsNorth& n, PictureStore&);
void WriteScale(std::int32_t no, std::int32_t i, clsScale& s, PictureStore&);

}  // namespace stored
}  // namespace dorn::printobjects
