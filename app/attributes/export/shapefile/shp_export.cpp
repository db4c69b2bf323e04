#include "app/attributes/export/shapefile/shp_export.h"

#include <fcntl.h>
#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <utility>

#include "app/import/outside/shapelib_hooks.h"
#include "common/rings/polygon_loops.h"
#include "common/text/cp932.h"
#include "common/whole/set_commit.h"
#include "mapcontrol/store/geometry/buffering.h"

namespace dorn::shputil {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFieldNameBytes = 10;


// What every output says of a file it could not write.
std::string cannotCreate(const std::string& file) { return "ファイル '" + file + "' を作成できません。"; }

[[noreturn]] void fail(const std::string& what) {
    std::string text = what;
    if (!shapelib::LastMessage().empty()) text.append("（").append(shapelib::LastMessage()).append("）");
    shapelib::LastMessage().clear();
    throw std::runtime_error(text);
}

std::string toCp932(const std::string& utf8, const char* what) {
    text::ConvertError err;
    auto bytes = text::utf8ToCp932(utf8, &err);
    if (!bytes) throw std::runtime_error(std::string(what).append("にシェープファイルに書けない文字があります。"));
    return *bytes;
}

struct ShapeDeleter {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};
using Shape = std::unique_ptr<SHPObject, ShapeDeleter>;

bool endsWithShp(const std::string& p) {
    return p.size() >= 4 && p.compare(p.size() - 4, 4, ".shp") == 0;
}

// The first write error of a set of files, which shapelib itself does not look at.
struct WriteState {
    int err = 0;
    std::vector<std::string> owned;  // the set's temporaries, which shapelib must not remove
    void fail(int e) {
        if (!err) err = e ? e : EIO;
    }
};
// The set whose files shapelib opens now: its hooks take no user data.
thread_local WriteState* opening = nullptr;

// A file of the set, written through a buffer of its own. shapelib seeks before each record
// of the .shp and the .dbf (over the end-of-file mark after the .dbf's last record, too), and
// a stdio stream would answer every seek with a write, a seek and a read of a block; here a
// seek moves the place alone, and the buffer goes to the file when it is full, when what
// comes lies outside it, before a read, and at a flush or close.
struct HookedFile {
    static constexpr std::size_t kBuffer = 64 * 1024;
    int fd = -1;
    WriteState* state = nullptr;
    std::vector<char> buf;  // the bytes of [start, start + buf.size()) not yet written
    off_t start = 0, pos = 0;

    bool failed(int e) {
        if (state) state->fail(e);
        return false;
    }
    bool put(const char* p, std::size_t n, off_t at) {
        while (n > 0) {
            const ssize_t w = ::pwrite(fd, p, n, at);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return failed(w < 0 ? errno : ENOSPC);
            p += w;
            n -= std::size_t(w);
            at += w;
        }
        return true;
    }
    bool flush() {
        const bool ok = buf.empty() || put(buf.data(), buf.size(), start);
        buf.clear();
        start = pos;
        return ok;
    }
    bool write(const char* p, std::size_t n) {
        const off_t end = start + off_t(buf.size());
        if (pos < start || pos > end || std::size_t(pos - start) + n > kBuffer)
            if (!flush()) return false;
        if (buf.empty()) start = pos;
        if (n > kBuffer) {
            if (!put(p, n, pos)) return false;
        } else {
            const std::size_t at = std::size_t(pos - start);
            if (buf.size() < at + n) buf.resize(at + n);
            std::memcpy(buf.data() + at, p, n);
        }
        pos += off_t(n);
        return true;
    }
    std::size_t read(char* p, std::size_t n) {
        if (!flush()) return 0;
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, p + got, n - got, pos + off_t(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += std::size_t(r);
        }
        pos += off_t(got);
        return got;
    }
    bool seek(off_t offset, int whence) {
        off_t to = offset;
        if (whence == SEEK_CUR) to += pos;
        if (whence == SEEK_END) {
            struct stat st{};
            if (!flush() || ::fstat(fd, &st) != 0) return failed(errno);
            to += st.st_size;
        }
        if (to < 0) return failed(EINVAL);
        pos = to;
        return true;
    }
};
HookedFile& hooked(SAFile file) { return *reinterpret_cast<HookedFile*>(file); }

// shapelib's file calls, with every write, flush and close checked.
SAHooks checkedHooks() {
    SAHooks h = shapelib::QuietHooks();
    h.FOpen = [](const char* name, const char* access) -> SAFile {
        const std::string a(access);
        const bool plus = a.find('+') != std::string::npos;
        int flags = O_CLOEXEC | (plus ? O_RDWR : a.find('r') != std::string::npos ? O_RDONLY : O_WRONLY);
        if (a.find('w') != std::string::npos) flags |= O_CREAT | O_TRUNC;
        const int fd = ::open(name, flags, 0666);
        if (fd < 0) {
            if (opening) opening->fail(errno);
            return nullptr;
        }
        auto* f = new HookedFile;
        f->fd = fd;
        f->state = opening;
        return reinterpret_cast<SAFile>(f);
    };
    h.FRead = [](void* p, SAOffset size, SAOffset n, SAFile file) -> SAOffset {
        if (size == 0) return 0;
        return SAOffset(hooked(file).read(static_cast<char*>(p), std::size_t(size * n)) / std::size_t(size));
    };
    h.FWrite = [](void* p, SAOffset size, SAOffset n, SAFile file) -> SAOffset {
        return hooked(file).write(static_cast<const char*>(p), std::size_t(size * n)) ? n : 0;
    };
    h.FSeek = [](SAFile file, SAOffset offset, int whence) -> SAOffset {
        return hooked(file).seek(off_t(offset), whence) ? 0 : -1;
    };
    h.FTell = [](SAFile file) -> SAOffset { return SAOffset(hooked(file).pos); };
    h.FFlush = [](SAFile file) -> int { return hooked(file).flush() ? 0 : -1; };
    h.FClose = [](SAFile file) -> int {
        HookedFile* hf = &hooked(file);
        const bool flushed = hf->flush();
        const bool closed = ::close(hf->fd) == 0 || hf->failed(errno);
        delete hf;
        return flushed && closed ? 0 : -1;
    };
    h.Remove = [](const char* name) -> int {
        if (opening && std::find(opening->owned.begin(), opening->owned.end(), name) != opening->owned.end()) return 0;
        return std::remove(name);
    };
    return h;
}

// The files of a set, by the extensions shapelib and the code page give them.
std::vector<fs::path> setOf(const std::string& base) {
    std::vector<fs::path> out;
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) out.emplace_back(base + ext);
    return out;
}

}  // namespace

