// A converter reader whose "data file" is a script of the content it serves, registered
// by the tests under the ProgIDs of the outside converters (SIMA, DXF, GAU). Lines:
//
//   header <text>                  answered by GetHeaderFile
//   layer <type>                   a new layer; its attribute names follow as
//   names <a>,<b>,...
//   data <x> <y>[; <x> <y> ...][ | <v1>,<v2>,...]   a record of points and its attributes
//   circle <x> <y> <r>[ | <v1>,...]                 a circle record
//   text <x> <y> <text>
//   fail read                      ReadFile answers False
//
// Term leaves "<script>.term" behind.
// Init answers False while the environment variable DORN_SCRIPTED_FAIL_INIT is set;
// OpenFile answers False for a file that cannot be read. Text is UTF-8 in the script.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/com/server.h"
#include "common/text/cp932.h"
#include "readers/common/converter_protocol.h"

namespace {

using namespace dorn::readers;

std::string cp932(const std::string& utf8) { return dorn::text::utf8ToCp932(utf8).value_or(utf8); }

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, sep)) out.push_back(item);
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

class ScriptSource : public ConverterSource {
public:
    bool init() override {
        model_.clear();
        header_.clear();
        return std::getenv("DORN_SCRIPTED_FAIL_INIT") == nullptr;
    }
    bool openFile(const std::string& path) override {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream all;
        all << in.rdbuf();
        script_ = all.str();
        path_ = path;
        return true;
    }
    bool readFile() override {
        std::istringstream in(script_);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t space = line.find(' ');
            const std::string word = line.substr(0, space);
            const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
            if (word == "fail") return false;
            if (word == "header") header_ = rest;
            if (word == "layer") {
                model_.layers.emplace_back();
                model_.layers.back().type = std::stoi(rest);
            }
            if (model_.layers.empty()) continue;
            ReaderLayer& layer = model_.layers.back();
            if (word == "names")
                for (const auto& n : split(rest, ',')) layer.attributeNames.push_back(cp932(n));
            if (word == "data" || word == "circle") {
                const std::size_t bar = rest.find('|');
                ReaderData d;
                std::istringstream nums(rest.substr(0, bar));
                if (word == "circle") {
                    nums >> d.centreX >> d.centreY >> d.radius;
                } else {
                    for (const auto& p : split(rest.substr(0, bar), ';')) {
                        std::istringstream xy(p);
                        ReaderPoint pt;
                        if (xy >> pt.x >> pt.y) d.points.push_back(pt);
                    }
                }
                if (bar != std::string::npos) {
                    const std::size_t from = rest.find_first_not_of(' ', bar + 1);
                    for (const auto& v : split(from == std::string::npos ? "" : rest.substr(from), ','))
                        d.attributes.push_back(cp932(v));
                }
                layer.data.push_back(std::move(d));
            }
            if (word == "text") {
                std::istringstream t(rest);
                ReaderText text;
                t >> text.x >> text.y;
                std::string s;
                std::getline(t >> std::ws, s);
                text.text = cp932(s);
                layer.texts.push_back(std::move(text));
            }
        }
        return true;
    }
    bool closeFile() override { return true; }
    // Leaves "<script>.term" behind, so a test sees that Term was called.
    bool term() override {
        if (!path_.empty()) std::ofstream(path_ + ".term") << "term\n";
        return true;
    }
    ReaderModel& model() override { return model_; }
    const std::string& header() const { return header_; }

private:
    ReaderModel model_;
    std::string script_, header_, path_;
};

class ScriptedReader : public ConverterObject {
public:
    ScriptedReader() : ScriptedReader(std::make_shared<ScriptSource>()) {}

private:
    explicit ScriptedReader(std::shared_ptr<ScriptSource> s) : ConverterObject(ConverterFamily::Gmap, s) {
        addMethod(100, "GetHeaderFile", [s] { return s->header(); });
    }
};

}  // namespace

DORN_COM_SERVER(dorn::com::classOf<ScriptedReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C01}", "KelvraSm.KelvraCnvDm",
                                                   "Scripted SIMA reader"),
                dorn::com::classOf<ScriptedReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C02}", "KelvraDXF.KelvraCnvDXF",
                                                   "Scripted DXF reader"),
                dorn::com::classOf<ScriptedReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C03}", "KelvraGau.KelvraCnvGau",
                                                   "Scripted GAU reader"))
