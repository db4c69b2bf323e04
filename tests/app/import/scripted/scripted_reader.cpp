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
// For the readers of the folder kinds (river base map, Digital Maps 2500 and 25000) also
//
//   layer <type> <code>            a layer with its code
//   datum <n>                      answered by GetCoordTypeWJ
//   data id=<n> tag=<n> <x> <y>... a record with its GetDataId and GetDataLineType
//   text id=<n> <x> <y> <text>     a text with its GetDataId
//
// (ids default to the record's position plus one), and SetArcFile leaves the arc path in
// "<script>.arcfile" when the file is read.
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

// Leading "key=value" tokens of a record line: their values by key, the rest of the line.
std::string options(const std::string& rest, std::int32_t& id, std::int32_t& tag) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = rest.find(' ', at);
        const std::string token = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (token.rfind("id=", 0) == 0) id = std::stoi(token.substr(3));
        else if (token.rfind("tag=", 0) == 0) tag = std::stoi(token.substr(4));
        else return rest.substr(at);
        if (end == std::string::npos) return {};
        at = end + 1;
    }
}

class ScriptSource : public ConverterSource {
public:
    bool init() override {
        model_.clear();
        header_.clear();
        ids_.clear();
        textIds_.clear();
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
        if (!arcFile_.empty()) std::ofstream(path_ + ".arcfile") << arcFile_;
        std::istringstream in(script_);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t space = line.find(' ');
            const std::string word = line.substr(0, space);
            std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
            if (word == "fail") return false;
            if (word == "header") header_ = rest;
            if (word == "datum") model_.coordTypeWJ = std::stoi(rest);
            if (word == "layer") {
                model_.layers.emplace_back();
                std::istringstream t(rest);
                std::string code;
                t >> model_.layers.back().type >> code;
                model_.layers.back().code = cp932(code);
                ids_.emplace_back();
                textIds_.emplace_back();
            }
            if (model_.layers.empty()) continue;
            ReaderLayer& layer = model_.layers.back();
            if (word == "names")
                for (const auto& n : split(rest, ',')) layer.attributeNames.push_back(cp932(n));
            std::int32_t id = 0, tag = 0;
            if (word == "data" || word == "text") rest = options(rest, id, tag);
            if (word == "data" || word == "circle") {
                const std::size_t bar = rest.find('|');
                ReaderData d;
                d.lineType = static_cast<std::int16_t>(tag);
                ids_.back().push_back(id ? id : static_cast<std::int32_t>(layer.data.size()) + 1);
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
                textIds_.back().push_back(id ? id : static_cast<std::int32_t>(layer.texts.size()) + 1);
                layer.texts.push_back(std::move(text));
            }
        }
        return true;
    }
    bool closeFile() override { return true; }
    // Leaves "<script>.term" behind, so a test sees that Term was called.
    bool term() override {
        if (!path_.empty()) std::ofstream(path_ + ".term") << "term\n";
        arcFile_.clear();
        return true;
    }
    ReaderModel& model() override { return model_; }
    const std::string& header() const { return header_; }
    void setArcFile(const std::string& path) { arcFile_ = path; }
    std::int32_t dataId(std::int32_t layer, std::int32_t data) const {
        if (layer < 0 || static_cast<std::size_t>(layer) >= ids_.size() || data < 0) return 0;
        const auto& list = model_.layers[static_cast<std::size_t>(layer)].type >= 5 ? textIds_[static_cast<std::size_t>(layer)]
                                                                                     : ids_[static_cast<std::size_t>(layer)];
        return static_cast<std::size_t>(data) < list.size() ? list[static_cast<std::size_t>(data)] : 0;
    }

private:
    ReaderModel model_;
    std::string script_, header_, path_, arcFile_;
    std::vector<std::vector<std::int32_t>> ids_, textIds_;
};

class ScriptedReader : public ConverterObject {
public:
    ScriptedReader() : ScriptedReader(std::make_shared<ScriptSource>()) {}

private:
    explicit ScriptedReader(std::shared_ptr<ScriptSource> s) : ConverterObject(ConverterFamily::Gmap, s) {
        addMethod(100, "GetHeaderFile", [s] { return s->header(); });
    }
};

// The readers of the folder kinds: plain dispatch like the outside readers, with the
// members they add.
class ScriptedFolderReader : public ConverterObject {
public:
    ScriptedFolderReader() : ScriptedFolderReader(std::make_shared<ScriptSource>()) {}

private:
    explicit ScriptedFolderReader(std::shared_ptr<ScriptSource> s) : ConverterObject(ConverterFamily::Dxf, s) {
        addMethod(50, "SetArcFile", [s](const std::string& path) { s->setArcFile(path); });
        addMethod(51, "GetDataId", [this, s] { return s->dataId(CurLayerIndex(), CurDataIndex()); });
    }
};

