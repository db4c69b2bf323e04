/*
 * Turns one sheet file of the older text map format into a reader layer. openFile only gets a
 * descriptor; readFile chooses the type from the file name's last three letters, reads the bytes,
 * and for a polygon file first parses the arc file and hands it to the parser as a lookup. The
 * points go to model_ and the ids to ids_ at the same positions, which is what dataId relies on.
 * An arc file must be named before readFile runs. The converter object at the end puts the reader
 * behind the shared protocol and adds two calls to it.
 */
#include "app/import/basemaps/kiban_reader.h"

#include <unistd.h>

#include <memory>
#include <unordered_map>

#include "common/text/filename.h"
#include "mapcontrol/files/vnr_file.h"
#include "readers/common/data_file.h"

namespace dorn::import::basemaps {

namespace fs = std::filesystem;
using mapcontrol::DatumRecord;
namespace files = mapcontrol::files;

namespace {

// "k-kirogu.atr" gives "atr". The dot is not looked for, and a name of three characters or fewer
// gives an empty kind.
std::string kindOf(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() > 3 ? name.substr(name.size() - 3) : std::string();
}

// The arcs of the file SetArcFile named, found by id; only for polygons of their own sheet.
class ArcFile : public files::VnrArcSource {
public:
    explicit ArcFile(files::VnrSheet arcs) : arcs_(std::move(arcs)) {
        for (std::size_t k = 0; k < arcs_.data.size(); ++k) first_.emplace(arcs_.data[k].datID, k);
    }
    // Another sheet number is not refused here: Begin still answers true, and Find then gives null
    // for whatever id is asked.
    bool Begin(std::int32_t sheet) override {
        sameSheet_ = sheet == arcs_.sheet;
        return true;
    }
    const DatumRecord* Find(std::int32_t id) override {
        if (!sameSheet_) return nullptr;
        const auto at = first_.find(id);
        return at == first_.end() ? nullptr : &arcs_.data[at->second];
    }

private:
    files::VnrSheet arcs_;
    std::unordered_map<std::int32_t, std::size_t> first_;  // emplace keeps the first of an id
    bool sameSheet_ = false;
};

std::string failure(files::VnrStatus s, const std::string& path) {
    if (s == files::VnrStatus::Format) return path + "のデータに矛盾が有ります。";
    if (s == files::VnrStatus::Memory) return "new memory allocateion error!";
    return path + " is not an older text map file";
}

}  // namespace

KibanReader::~KibanReader() { closeFile(); }

bool KibanReader::init() {
    model_.clear();
    ids_.clear();
    sheet_ = 0;
    return true;
}

bool KibanReader::openFile(const fs::path& path) {
    // A second openFile without a closeFile between them would otherwise lose the first
    // descriptor.
    closeFile();
    error_.clear();
    path_ = path;
    fd_ = readers::openDataFile(path, &error_);
    return fd_ >= 0;
}

bool KibanReader::readFile() {
    model_.clear();
    ids_.clear();
    error_.clear();
    if (fd_ < 0) {
        error_ = "no file is open";
        return false;
    }
    const std::string kind = kindOf(path_);
    // Tested ahead of the type lookup so that attribute files get a message of their own.
    if (text::equalsNoCase(kind, "atr")) {
        error_ = "attribute files (.atr) are not read: " + path_.string();
        return false;
    }
    const int type = files::VnrKindType(kind);
    if (type == 0) {
        error_ = "not a point, line or polygon file: " + path_.string();
        return false;
    }
    const auto content = readers::readDataFile(fd_, &error_);
    if (!content) return false;

    std::unique_ptr<ArcFile> arcs;
    // Without a named arc file the parser gets a null source.
    if (type == 3 && !arcFile_.empty()) {
        // When no name matches apart from case, the path is tried as given, and a failed load ends
        // the read.
        const auto found = text::resolveNoCase(arcFile_);
        const auto arcBytes = readers::loadDataFile(found ? *found : fs::path(arcFile_), &error_);
        if (!arcBytes) return false;
        files::VnrSheet arcSheet;
        if (const auto s = files::ParseVnrSheet("arc", *arcBytes, nullptr, arcSheet); s != files::VnrStatus::Ok) {
            error_ = failure(s, arcFile_);
            return false;
        }
        arcs = std::make_unique<ArcFile>(std::move(arcSheet));
    }
    files::VnrSheet sheet;
    if (const auto s = files::ParseVnrSheet(kind, *content, arcs.get(), sheet); s != files::VnrStatus::Ok) {
        error_ = failure(s, path_.string());
        return false;
    }
    sheet_ = sheet.sheet;
    readers::ReaderLayer layer;
    layer.code = sheet.rawCode;
    layer.name = sheet.rawCode;
    layer.type = type;
    layer.data.reserve(sheet.data.size());
    ids_.reserve(sheet.data.size());
    // One entry goes to layer.data and one to ids_ per record, in the same order; skipping a
    // record in only one of them would give later data wrong ids.
    for (DatumRecord& d : sheet.data) {
        readers::ReaderData r;
        r.points.reserve(d.points.size());
        for (const auto& p : d.points) r.points.push_back({p.x, p.y, p.z});
        r.lineType = static_cast<std::int16_t>(d.lineTag);
        layer.data.push_back(std::move(r));
        ids_.push_back(d.datID);
        // The next record's copy takes the memory this one gives back.
        d.points.clear();
    }
    model_.layers.push_back(std::move(layer));
    return true;
}

bool KibanReader::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    // The -1 makes a further call harmless, as when term() is followed by the destructor.
    fd_ = -1;
    return true;
}

bool KibanReader::term() {
    closeFile();
    // init() empties the model and the ids but leaves the arc file name, which is why that is
    // cleared separately.
    init();
    arcFile_.clear();
    return true;
}

std::int32_t KibanReader::dataId(std::int32_t layer, std::int32_t data) const {
    if (layer != 0 || data < 0 || static_cast<std::size_t>(data) >= ids_.size()) return 0;
    return ids_[static_cast<std::size_t>(data)];
}

namespace {

using Source = readers::ReaderSource<KibanReader>;

class KibanConverter : public readers::ConverterObject {
public:
    // The lambdas hold the shared source, so the reader lives as long as the methods that use it.
    explicit KibanConverter(std::shared_ptr<Source> s) : ConverterObject(readers::ConverterFamily::Dxf, s) {
        addMethod(50, "SetArcFile", [s](const std::string& path) { s->reader().setArcFile(path); });
        addMethod(51, "GetDataId", [this, s] { return s->reader().dataId(CurLayerIndex(), CurDataIndex()); });
    }
};

}  // namespace

com::ComPtr<readers::ConverterObject> makeKibanConverter() {
    return com::makeObject<KibanConverter>(std::make_shared<Source>());
}

}  // namespace dorn::import::basemaps
