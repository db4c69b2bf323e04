#pragma once
// LabelDrawer: the labels of the map. Text layers draw each datum's label in its own font,
// size, style, angle, anchor and colours; the labels of other layers' data ("data labels")
// are written plainly after their shapes while StrVisible is on.
//
// Fonts and text layouts are kept between labels and passes for as long as the look of the
// labels stays the same, so a layer whose labels share one style makes one font.

#include "mapcontrol/view/render/map_drawer.h"

#include <QFont>
#include <QGlyphRun>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dorn::mapcontrol {

// The font of a text-layer label as the Windows platform describes one.
struct LogicalFont {
    std::int32_t height = 0;      // negative: character height in pixels
    std::int32_t escapement = 0;  // tenths of a degree, counter-clockwise
    std::int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string face;  // as stored (at most 31 bytes of code page 932)
    auto operator<=>(const LogicalFont&) const = default;
};

class LabelDrawer : public LabelPainter {
public:
    explicit LabelDrawer(CMapDataStore& store);
    ~LabelDrawer() override;

    void DrawDataLabels(const DrawParams& p, int groupSlot, int layerSlot) override;
    void DrawTextLayer(const DrawParams& p, int groupSlot, int layerSlot) override;

    // Anchor of a label (T_StringPos 0..8) as horizontal and vertical alignment; the three
    // middle positions (1, 4, 7) use the baseline; other values are left, top.
    static Qt::Alignment TextAlignFromPos(std::int32_t pos);
    // The logical font of a label on a target of dpiY pixels per inch.
    static LogicalFont LabelFont(const CDatumTextLabel& label, int dpiY);

    // Fonts made since construction (for tests of the reuse).
    int fontsMade() const { return fontsMade_; }

    struct Face;  // a font with its metrics and laid-out texts

private:
    Face& faceFor(const LogicalFont& lf);
    Face& dcFace(const QFont& font);
    int targetDpiY(const QPainter& dc) const;

    CMapDataStore& store_;
    std::map<LogicalFont, std::unique_ptr<Face>> faces_;
    std::unique_ptr<Face> dcFace_;
    int fontsMade_ = 0;
};

}  // namespace dorn::mapcontrol
