#include "readers/gmap/gmap_reader.h"

#include <iterator>
#include <optional>
#include <sstream>

#include "common/text/filename.h"
#include "readers/gmap/htf_file.h"
#include "readers/gmap/mif_file.h"
#include "readers/gmap/txt_file.h"

namespace dorn::readers::gmap {

namespace {

std::string readAll(std::istream& in) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    std::string content;
    if (size > 0) {
        content.resize(static_cast<std::size_t>(size));
        in.read(content.data(), size);
        content.resize(static_cast<std::size_t>(in.gcount()));
    }
    // Not a regular file (a pipe): read what comes.
    if (size < 0 || in.peek() != std::char_traits<char>::eof()) {
        in.clear();
        std::ostringstream rest;
        rest << in.rdbuf();
        content += std::move(rest).str();
    }
    return content;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return readAll(in);
}

// The companion of a MIF file: its name without the last three characters, then "mid",
// looked up without regard to case since data sets come from Windows.
std::optional<std::filesystem::path> companionOf(const std::filesystem::path& mif) {
    std::string name = mif.string();
    if (name.size() < 3) return std::nullopt;
    name.resize(name.size() - 3);
    name += "mid";
    return text::resolveNoCase(name);
}

}  // namespace

bool GmapReader::init() {
    model_.clear();
    return true;
}

bool GmapReader::openFile(const std::filesystem::path& path) {
    path_ = path;
    if (file_.is_open()) file_.close();
    file_.clear();
    file_.open(path, std::ios::binary);
    return file_.is_open();
}

bool GmapReader::readFile() {
    init();
    error_.clear();
    const std::string name = path_.string();
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const bool htf = text::equalsNoCase(extension, "HTF");
    const bool txt = text::equalsNoCase(extension, "TXT");
    const bool mif = text::equalsNoCase(extension, "MIF");
    if (!htf && !txt && !mif) {
        error_ = "not an HTF, TXT or MIF file";
        return false;
    }
    if (!file_.is_open()) {
        error_ = "no file is open";
        return false;
    }
    file_.clear();
    const std::string content = readAll(file_);
    if (htf) {
        readHtf(content, model_);
    } else if (txt) {
        readTxt(content, model_);
    } else {
        std::optional<std::string> mid;
        if (auto companion = companionOf(path_)) mid = readWholeFile(*companion);
        std::optional<std::string_view> midView;
        if (mid) midView = *mid;
        if (!readMif(content, midView, model_, &error_)) {
            init();
            return false;
        }
    }
    return true;
}

bool GmapReader::closeFile() {
    if (file_.is_open()) file_.close();
    return true;
}

bool GmapReader::term() {
    model_.layers.clear();
    return true;
}

}  // namespace dorn::readers::gmap
