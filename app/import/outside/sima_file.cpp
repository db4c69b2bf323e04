#include "app/import/outside/sima_file.h"

#include <unordered_map>
#include <vector>

#include "common/text/cp932.h"
#include "readers/gmap/number_text.h"

namespace dorn::import::outside {

namespace {

using readers::ReaderData;
using readers::ReaderLayer;
using readers::ReaderPoint;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        out.push_back(trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string_view field(const std::vector<std::string_view>& f, std::size_t i) { return i < f.size() ? f[i] : std::string_view(); }

// The names are ours, written in the program's text; the model holds CP932.
std::string cp932(const char* utf8) { return text::utf8ToCp932(utf8).value_or(std::string()); }

bool isCode(std::string_view f, const char* code) {
    if (f.size() != 3) return false;
    for (int i = 0; i < 3; ++i)
        if ((f[i] & ~0x20) != (code[i] & ~0x20) && f[i] != code[i]) return false;
    return true;
}

struct Lot {
    std::string number, name;
    std::vector<std::pair<std::string, std::string>> corners;  // point number, point name
};

}  // namespace

bool readSima(std::string_view content, readers::ReaderModel& model, std::string* error) {
    ReaderLayer points;
    points.code = "A01";
    points.name = cp932("座標データ");
    points.type = readers::LayerPoint;
    points.attributeNames = {cp932("点番号"), cp932("点名"), cp932("標高")};
    ReaderLayer lots;
    lots.code = "D00";
    lots.name = cp932("画地データ");
    lots.type = readers::LayerPolygon;
    lots.attributeNames = {cp932("画地番号"), cp932("画地名")};

    std::unordered_map<std::string, std::size_t> byNumber, byName;
    std::vector<Lot> lotList;
    Lot* open = nullptr;
    bool header = false;
    bool coordinatesOpen = false;  // an A00 section waiting for its A99
    // Records the file holds that make nothing, for the user to be told.
    std::size_t badCoordinates = 0, unended = 0, strayCorners = 0, shortLots = 0;
    bool lastLineBad = false;  // the last coordinate, without its line end, does not parse

    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view line = content.substr(pos, end - pos);
        pos = end + 1;
        const auto f = fields(line);
        const std::string_view code = f[0];
        if (isCode(code, "G00")) {
            if (!header) model.header = std::string(trim(line));
            header = true;
        } else if (isCode(code, "A00")) {
            if (coordinatesOpen) ++unended;
            coordinatesOpen = true;
        } else if (isCode(code, "A99")) {
            coordinatesOpen = false;
        } else if (isCode(code, "A01")) {
            double x = 0, y = 0, z = 0;
            if (!readers::gmap::parseNumber(field(f, 3), x) || !readers::gmap::parseNumber(field(f, 4), y)) {
                ++badCoordinates;
                lastLineBad = end == content.size();
                continue;
            }
            if (!field(f, 5).empty() && !readers::gmap::parseNumber(field(f, 5), z)) z = 0;
            ReaderData d;
            d.points.push_back(ReaderPoint{x, y, z});
            d.attributes = {std::string(field(f, 1)), std::string(field(f, 2)), std::string(field(f, 5))};
            const std::size_t index = points.data.size();
            byNumber.emplace(std::string(field(f, 1)), index);
            if (!field(f, 2).empty()) byName.emplace(std::string(field(f, 2)), index);
            points.data.push_back(std::move(d));
        } else if (isCode(code, "D00")) {
            if (open) ++unended;
            lotList.push_back(Lot{std::string(field(f, 1)), std::string(field(f, 2)), {}});
            open = &lotList.back();
        } else if (isCode(code, "B01")) {
            if (open) open->corners.emplace_back(std::string(field(f, 1)), std::string(field(f, 2)));
            else ++strayCorners;
        } else if (isCode(code, "D99")) {
            open = nullptr;
        }
    }
    if (!header && points.data.empty() && lotList.empty()) {
        if (error) *error = "not a SIMA file: no G00 header and no coordinate or lot record";
        return false;
    }
    // A section without its end record: the file stops short.
    if (coordinatesOpen || open) {
        if (lastLineBad) --badCoordinates;  // where the file is cut, not a record of its own
        model.shortfall = cp932(("座標 " + std::to_string(points.data.size()) + " 点、画地 " +
                                 std::to_string(lotList.size()) + " 件")
                                    .c_str());
    }

    for (const Lot& lot : lotList) {
        ReaderData d;
        for (const auto& [number, name] : lot.corners) {
            std::size_t index;
            if (auto it = byNumber.find(number); it != byNumber.end())
                index = it->second;
            else if (auto byN = byName.find(name); !name.empty() && byN != byName.end())
                index = byN->second;
            else
                continue;
            d.points.push_back(points.data[index].points[0]);
        }
        if (d.points.size() >= 2 && (d.points.front().x != d.points.back().x || d.points.front().y != d.points.back().y))
            d.points.push_back(d.points.front());
        if (d.points.size() < 4) {  // a ring needs three corners and its closing point
            ++shortLots;
            continue;
        }
        d.attributes = {lot.number, lot.name};
        lots.data.push_back(std::move(d));
    }

    std::string unread;
    auto note = [&](std::size_t n, const char* what) {
        if (n) unread += (unread.empty() ? "" : "、") + std::string(what) + " " + std::to_string(n) + " 件";
    };
    note(badCoordinates, "座標が数値でない座標レコード");
    note(unended, "終わりのレコードがない区間");
    note(strayCorners, "画地の外の角レコード");
    note(shortLots, "角が 3 点に満たない画地");
    if (!unread.empty())
        model.unread = cp932(("読めなかったのは " + unread + " です。読み込めたのは 座標 " +
                              std::to_string(points.data.size()) + " 点、画地 " + std::to_string(lots.data.size()) +
                              " 件です。")
                                 .c_str());

    model.layers.push_back(std::move(points));
    if (!lots.data.empty()) model.layers.push_back(std::move(lots));
    return true;
}

}  // namespace dorn::import::outside
