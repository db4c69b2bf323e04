#include "app/startup/modFile.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/vb/error.h"
#include "common/vb/strings.h"

namespace dorn::modFile {
namespace {

// Only "/" separates in a path written here; "\" does in one from the original platform.
std::size_t lastSep(std::string_view p) { return p.rfind(WrittenHere(p) ? '/' : '\\'); }

// Which of the markers the lines of a file hold, line by line, for at most 21 lines.
// Reads in blocks and keeps only a short tail of the line, so a file without line ends
// costs no more memory than any other.
template <class Decide>
std::string scanLines(const std::string& path, Decide decide) {
    std::ifstream in(path, std::ios::binary);
    if (!in) vb::raise(vb::FileNotFound);
    static constexpr std::string_view markers[] = {"G-XML", "standardSchemas2.", "standardSchemas"};
    constexpr std::size_t keep = 16;  // longest marker - 1
    bool found[3] = {false, false, false};
    std::string window;  // the tail of the current line plus the new bytes
    int lines = 0;
    char buf[65536];
    bool lastWasCr = false;
    auto endLine = [&]() -> std::string {
        std::string r = decide(found);
        found[0] = found[1] = found[2] = false;
        window.clear();
        ++lines;
        return r;
    };
    auto scan = [&] {
        for (int m = 0; m < 3; ++m)
            if (!found[m] && window.find(markers[m]) != std::string::npos) found[m] = true;
        if (window.size() > keep) window.erase(0, window.size() - keep);
    };
    while (lines < 21 && in) {
        in.read(buf, sizeof buf);
        std::streamsize n = in.gcount();
        if (n <= 0) break;
        for (std::streamsize i = 0; i < n && lines < 21; ++i) {
            char c = buf[i];
            if (c == '\n' && lastWasCr) {
                lastWasCr = false;
                continue;
            }
            lastWasCr = c == '\r';
            if (c == '\r' || c == '\n') {
                scan();
                std::string r = endLine();
                if (!r.empty()) return r;
                continue;
            }
            window += c;
            if (window.size() >= 4096) scan();
        }
    }
    if (lines < 21 && !window.empty()) {
        scan();
        return decide(found);
    }
    return {};
}

}  // namespace

bool WrittenHere(std::string_view path) { return path.find('/') != std::string_view::npos; }

std::string NativePath(std::string_view path) {
    std::string p(path);
    if (!WrittenHere(p)) std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string BesideProject(std::string_view fileName) {
    // The original platform's form reads every "\" as a folder, so a name holding one is
    // written in this system's form.
    const bool plain = fileName.find('\\') == std::string_view::npos;
    return (plain ? ".\\" : "./") + std::string(fileName);
}

std::string CanonicalizePath(std::string_view path, std::string_view base) {
    // The path and the base's folder are read each in its own form: the user's folder keeps
    // its names whatever the stored path was written on.
    std::string p = NativePath(path);
    // Files copied from another system spell their extensions in any case.
    const std::string kind = GetExtension(GetFileName(base));
    if (!p.empty() && p[0] == '.' && (kind == "exe" || kind == "ini" || kind == "tmp" || kind == "kvp"))
        p = NativePath(GetDirPart(base)) + p;
    // Resolve "." and ".." lexically; ".." never climbs above the root.
    bool absolute = !p.empty() && p[0] == '/';
    bool trailing = !p.empty() && p.back() == '/';
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= p.size()) {
        std::size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string seg = p.substr(pos, next - pos);
        pos = next + 1;
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(seg);
            continue;
        }
        parts.push_back(seg);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    if (trailing && !parts.empty()) out += '/';
    if (out.size() >= PATH_MAX) return {};
    return out;
}

void MakeDirs(std::string_view path) {
    const std::string p = NativePath(path);
    std::vector<std::string> prefixes;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] == '/' && i > 0) prefixes.push_back(p.substr(0, i + 1));
    prefixes.push_back(p);
    for (const std::string& prefix : prefixes) {
        std::error_code ec;
        if (std::filesystem::is_directory(prefix, ec)) continue;
        if (!std::filesystem::create_directory(prefix, ec) || ec) {
            if (!std::filesystem::is_directory(prefix, ec))
                throw vb::Error(vb::PathFileAccess, "フォルダを作成できません。(" + prefix + ")");
        }
    }
}

std::string DetectXmlKind(const std::string& path) {
    return scanLines(path, [](const bool* found) -> std::string {
        if (found[0]) return "GXML";
        if (found[2]) return "JPGIS";
        return {};
    });
}

std::string DetectJpgisVersion(const std::string& path) {
    return scanLines(path, [](const bool* found) -> std::string {
        if (found[1]) return "VER2";
        if (found[2]) return "VER1";
        return {};
    });
}

std::string GetExtension(std::string_view path) {
    std::size_t dot = path.rfind('.');
    return vb::LCase(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

std::string GetDirPart(std::string_view path) {
    std::size_t s = lastSep(path);
    return s == std::string_view::npos ? std::string() : std::string(path.substr(0, s + 1));
}

std::string GetFileName(std::string_view path) {
    std::size_t s = lastSep(path);
    return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

std::string SplitPath(std::string_view path) { return GetFileName(path); }

void SanitizeName(std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::string_view ch : vb::characters(name)) {
        if (ch == "\\") out += "￥";
        else if (ch == "/") out += "／";
        else if (ch == ":") out += "：";
        else if (ch == ",") out += "，";
        else if (ch == ";") out += "；";
        else if (ch == "*") out += "＊";
        else if (ch == "?") out += "？";
        else if (ch == "<") out += "＜";
        else if (ch == ">") out += "＞";
        else if (ch == "|") out += "｜";
        else if (ch == "+") out += "＋";
        else if (ch == "-") out += "－";
        else if (ch == " ") out += "_";
        else if (ch == "\u3000") out += "＿";
        else if (ch == "\"") out += "\u201D";
        else out += ch;
    }
    name = std::move(out);
}

}  // namespace dorn::modFile
