/*
 * Imports SDF text data sets into the map as one group, turning their layers into LayerEntry
 * records and their data into figures. For each path in a comma-separated list, ImportSdf opens a
 * fresh reader, registers the layers not yet known, then converts the points of each datum and
 * adds it under the layer code it builds. A set's layers have to come first, because a datum whose
 * code is not registered is only counted. Codes, counts and notes run across the sets, so one
 * message after the loop can report them all.
 */
#include <cmath>
#include <map>
#include <sstream>

#include "app/import/formats/format_imports.h"
#include "app/import/import_support.h"
#include "app/import/modImportCoord.h"
#include "app/startup/main_services.h"
#include "common/com/registry.h"
#include "common/com/unknown.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "readers/textset/serrat.h"

namespace dorn::modImport {

namespace G = modGlobal;
namespace serrat = readers::serrat;

namespace {

// Red sits in the low byte: rgb(255, 128, 0) is 255 + 128 * 256 = 33023.
std::int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Each channel spans 128 steps above base, so 0 gives dark colours and 127 light ones up to 255.
// The channels are drawn in separate statements because the order in which call arguments are
// evaluated is not fixed, and a repeated seed must give the same colour.
std::int32_t randomColour(double base) {
    const auto channel = [base] { return static_cast<int>(vb::roundHalfEven(DefaultRandom() * 128 + base)); };
    const int r = channel();
    const int g = channel();
    const int b = channel();
    return rgb(r, g, b);
}

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// A colour of 0 counts as not given and is replaced by a random one. Names found in the table then
// override it, polygon types 3 and 4 starting from the fill colour and the others from the line
// colour.
std::int32_t layerColour(const std::string& name, std::int16_t type, std::int32_t line, std::int32_t fill) {
    if (line == 0) line = randomColour(0);
    if (fill == 0) fill = randomColour(127);
    if (type == 3 || type == 4) {
        if (contains(name, "普通建物")) return rgb(255, 255, 128);
        if (contains(name, "堅ろう建物")) return rgb(255, 192, 128);
        // Has to precede the shorter 無壁舎 test, which this name also contains and which would give
        // it the paler colour.
        if (contains(name, "堅ろう無壁舎")) return rgb(255, 128, 128);
        if (contains(name, "無壁舎")) return rgb(255, 192, 192);
        return fill;
    }
    if (contains(name, "真幅道路")) return rgb(64, 64, 64);
    if (contains(name, "普通建物") || contains(name, "堅ろう建物") || contains(name, "無壁舎")) return 0;
    if (contains(name, "計曲線")) return rgb(128, 64, 0);
    if (contains(name, "主曲線") || contains(name, "補助曲線")) return rgb(128, 128, 64);
    return line;
}

// Pads to three digits, so 7 becomes "007"; longer numbers such as 1234 stay whole.
std::string groupText(std::int32_t group) {
    std::string s = std::to_string(group);
    return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

// The text without its first character (UTF-8).
std::string withoutFirstCharacter(const std::string& s) {
    if (s.empty()) return s;
    // Bytes of the form 10xxxxxx continue a character, so a three-byte first character is dropped
    // whole and "あ12" leaves "12".
    std::size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
    return s.substr(n);
}

// Empty items are dropped, so "a,,b" gives two paths; spaces around a comma stay part of the path.
std::vector<std::string> setPaths(const std::string& path) {
    std::vector<std::string> out;
    std::istringstream in(path);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

// The two failures keep separate error numbers: 429 when the object cannot be created, 430 when it
// lacks the interface. Neither is an ImportRefusal, so ImportSdf's handler shows them through the
// general error box.
com::ComPtr<serrat::IImport> makeReader() {
    com::ComPtr<com::IDispatch> obj;
    if (com::FAILED(com::createObject(serrat::CLSID_CImport.toString(), obj)) || !obj)
        throw vb::Error(429, "ActiveX コンポーネントはオブジェクトを作成できません。(Serrat.Import)");
    auto reader = com::queryInterface<serrat::IImport>(obj.get(), serrat::IID_IImport);
    if (!reader) throw vb::Error(430, "クラスはオートメーションをサポートしていません。(Serrat.Import)");
    return reader;
}

}  // namespace

bool ImportSdf(mapcontrol::IKelvra4& map, const std::string& path, std::int32_t groupNo,
               std::vector<LayerEntry>& records) {
    DrawingKept kept(map);
    try {
        records.clear();
        InitDatumConverter();
        const std::string prefix = "SDF_" + groupText(groupNo) + "_";
        std::map<std::string, std::size_t> byCode;
        std::map<std::string, std::int64_t> homeless;
        std::vector<std::string> empty;
        std::string unread;  // per set: what it names and could not be read
        ImportPump pump;
        std::vector<double> X, Y, R;
        bool aborted = false;
        {
            // Lives only for this block, so it is gone before the notes are shown or an exception
            // reaches the handler.
            DrawingOff off(map);
            for (const std::string& set : setPaths(path)) {
                auto reader = makeReader();
                // Starts as a failure value, so an Open that returns without writing the state is
                // refused too.
                std::int32_t state = -1;
                reader->Open(set, &state);
                if (state != 0) throw ImportRefusal("テキストデータを開けません。\n" + set);
                if (std::string text; com::SUCCEEDED(reader->Unread(text)) && !text.empty())
                    unread += "\n" + set + "\n" + text;
                std::int16_t zone = 0;
                reader->ZoneNo(&zone);
                // Set anew for each set, before its points are converted, since the sets in one
                // list may have different zones.
                G::ImportCoordType = zone;
                std::int32_t n = 0;
                reader->LayerCount(&n);
                if (n <= 0) {
                    empty.push_back(set);
                    continue;
                }
                for (std::int32_t i = 0; i < n; ++i) {
                    std::string code, name;
                    std::int16_t type = 0;
                    std::int32_t line = 0, fill = 0;
                    reader->GetLayer(i, code, name, type, line, fill);
                    LayerEntry e;
                    e.Code = prefix + std::to_string(type) + "_" + code;
                    // The first layer with a code wins: its name and colours stay, and data of
                    // later sets with the same code join it.
                    if (byCode.count(e.Code)) continue;
                    e.Name = name;
                    e.Type = type;
                    e.Draw = type != 1;
                    if (type == 1) e.Style = 1;
                    e.Color = layerColour(name, type, line, fill);
                    e.FillMode = true;
                    // Text layers get fixed settings, including black in place of the colour
                    // chosen above.
                    if (type == 5) {
                        e.Color = 0;
                        e.FontName = "ＭＳ Ｐゴシック";
                        e.FontSize = 10;
                        e.FontStyle = 4;
                        e.MaxScale = vb::Currency::fromDouble(7500);
                    }
                    map.KvrAddLayer(e.Code, groupNo, type, 0);
                    byCode[e.Code] = records.size();
                    records.push_back(e);
                }

                std::int32_t count = 0;
                reader->DataCount(&count);
                for (std::int32_t d = 0; d < count && !aborted; ++d) {
                    std::int32_t k = 0;
                    reader->GetDataPtCount(d, &k);
                    if (k <= 0) continue;  // a record without points has nothing to show
                    // The arrays are sized to the point count before GetData receives them;
                    // reusing them across records saves allocations.
                    X.assign(static_cast<std::size_t>(k), 0.0);
                    Y.assign(X.size(), 0.0);
                    R.assign(X.size(), 0.0);
                    std::string code, text;
                    std::int16_t type = 0;
                    std::int32_t id = 0, tag = 0;
                    reader->GetData(d, code, type, id, tag, X, Y, R, text);
                    // Leaves out the first character of the datum's code to match the layer's. In
                    // group 7, a type 3 datum with code "A12" goes to "SDF_007_3_12", the key made
                    // for layer "12" of type 3.
                    const std::string feature = prefix + std::to_string(type) + "_" + withoutFirstCharacter(code);
                    if (!byCode.count(feature)) {
                        ++homeless[feature];
                        continue;
                    }
                    for (std::size_t j = 0; j < X.size(); ++j) {
                        // Converts in place, and before the rings are rewritten, so that ring
                        // closing is judged on the coordinates the map receives.
                        ConvertFileCoordinates(X[j], Y[j], X[j], Y[j]);
                        pump.Tick();
                    }
                    // A polygon's lines follow one another: its rings are those they close.
                    if (type == 3) {
                        WritePolygonAsRead(X, Y);
                        // Rewriting the rings can change the number of points, so R is sized again
                        // to match; the values read for a polygon give way to zeros.
                        R.assign(X.size(), 0.0);
                    }
                    map.KvrAddDatEx(feature, groupNo, id, tag, X, Y, R);
                    // The string is attached by id at the converted first point, after the figure
                    // itself has been added.
                    if (type == 5) map.KvrSetDatString(feature, groupNo, id, X[0], Y[0], text);
                    // The abort test follows the add, so a stop never leaves a figure half
                    // written; the loop condition then ends this set and the break below the rest.
                    aborted = pump.FeatureDone();
                }
                if (aborted) break;
            }
        }
        // A stopped import returns without drawing order or notes, with the layers registered so
        // far still in records.
        if (aborted) return false;

        // Drawing order: texts first, polygons last, each type in the sets' layer order.
        std::int32_t index = 0;
        // Layers of types 3, 5 and 1, in that order, get Index 3, 1 and 2. A type outside this
        // list keeps the Index it had.
        for (const std::int16_t type : {5, 1, 2, 4, 3})
            for (LayerEntry& e : records)
                if (e.Type == type) e.Index = ++index;

        // The three kinds of note share one box, a blank line between them, so the user is
        // interrupted at most once.
        std::string notes;
        if (!empty.empty()) {
            notes += "次のテキストデータにはレイヤがないため何も取り込みませんでした。";
            for (const std::string& s : empty) notes += "\n" + s;
        }
        if (!unread.empty()) {
            if (!notes.empty()) notes += "\n\n";
            notes += "次のテキストデータには読み込めなかったものがあります。" + unread;
        }
        if (!homeless.empty()) {
            if (!notes.empty()) notes += "\n\n";
            notes += "次のデータは取り込み先のレイヤがないため取り込みませんでした。";
            for (const auto& [code, n] : homeless) notes += "\n" + code + " (" + std::to_string(n) + " 件)";
        }
        if (!notes.empty()) ShowMessage(notes, ui::Exclamation, G::MainTitle);
        // Records is never left empty: a blank entry stands in when no set had layers, and its
        // empty Code makes the result false.
        if (records.empty()) records.assign(1, LayerEntry{});
        return !records.front().Code.empty();
    } catch (const std::exception& e) {
        ReportImportError(e);
        // Layers registered before the error stay in records; the blank entry is added only when
        // there are none.
        if (records.empty()) records.assign(1, LayerEntry{});
        return false;
    }
}

}  // namespace dorn::modImport