// The SXF reader's members over a script:
//
//   layer <name> <shown>           a drawing layer (numbered from 1 in order)
//   point <layer> <x> <y>
//   line <layer> <x> <y>; <x> <y> ...
//   polygon <layer> <x> <y>; ...
//   circle <layer> <x> <y> <r>
//   text <layer> <x> <y> <text>
//   fail open                      Open answers False
//
// Close leaves "<script>.closed" behind.
class ScriptedSxfReader : public dorn::com::DispatchObject {
public:
    ScriptedSxfReader() {
        using dorn::com::Variant;
        addMethod(1, "Open", [this](const std::string& path) { return open(path); });
        addMethod(2, "LayerCount", [this] { return static_cast<std::int32_t>(names_.size()); });
        addMethod(3, "GetLayer", [this](Variant& names, Variant& shown) {
            fill(names, names_);
            fill(shown, shown_);
        });
        member(10, "Point", nullptr, points_);
        member(20, "Line", "lineptcount", lines_);
        member(30, "Polygon", "polygonptcount", polygons_);
        addMethod(40, "circleCount", [this] { return static_cast<std::int32_t>(circles_.size()); });
        addMethod(41, "Getcircle", [this](std::int32_t i, std::int32_t& layer, Variant& x, Variant& y, Variant& r) {
            const Figure& f = circles_.at(static_cast<std::size_t>(i));
            layer = f.layer;
            fill(x, f.x);
            fill(y, f.y);
            fill(r, std::vector<double>{f.r});
        });
        addMethod(50, "TextCount", [this] { return static_cast<std::int32_t>(texts_.size()); });
        addMethod(51, "GetText", [this](std::int32_t i, std::int32_t& layer, Variant& x, Variant& y, std::string& text) {
            const Figure& f = texts_.at(static_cast<std::size_t>(i));
            layer = f.layer;
            fill(x, f.x);
            fill(y, f.y);
            text = f.text;
        });
        addMethod(60, "Close", [this] {
            if (!path_.empty()) std::ofstream(path_ + ".closed") << "closed\n";
        });
    }

private:
    struct Figure {
        std::int32_t layer = 0;
        std::vector<double> x, y;
        double r = 0;
        std::string text;
    };

    template <class T>
    static void fill(dorn::com::Variant& target, const std::vector<T>& values) {
        auto& a = target.deref().array();
        for (std::size_t i = 0; i < values.size() && i < a.size(); ++i)
            a.put(a.lowerBound() + static_cast<std::int32_t>(i), dorn::com::Variant(values[i]));
    }

    // <kind>Count, <kind>ptcount (lines and polygons) and Get<kind>.
    void member(int id, const std::string& kind, const char* pointCount, std::vector<Figure>& list) {
        using dorn::com::Variant;
        addMethod(id, kind + "Count", [&list] { return static_cast<std::int32_t>(list.size()); });
        if (pointCount)
            addMethod(id + 1, pointCount,
                      [&list](std::int32_t i) { return static_cast<std::int32_t>(list.at(static_cast<std::size_t>(i)).x.size()); });
        addMethod(id + 2, "Get" + kind, [&list](std::int32_t i, std::int32_t& layer, Variant& x, Variant& y) {
            const Figure& f = list.at(static_cast<std::size_t>(i));
            layer = f.layer;
            fill(x, f.x);
            fill(y, f.y);
        });
    }

    bool open(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        path_ = path;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream t(line);
            std::string word;
            t >> word;
            if (word == "fail") return false;
            if (word == "layer") {
                std::string name;
                std::int16_t shown = 0;
                t >> name >> shown;
                names_.push_back(name);
                shown_.push_back(shown);
                continue;
            }
            Figure f;
            t >> f.layer;
            std::string rest;
            std::getline(t >> std::ws, rest);
            if (word == "text") {
                std::istringstream p(rest);
                double x = 0, y = 0;
                p >> x >> y;
                f.x = {x};
                f.y = {y};
                std::getline(p >> std::ws, f.text);
                texts_.push_back(f);
                continue;
            }
            if (word == "circle") {
                std::istringstream p(rest);
                double x = 0, y = 0;
                p >> x >> y >> f.r;
                f.x = {x};
                f.y = {y};
                circles_.push_back(f);
                continue;
            }
            for (const auto& xy : split(rest, ';')) {
                std::istringstream p(xy);
                double x = 0, y = 0;
                if (p >> x >> y) {
                    f.x.push_back(x);
                    f.y.push_back(y);
                }
            }
            if (word == "point") points_.push_back(f);
            if (word == "line") lines_.push_back(f);
            if (word == "polygon") polygons_.push_back(f);
        }
        return true;
    }

    std::string path_;
    std::vector<std::string> names_;
    std::vector<std::int16_t> shown_;
    std::vector<Figure> points_, lines_, polygons_, circles_, texts_;
};

}  // namespace

DORN_COM_SERVER(dorn::com::classOf<ScriptedReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C01}", "KelvraSm.KelvraCnvDm",
                                                   "Scripted SIMA reader"),
                dorn::com::classOf<ScriptedReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C02}", "KelvraDXF.KelvraCnvDXF",
                                                   "Scripted DXF reader"),
                dorn::com::classOf<ScriptedReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C03}", "KelvraGau.KelvraCnvGau",
                                                   "Scripted GAU reader"),
                dorn::com::classOf<ScriptedFolderReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C04}",
                                                         "KelvraKiban.KelvraCnvKiban", "Scripted river base map reader"),
                dorn::com::classOf<ScriptedFolderReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C05}",
                                                         "KelvraDigMap2500.KelvraCnvDigMap2500",
                                                         "Scripted Digital Map 2500 reader"),
                dorn::com::classOf<ScriptedFolderReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C06}",
                                                         "KelvraDigMap25000.KelvraCnvDigMap25000",
                                                         "Scripted Digital Map 25000 reader"),
                dorn::com::classOf<ScriptedSxfReader>("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C07}", "KelvraSXf.V2Import",
                                                      "Scripted SXF reader"))
