#include "common/ini/ini_file.h"

#include <fstream>
#include <sstream>
#include <system_error>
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

}  // namespace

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
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return parse(s.str());
}

IniFile IniFile::parse(std::string_view bytes) {
    IniFile f;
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

std::size_t IniFile::findSection(std::string_view section) const {
    std::string_view want = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto name = headerName(lines_[i].text);
        if (name && equalsNoCaseCp932(*name, want)) return i;
    }
    return npos;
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

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string nl = newline();
    std::size_t header = findSection(section);
    if (header == npos) {
        if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = nl;
        std::string header = "[";
        header += trim(section);
        header += ']';
        lines_.push_back({std::move(header), nl});
        lines_.push_back({std::string(trim(key)) + "=" + std::string(value), nl});
        return;
    }
    std::size_t k = findKey(header, key);
    if (k != npos) {
        // The key keeps its spelling in the file; only the value changes.
        lines_[k].text = std::string(keyName(lines_[k].text)) + "=" + std::string(value);
        return;
    }
    // After the last non-blank line of the section, so blank lines before the next
    // header stay where they are.
    std::size_t at = sectionEnd(header);
    while (at > header + 1 && trim(lines_[at - 1].text).empty()) --at;
    if (lines_[at - 1].eol.empty()) lines_[at - 1].eol = nl;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  Line{std::string(trim(key)) + "=" + std::string(value), nl});
}

bool IniFile::removeKey(std::string_view section, std::string_view key) {
    std::size_t header = findSection(section);
    if (header == npos) return false;
    std::size_t k = findKey(header, key);
    if (k == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
}

bool IniFile::removeSection(std::string_view section) {
    std::size_t header = findSection(section);
    if (header == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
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

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t size,
                                    const std::filesystem::path& path) {
    if (size == 0) return {};
    auto sec = text::utf8ToCp932(section);
    auto k = text::utf8ToCp932(key);
    std::optional<std::string> raw;
    if (sec && k) raw = IniFile::load(path).get(*sec, *k);
    if (!raw) {
        while (!defaultValue.empty() && isBlank(defaultValue.back())) defaultValue.remove_suffix(1);
        return text::cutUtf8ToCp932Bytes(defaultValue, size - 1);
    }
    std::string_view v = *raw;
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return text::cp932ToUtf8Lossy(text::cutCp932(v, size - 1));
}

bool writePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& path) {
    auto sec = text::utf8ToCp932(section);
    if (!sec) return false;
    IniFile f = IniFile::load(path);
    if (!key) {
        if (!f.removeSection(*sec)) return true;  // nothing to delete: the file stays as it is
    } else {
        auto k = text::utf8ToCp932(*key);
        if (!k) return false;
        if (!value) {
            if (!f.removeKey(*sec, *k)) return true;
        } else {
            auto v = text::utf8ToCp932(*value);
            if (!v) return false;
            f.set(*sec, *k, *v);
        }
    }
    return f.save(path);
}

}  // namespace dorn::ini
