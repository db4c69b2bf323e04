#include "common/ini/ini_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text/cp932.h"

namespace dorn::ini {
namespace {

constexpr std::size_t npos = std::string::npos;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Position of the first single-byte c, stepping over double-byte characters whose
// trail byte may look like c ('[', ']', '\\' and letters all occur as trail bytes).
std::size_t findByte(std::string_view s, char c) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == c) return i;
        if (text::isCp932LeadByte(static_cast<unsigned char>(s[i]))) ++i;
    }
    return npos;
}

// The name of a section header line, or nullopt for any other line.
std::optional<std::string_view> headerName(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    t.remove_prefix(1);
    std::size_t close = findByte(t, ']');
    if (close == npos) return std::nullopt;
    return trim(t.substr(0, close));
}

// The key of a line inside a section; a line without "=" is a key without a value.
std::string_view keyName(std::string_view line) {
    std::size_t eq = findByte(line, '=');
    return trim(eq == npos ? line : line.substr(0, eq));
}

std::string_view valueOf(std::string_view line) {
    std::size_t eq = findByte(line, '=');
    return eq == npos ? std::string_view{} : trim(line.substr(eq + 1));
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A hash of a name that gives names equal by equalsNoCaseCp932 one value.
std::uint64_t nameHash(std::string_view s) {
    std::uint64_t h = 0xcbf29ce484222325u;
    const auto mix = [&](char c) { h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u; };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (text::isCp932LeadByte(static_cast<unsigned char>(s[i]))) {
            mix(s[i]);
            if (++i < s.size()) mix(s[i]);
            continue;
        }
        mix(asciiLower(s[i]));
    }
    return h;
}

// Settings are read and written one key at a time, often hundreds of keys of one file in a
// row: the parsed file is kept and used again while the file on disk is unchanged.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{}, ctime{};
    bool operator==(const FileStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

class FileCache {
public:
    // Runs fn on the file's parsed lines, parsed afresh only when the file changed on disk.
    // fn returns whether the entry still matches the disk afterwards (a failed save does not).
    // The file is looked at only under the lock: a look taken before it may predate another
    // thread's save, and a write made on that view would drop the other thread's keys.
    template <class Fn>
    void with(const std::filesystem::path& path, Fn fn) {
        std::lock_guard lock(mutex_);
        auto stamp = stampOf(path);
        Entry* hit = nullptr;
        for (Entry& e : entries_)
            if (e.path == path) hit = &e;
        if (!hit || !stamp || !(hit->stamp == *stamp)) {
            std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
            if (entries_.size() >= 4) entries_.erase(entries_.begin());
            entries_.push_back({path, stamp.value_or(FileStamp{}), stamp ? IniFile::load(path) : IniFile{}});
            hit = &entries_.back();
        }
        if (fn(hit->file)) {
            if (auto after = stampOf(path)) {
                hit->stamp = *after;
                return;
            }
        }
        std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
    }

private:
    struct Entry {
        std::filesystem::path path;
        FileStamp stamp;
        IniFile file;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

FileCache& cache() {
    static FileCache c;
    return c;
}

}  // namespace

bool IsSettingsFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool equalsNoCaseCp932(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (text::isCp932LeadByte(static_cast<unsigned char>(a[i]))) {
            if (a[i] != b[i]) return false;
            if (++i < a.size() && a[i] != b[i]) return false;
            continue;
        }
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    // A folder (whose end an open stream reports as a huge offset), a device or a pipe is
    // no settings file; only a regular file is read.
    if (!IsSettingsFile(path)) return {};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return parse(bytes);
}

IniFile IniFile::parse(std::string_view bytes) {
    IniFile f;
    std::size_t count = 1;
    for (char ch : bytes) count += ch == '\n' || ch == '\r';
    f.lines_.reserve(count);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        Line line;
        if (end == npos) {
            line.text = std::string(bytes.substr(pos));
            pos = bytes.size();
        } else {
            line.text = std::string(bytes.substr(pos, end - pos));
            std::size_t eolLen = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
            line.eol = std::string(bytes.substr(end, eolLen));
            pos = end + eolLen;
        }
        f.lines_.push_back(std::move(line));
    }
    return f;
}

void IniFile::indexSections() const {
    if (sections_) return;
    sections_.emplace();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = headerName(lines_[i].text);
        if (!name || findSection(*name) != npos) continue;
        sections_->emplace(nameHash(*name), i);
    }
}

void IniFile::shiftSections(std::size_t from, std::ptrdiff_t by) {
    if (!sections_) return;
    for (auto& [hash, line] : *sections_)
        if (line >= from) line = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line) + by);
}

std::size_t IniFile::findSection(std::string_view section) const {
    std::string_view want = trim(section);
    indexSections();
    std::size_t first = npos;
    const auto [from, to] = sections_->equal_range(nameHash(want));
    for (auto it = from; it != to; ++it)
        if (it->second < first && equalsNoCaseCp932(*headerName(lines_[it->second].text), want)) first = it->second;
    return first;
}

std::size_t IniFile::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !headerName(lines_[i].text)) ++i;
    return i;
}

std::size_t IniFile::findKey(std::size_t header, std::string_view key) const {
    std::string_view want = trim(key);
    std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        std::string_view t = lines_[i].text;
        if (trim(t).empty()) continue;
        if (equalsNoCaseCp932(keyName(t), want)) return i;
    }
    return npos;
}

