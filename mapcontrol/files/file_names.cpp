// Names of the set's files and the version check that runs before any reading.

#include "mapcontrol/files/file_format.h"
#include "mapcontrol/files/file_io.h"
#include "mapcontrol/files/file_set.h"

#include "common/text/filename.h"

namespace dorn::mapcontrol::files {

using namespace detail;

namespace {

std::optional<BodyKind> kindOf(std::string_view name) {
    if (name.size() < 4) return std::nullopt;
    const std::string_view ext = name.substr(name.size() - 4);
    if (dorn::text::equalsNoCase(ext, ".KVB")) return BodyKind::Binary;
    if (dorn::text::equalsNoCase(ext, ".KVT")) return BodyKind::Text;
    return std::nullopt;
}

// The version in a binary header, or empty when the file is missing, unreadable or short.
std::string headerVersion(const std::filesystem::path& path, std::size_t textLength, ReadStatus* status = nullptr) {
    std::string head;
    const ReadStatus s = readFile(MemberOnDisk(path), head, kHeaderSize);
    if (status) *status = s;
    if (s != ReadStatus::Ok || head.size() < kHeaderSize) return {};
    return head.substr(textLength, 4);
}

}  // namespace

std::optional<FileSetName> ReadNameOf(std::string_view name) {
    const auto kind = kindOf(name);
    if (!kind) return std::nullopt;
    return FileSetName{*kind, std::string(name.substr(0, name.size() - 4))};
}

FileSetName WriteNameOf(std::string_view name) {
    if (auto n = ReadNameOf(name)) return *n;
    return FileSetName{BodyKind::Binary, std::string(name)};
}

std::filesystem::path MemberPath(std::string_view base, std::string_view ext) {
    std::string s(base);
    s += ext;
    return std::filesystem::path(s);
}

bool IsMemberName(std::string_view baseFile, std::string_view fileName) {
    if (fileName.size() != baseFile.size() + 4 || !fileName.starts_with(baseFile)) return false;
    const std::string_view ext = fileName.substr(baseFile.size());
    for (std::string_view e : kMemberExts)
        if (dorn::text::equalsNoCase(ext, e)) return true;
    return false;
}

std::vector<std::filesystem::path> MemberSpellings(std::string_view base, std::string_view ext) {
    namespace fs = std::filesystem;
    const fs::path given = MemberPath(base, ext);
    const std::string want = given.filename().string();
    const std::string baseFile = want.substr(0, want.size() - ext.size());
    std::vector<fs::path> out;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(given, ec))) out.push_back(given);
    const fs::path folder = given.parent_path().empty() ? fs::path(".") : given.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != want && IsMemberName(baseFile, name) &&
            dorn::text::equalsNoCase(std::string_view(name).substr(baseFile.size()), ext))
            out.push_back(given.parent_path() / name);
    }
    return out;
}

std::filesystem::path MemberOnDisk(const std::filesystem::path& path) {
    std::error_code ec;
    const std::string name = path.filename().string();
    if (name.size() < 4 || std::filesystem::exists(path, ec)) return path;
    const std::string s = path.string();
    const auto spellings = MemberSpellings(std::string_view(s).substr(0, s.size() - 4), name.substr(name.size() - 4));
    return spellings.empty() ? path : spellings.front();
}

std::string SetNameOnDisk(const std::string& name) {
    namespace fs = std::filesystem;
    const auto set = ReadNameOf(name);
    if (!set) return name;
    const fs::path base(set->base);
    const std::string baseFile = base.filename().string();
    const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
    std::optional<std::string> other;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() != baseFile.size() + 4) continue;
        const std::string spelt = entry.substr(0, baseFile.size());
        if (!dorn::text::equalsNoCase(spelt, baseFile) || !IsMemberName(spelt, entry)) continue;
        if (spelt == baseFile) return name;
        if (other && *other != spelt) return name;
        other = spelt;
    }
    if (!other) return name;
    return (base.parent_path() / *other).string() + name.substr(set->base.size());
}