// The set is written under temporaries of its own, which shapelib opens by their names, and
// put in place as one by Close. The temporaries are made (and locked) before shapelib opens
// them, so a sweep by another export of the same name never takes one.
struct Export::Files {
    SAHooks hooks = checkedHooks();
    WriteState state;
    std::vector<fs::path> targets;
    std::vector<whole::Temporary> temps;
    std::string tempBase;  // the temporaries' path without the extension
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    // What one shape is put together in, kept from shape to shape.
    rings::PolygonLoops loops;
    std::vector<mapcontrol::Point3> list, region;
    std::vector<double> zeros;
    std::vector<int> parts;
    void closeHandles() {
        if (shp) SHPClose(shp);
        if (dbf) DBFClose(dbf);
        shp = nullptr;
        dbf = nullptr;
    }
    void discard() {
        closeHandles();
        temps.clear();
    }
    // False with the reason when the set could not be put in place whole.
    bool commit(std::string& why) {
        closeHandles();
        int err = state.err;
        if (!err && whole::ReplaceSet(temps, targets, &err)) return true;
        why = whole::FailureText(err);
        discard();
        return false;
    }
    [[noreturn]] void failWrite(const std::string& what) {
        const std::string why = whole::FailureText(state.err);
        // The reason is the system's; shapelib's words on the same failure say no more.
        shapelib::LastMessage().clear();
        discard();
        throw std::runtime_error(what + "\r\n" + why);
    }
};

Export::Export() : exceptionsAtStart_(std::uncaught_exceptions()) {}

Export::~Export() {
    if (!files_) return;
    // Gone with an exception, the export did not finish: the earlier files stay.
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
        files_->discard();
        return;
    }
    std::string why;
    files_->commit(why);
}

void Export::put_Type(std::int16_t type) { type_ = type; }

void Export::AddField(const std::string& name, std::int16_t typeCode, std::int16_t width) {
    if (files_) throw std::runtime_error("ファイルを作成した後に項目は追加できません。");
    if (typeCode != 0 && typeCode != 1) throw std::runtime_error("項目の型が正しくありません。");
    if (width < 1 || width > 254) throw std::runtime_error("項目の幅が正しくありません。");
    std::string bytes(text::cutCp932(toCp932(name, "項目名"), kFieldNameBytes));
    if (bytes.empty()) bytes = "FIELD";
    // Names cut to the same bytes would be one field to a reader: number the later ones.
    auto taken = [&](const std::string& n) {
        return std::any_of(fields_.begin(), fields_.end(), [&](const Field& f) { return f.name == n; });
    };
    if (taken(bytes)) {
        const std::string first = bytes;
        for (int k = 1; taken(bytes); ++k) {
            const std::string suffix = std::string("_").append(std::to_string(k));
            bytes = std::string(text::cutCp932(first, kFieldNameBytes - suffix.size())) + suffix;
        }
    }
    fields_.push_back({bytes, typeCode, width});
}