std::string IniFile::newline() const {
    for (const Line& l : lines_)
        if (!l.eol.empty()) return l.eol;
    return "\r\n";
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    std::size_t header = findSection(section);
    if (header == npos) return std::nullopt;
    std::size_t k = findKey(header, key);
    if (k == npos) return std::nullopt;
    return std::string(valueOf(lines_[k].text));
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    const std::size_t header = findSection(section);
    if (header == npos) return out;
    const std::size_t end = sectionEnd(header);
    out.reserve(end - header - 1);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::string_view t = lines_[i].text;
        if (trim(t).empty()) continue;
        out.emplace_back(keyName(t), valueOf(t));
    }
    return out;
}

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string nl = newline();
    std::size_t header = findSection(section);
    if (header == npos) {
        if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = nl;
        std::string header = "[";
        header += trim(section);
        header += ']';
        // The first of its name, at the end.
        if (sections_) sections_->emplace(nameHash(trim(section)), lines_.size());
        lines_.push_back({std::move(header), nl});
        lines_.push_back({std::string(trim(key)) + "=" + std::string(value), nl});
        return true;
    }
    std::size_t k = findKey(header, key);
    if (k != npos) {
        // An unchanged value leaves the line as it is; otherwise the key keeps its
        // spelling and only the value changes.
        if (findByte(lines_[k].text, '=') != npos && valueOf(lines_[k].text) == value) return false;
        lines_[k].text = std::string(keyName(lines_[k].text)) + "=" + std::string(value);
        return true;
    }
    // After the last non-blank line of the section, so blank lines before the next
    // header stay where they are.
    std::size_t at = sectionEnd(header);
    while (at > header + 1 && trim(lines_[at - 1].text).empty()) --at;
    if (lines_[at - 1].eol.empty()) lines_[at - 1].eol = nl;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  Line{std::string(trim(key)) + "=" + std::string(value), nl});
    shiftSections(at, 1);
    return true;
}

void IniFile::addSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& keys) {
    if (keys.empty()) return;
    if (findSection(section) != npos) {
        for (const auto& [key, value] : keys) set(section, key, value);
        return;
    }
    set(section, keys.front().first, keys.front().second);
    // The section is the last one now: each key new to it goes at the end, a key given again
    // changes its line.
    std::unordered_multimap<std::uint64_t, std::size_t> lineOf{{nameHash(trim(keys.front().first)), lines_.size() - 1}};
    const std::string nl = newline();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const std::string_view key = trim(keys[i].first);
        const std::uint64_t h = nameHash(key);
        const auto [from, to] = lineOf.equal_range(h);
        const auto same = std::find_if(from, to, [&](const auto& e) { return equalsNoCaseCp932(keyName(lines_[e.second].text), key); });
        if (same != to) {
            lines_[same->second].text = std::string(keyName(lines_[same->second].text)) + "=" + keys[i].second;
            continue;
        }
        lineOf.emplace(h, lines_.size());
        lines_.push_back({std::string(key) + "=" + keys[i].second, nl});
    }
}

bool IniFile::removeKey(std::string_view section, std::string_view key) {
    std::size_t header = findSection(section);
    if (header == npos) return false;
    std::size_t k = findKey(header, key);
    if (k == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
    shiftSections(k, -1);
    return true;
}

bool IniFile::removeSection(std::string_view section) {
    std::size_t header = findSection(section);
    if (header == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
    // A later section of the name may be the first now.
    sections_.reset();
    return true;
}

std::string IniFile::bytes() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

bool IniFile::save(const std::filesystem::path& path) const {
    // A folder, a device or a pipe standing under the name is not replaced by a file.
    if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    std::filesystem::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        const std::string b = bytes();
        out.write(b.data(), static_cast<std::streamsize>(b.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

namespace {

// CP932 as UTF-8; ASCII, which most keys and many values are, as it stands.
std::string toUtf8(std::string_view cp932) {
    if (std::all_of(cp932.begin(), cp932.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(cp932);
    return text::cp932ToUtf8Lossy(cp932);
}

// A stored value as a profile read gives it: one pair of enclosing quotes dropped, cut to
// size - 1 bytes at a character boundary, UTF-8.
std::string readValue(std::string_view v, std::size_t size) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return toUtf8(text::cutCp932(v, size - 1));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> getPrivateProfileSection(std::string_view section, std::size_t size,
                                                                          const std::filesystem::path& path) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto sec = text::utf8ToCp932(section);
    if (size == 0 || !sec) return out;
    cache().with(path, [&](IniFile& f) {
        out = f.entries(*sec);
        return true;
    });
    for (auto& [key, value] : out) {
        key = toUtf8(key);
        value = readValue(value, size);
    }
    return out;
}

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t size,
                                    const std::filesystem::path& path) {
    if (size == 0) return {};
    auto sec = text::utf8ToCp932(section);
    auto k = text::utf8ToCp932(key);
    std::optional<std::string> raw;
    if (sec && k)
        cache().with(path, [&](IniFile& f) {
            raw = f.get(*sec, *k);
            return true;
        });
    if (!raw) {
        while (!defaultValue.empty() && isBlank(defaultValue.back())) defaultValue.remove_suffix(1);
        return text::cutUtf8ToCp932Bytes(defaultValue, size - 1);
    }
    return readValue(*raw, size);
}

bool writePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& path) {
    auto sec = text::utf8ToCp932(section);
    if (!sec) return false;
    std::optional<std::string> k, v;
    if (key && !(k = text::utf8ToCp932(*key))) return false;
    if (value && !(v = text::utf8ToCp932(*value))) return false;
    bool ok = true;
    cache().with(path, [&](IniFile& f) {
        bool changed;
        if (!k) {
            changed = f.removeSection(*sec);
        } else if (!v) {
            changed = f.removeKey(*sec, *k);
        } else {
            changed = f.set(*sec, *k, *v);
        }
        if (!changed) return true;  // nothing to delete or the same value: the file stays as it is
        ok = f.save(path);
        return ok;
    });
    return ok;
}

}  // namespace dorn::ini
