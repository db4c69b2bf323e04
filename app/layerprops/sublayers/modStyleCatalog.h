#pragma once
// The fixed style lists of the layer and class dialogs: for each list, the text of every
// position and the code stored for it. Every dialog fills and reads its lists here.

#include <QImage>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::modStyleCatalog {

enum class Catalog { PointSymbol, FillPattern, OutlineStyle };

struct CatalogEntry {
    const char* text;
    std::int16_t code;
};

// The entries in list order.
std::span<const CatalogEntry> Entries(Catalog list);
std::vector<std::string> Texts(Catalog list);
// The code stored for a list position; -1 (nothing chosen) or a position beyond the list
// stores the position itself.
std::int16_t CodeAt(Catalog list, int position);
// The position that shows a stored code: point symbol 99 at 7, 10 at 6, every other
// code at the position equal to it.
int PositionOf(Catalog list, std::int16_t code);

// Line types: item k (from 1) shows the code at position k - 1 of LineTypeCodes, and
// the stored style is that position.
inline int LineTypeItem(std::int16_t style) { return style + 1; }
inline std::int16_t LineTypeStyle(int item) { return static_cast<std::int16_t>(item - 1); }

// One sample per code on white, drawn by the map control from (10, 10) to (90, 10) in the
// colour (0x00BBGGRR), width 1.
std::vector<QImage> LineTypePictures(mapcontrol::IKelvra4& map, const std::vector<std::int32_t>& codes,
                                     std::int32_t color = 0, QSize size = QSize(150, 16));

// The nine image anchors, BMPPos 0-8; 4 "中央" is a new class's.
inline constexpr const char* kAnchors[9] = {"左上", "左中", "左下", "上", "中央", "下", "右上", "右中", "右下"};
inline constexpr std::int16_t kCentreAnchor = 4;

}  // namespace dorn::modStyleCatalog