void Export::CreateFile(const std::string& path) {
    if (files_) throw std::runtime_error("ファイルは作成済みです。");
    int shpType = 0;
    switch (type_) {
        case 1: shpType = SHPT_POINT; break;
        case 3: shpType = SHPT_ARC; break;
        case 5: shpType = SHPT_POLYGON; break;
        case 8: shpType = SHPT_MULTIPOINT; break;
        default: throw std::runtime_error("図形の種類が正しくありません。");
    }
    if (!endsWithShp(path)) throw std::runtime_error("ファイル名は .shp で終わる必要があります。");
    auto files = std::make_unique<Files>();
    const std::string base = path.substr(0, path.size() - 4);
    files->targets = setOf(base);
    // What a killed export left of this set is finished or removed before it is written again.
    whole::FinishSet(files->targets);
    files->temps = whole::CreateTemporaries(files->targets, &files->state.err);
    if (files->temps.empty()) files->failWrite(cannotCreate(path));
    for (const whole::Temporary& t : files->temps) files->state.owned.push_back(t.path().string());
    const std::string first = files->temps.front().path().string();
    files->tempBase = first.substr(0, first.size() - 4);
    auto created = [&](bool ok, const std::string& name) {
        if (ok && !files->state.err) return;
        if (files->state.err) files->failWrite(cannotCreate(name));
        files->discard();
        fail(cannotCreate(name));
    };
    opening = &files->state;
    files->shp = SHPCreateLL((files->tempBase + ".shp").c_str(), shpType, &files->hooks);
    // The language byte 0x13 names code page 932 for readers that do not look at a .cpg.
    if (files->shp) files->dbf = DBFCreateLL((files->tempBase + ".dbf").c_str(), "LDID/19", &files->hooks);
    opening = nullptr;
    created(files->shp != nullptr, path);
    created(files->dbf != nullptr, base + ".dbf");
    for (const Field& f : fields_) {
        const DBFFieldType t = f.typeCode == 0 ? FTString : FTInteger;
        if (DBFAddField(files->dbf, f.name.c_str(), t, f.width, 0) < 0) {
            files->discard();
            fail("項目を追加できません。");
        }
    }
    // The code page for readers that look at a .cpg.
    if (!files->temps.back().write("CP932", 5)) files->state.fail(files->temps.back().error());
    created(true, base + ".cpg");
    files_ = std::move(files);
    records_ = 0;
}

void Export::AddData(const std::string&, const std::vector<double>& X, const std::vector<double>& Y,
                     const std::vector<std::string>& values) {
    AddParts(X, Y, {0}, values);
}