namespace {

// The body of name (a base and a body's extension) as on disk, in any spelling of the base's
// case or of the extension; nullopt where there is none.
std::optional<std::string> bodyOnDisk(const std::string& name) {
    const std::filesystem::path file = MemberOnDisk(SetNameOnDisk(name));
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return file.string();
    return std::nullopt;
}

}  // namespace

std::string BodyNamed(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const auto withoutTrailingDots = [start](std::string n) {
        while (n.size() > start && n.back() == '.') n.pop_back();
        return n;
    };
    // The names tried, in turn: the whole name, as a write names it; the name the earlier
    // system's file names make of it, trailing dots dropped; that without its last extension.
    // A name with a body's extension is tried alone.
    std::vector<std::string> names{name};
    for (int step = 0; step < 2 && !ReadNameOf(names.back()); ++step) {
        std::string next = names.back();
        const std::size_t dot = next.find_last_of('.');
        if (step == 1 && dot != std::string::npos && dot >= start) next.erase(dot);
        next = withoutTrailingDots(next);
        if (next.size() > start && next != names.back()) names.push_back(next);
    }
    // The bodies each name stands for: its own when it has a body's extension, else either kind.
    std::vector<std::string> bodies;
    for (const std::string& n : names) {
        if (ReadNameOf(n)) {
            bodies.push_back(n);
            continue;
        }
        for (std::string_view ext : {kExtBinaryBody, kExtTextBody}) bodies.push_back(n + std::string(ext));
    }
    for (const std::string& body : bodies)
        if (const auto found = bodyOnDisk(body)) return *found;
    // None there: the body looked for is that of the first set with a member on disk, so that
    // the set is told and left as it is; with none, the binary body of the whole name.
    for (const std::string& body : bodies) {
        const std::string set = SetNameOnDisk(body);
        const std::string base = set.substr(0, set.size() - 4);
        if (AnyMemberOnDisk(base))
            return base + std::string(ReadNameOf(set)->kind == BodyKind::Binary ? kExtBinaryBody : kExtTextBody);
    }
    if (const auto set = ReadNameOf(name)) {
        const std::string base = SetNameOnDisk(name);
        return base.substr(0, base.size() - 4) +
               std::string(set->kind == BodyKind::Binary ? kExtBinaryBody : kExtTextBody);
    }
    return name + std::string(kExtBinaryBody);
}

bool AnyMemberOnDisk(std::string_view base) {
    namespace fs = std::filesystem;
    const fs::path b{std::string(base)};
    const std::string baseFile = b.filename().string();
    const fs::path folder = b.parent_path().empty() ? fs::path(".") : b.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsMemberName(baseFile, it->path().filename().string())) return true;
    return false;
}

std::string ProbeBodyVersion(std::string_view base, BodyKind kind) {
    if (kind == BodyKind::Binary) return headerVersion(MemberPath(base, kExtBinaryBody), kBodyHeader.size());
    std::string head;
    // The first line is 27 characters; a little more covers its line end.
    if (readFile(MemberOnDisk(MemberPath(base, kExtTextBody)), head, 64) != ReadStatus::Ok) return {};
    const std::size_t end = head.find('\n');
    std::string_view line(head.data(), end == std::string::npos ? head.size() : end);
    if (line.size() < kTextHeader.size() + 4) return {};
    return std::string(line.substr(kTextHeader.size(), 4));
}

std::string ProbeFileSetVersion(std::string_view base, BodyKind kind) {
    const std::string v = ProbeBodyVersion(base, kind);
    if (v != "1.00" && v != "1.10") return {};
    // A text set has no index: the writer makes none for it.
    if (kind == BodyKind::Binary && headerVersion(MemberPath(base, kExtIndex), kIndexHeader.size()) != v) return {};
    if (headerVersion(MemberPath(base, kExtLayers), kLayerHeader.size()) != v) return {};
    ReadStatus manage = ReadStatus::Ok;
    const std::string m = headerVersion(MemberPath(base, kExtManage), kManageHeader.size(), &manage);
    if (manage != ReadStatus::Missing && m != v) return {};
    return v;
}

}  // namespace dorn::mapcontrol::files
