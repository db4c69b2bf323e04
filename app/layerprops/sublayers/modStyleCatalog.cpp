/*
 * Maps list positions to stored style codes and back through three constant tables, and renders
 * line type samples through the map control. Both lookups and the text list read the same table
 * through one selector, so texts, positions and codes stay aligned.
 */
#include "app/layerprops/sublayers/modStyleCatalog.h"

#include <QPainter>

#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modStyleCatalog {
namespace {

// Order matters: an entry's index is its list position. Codes match positions up to 5, then
// position 6 stores 10 and 7 stores 99.
constexpr CatalogEntry kPoints[] = {{"▲", 0}, {"■", 1}, {"●", 2}, {"◆", 3},
                                    {"★", 4}, {"▼", 5}, {"田", 10}, {"その他", 99}};
constexpr CatalogEntry kFills[] = {{"無地", 0}, {"／", 1}, {"┼", 2}, {"×", 3}, {"＼", 4}, {"─", 5}, {"│", 6}};
constexpr CatalogEntry kOutlines[] = {
    {"──────", 0}, {"─ ─ ─ ─ ", 1}, {"- - - - - -", 2}, {"─ - ─ - ─", 3}, {"─ - - ─ - ", 4}};

}  // namespace

std::span<const CatalogEntry> Entries(Catalog list) {
    switch (list) {
    case Catalog::PointSymbol: return kPoints;
    case Catalog::FillPattern: return kFills;
    case Catalog::OutlineStyle: return kOutlines;
    }
    return {};
}

std::vector<std::string> Texts(Catalog list) {
    std::vector<std::string> out;
    for (const auto& e : Entries(list)) out.emplace_back(e.text);
    return out;
}

std::int16_t CodeAt(Catalog list, int position) {
    const auto entries = Entries(list);
    // Tested before the cast to size_t, which would turn -1 into a huge index.
    if (position < 0 || position >= static_cast<int>(entries.size())) return static_cast<std::int16_t>(position);
    return entries[static_cast<std::size_t>(position)].code;
}

int PositionOf(Catalog list, std::int16_t code) {
    const auto entries = Entries(list);
    for (std::size_t p = 0; p < entries.size(); ++p)
        if (entries[p].code == code) return static_cast<int>(p);
    // An unlisted code comes back as its own position, so -1 survives a round trip with CodeAt.
    return code;
}

std::vector<QImage> LineTypePictures(mapcontrol::IKelvra4& map, const std::vector<std::int32_t>& codes,
                                     std::int32_t color, QSize size) {
    std::vector<QImage> out;
    out.reserve(codes.size());
    for (const auto code : codes) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so the background must be filled before
        // drawing.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        map.KvrDrawLine(&painter, 0, 0, 100, 100, 10, 10, 90, 10, code, 1, static_cast<mapcontrol::COLORREF>(color));
        // The painter must let go of the image before it is moved into the result.
        painter.end();
        out.push_back(std::move(picture));
    }
    return out;
}

}  // namespace dorn::modStyleCatalog