void Export::AddParts(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<int>& starts,
                      const std::vector<std::string>& values) {
    if (!files_) throw std::runtime_error("ファイルが作成されていません。");
    Files& files = *files_;
    const int n = static_cast<int>(std::min(X.size(), Y.size()));
    // Part bounds within the vertices; an empty part is left out.
    std::vector<int>& parts = files.parts;
    parts.clear();
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const int b = std::clamp(starts[k], 0, n), e = k + 1 < starts.size() ? std::clamp(starts[k + 1], 0, n) : n;
        if (e > b) parts.push_back(b);
    }
    if (parts.empty() && n > 0) parts.push_back(0);
    auto partEnd = [&](std::size_t k) { return k + 1 < parts.size() ? parts[k + 1] : n; };
    // A shape of the writer's own arrays, without shapelib's copies of them; Z and M are the
    // zeros shapelib would give it.
    auto write = [&](int type, std::span<const int> partStarts, int count, const double* x, const double* y) {
        if (files.zeros.size() < std::size_t(count)) files.zeros.resize(std::size_t(count), 0.0);
        SHPObject o{};
        o.nSHPType = type;
        o.nShapeId = -1;
        o.nParts = static_cast<int>(partStarts.size());
        o.panPartStart = const_cast<int*>(partStarts.data());
        o.nVertices = count;
        o.padfX = const_cast<double*>(x);
        o.padfY = const_cast<double*>(y);
        o.padfZ = files.zeros.data();
        o.padfM = files.zeros.data();
        SHPComputeExtents(&o);
        return SHPWriteObject(files.shp, -1, &o) >= 0;
    };
    auto writeShape = [&](SHPObject* shape) { return shape && SHPWriteObject(files.shp, -1, shape) >= 0; };
    rings::PolygonLoops& loops = files.loops;
    evenOdd_ = false;
    if (type_ == 5) {
        // The simple loops of every part's rings, each a part of the shape, turned as the
        // format wants it: clockwise when it is an outer ring, the other way when it is a hole.
        loops.Clear();
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const auto from = static_cast<std::size_t>(parts[k]), count = static_cast<std::size_t>(partEnd(k)) - from;
            loops.Add(std::span(X).subspan(from, count), std::span(Y).subspan(from, count));
        }
        loops.Nest();
        evenOdd_ = loops.Crossed();
        if (evenOdd_) {
            // Loops that cross go out as the rings of the region they fill even-odd, as the
            // map draws and the overlays read it; those rings only touch.
            files.list.clear();
            for (int k = 0; k < loops.Count(); ++k) {
                const auto x = loops.X(k), y = loops.Y(k);
                std::vector<mapcontrol::Point3>& ring = files.region;
                ring.clear();
                for (std::size_t i = 0; i < x.size(); ++i) ring.push_back({x[i], y[i], 0});
                rings::AppendRing(files.list, std::span<const mapcontrol::Point3>(ring));
            }
            mapcontrol::EvenOddFigure(files.list, files.region);
            std::vector<double> rx, ry;
            for (const mapcontrol::Point3& p : files.region) rx.push_back(p.x), ry.push_back(p.y);
            loops.Clear();
            loops.Add(rx, ry);
            loops.Nest();
        }
        for (int k = 0; k < loops.Count(); ++k)
            if (loops.Area(k) != 0 && (loops.Area(k) < 0) == loops.Hole(k)) loops.Turn(k);
    }
    bool written = false;
    // Points that bound nothing are no polygon.
    if (type_ == 5 ? loops.Count() == 0 : n == 0)
        written = writeShape(Shape(SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)).get());
    else if (type_ == 1)
        written = writeShape(Shape(SHPCreateSimpleObject(SHPT_POINT, 1, X.data(), Y.data(), nullptr)).get());
    else if (type_ == 8)
        written = writeShape(Shape(SHPCreateSimpleObject(SHPT_MULTIPOINT, n, X.data(), Y.data(), nullptr)).get());
    else if (type_ == 3)
        written = write(SHPT_ARC, parts, n, X.data(), Y.data());
    else
        written = write(SHPT_POLYGON, loops.Starts(), static_cast<int>(loops.AllX().size()), loops.AllX().data(),
                        loops.AllY().data());
    if (!written || files.state.err) {
        if (files.state.err) files.failWrite("図形を書き込めません。");
        fail("図形を書き込めません。");
    }
    const int record = records_++;
    // A write of the .dbf that failed (shapelib writes a record as the next one begins) is
    // told as the system saw it.
    const auto attributesFailed = [&] {
        if (files_->state.err) files_->failWrite(cannotCreate(files_->targets[2].string()));
        fail("属性値を書き込めません。");
    };
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        const Field& field = fields_[f];
        const std::string value = f < values.size() ? values[f] : std::string();
        int ok = 0;
        if (field.typeCode == 1) {
            long long v = 0;
            const char* end = value.data() + value.size();
            const auto r = std::from_chars(value.data(), end, v);
            ok = r.ec == std::errc() && r.ptr == end
                     ? DBFWriteIntegerAttribute(files_->dbf, record, int(f), static_cast<int>(v))
                     : DBFWriteNULLAttribute(files_->dbf, record, int(f));
        } else {
            const std::string bytes(text::cutCp932(toCp932(value, "属性値"), std::size_t(field.width)));
            ok = DBFWriteStringAttribute(files_->dbf, record, int(f), bytes.c_str());
        }
        if (!ok) attributesFailed();
    }
    // A record without fields is its deletion flag alone.
    static char blank[] = " ";
    if ((fields_.empty() && !DBFWriteTuple(files_->dbf, record, blank)) || files_->state.err) attributesFailed();
}

void Export::Close() {
    if (!files_) return;
    const std::unique_ptr<Files> files = std::move(files_);
    std::string why;
    if (!files->commit(why))
        throw std::runtime_error("シェープファイル '" + files->targets.front().string() + "' を書き込めませんでした。\r\n" +
                                 why);
}

std::vector<std::string> Export::fieldNames() const {
    std::vector<std::string> out;
    for (const Field& f : fields_) out.push_back(f.name);
    return out;
}

}  // namespace dorn::shputil
