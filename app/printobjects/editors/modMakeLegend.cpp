/*
 * Offers layers and their classes as legend rows and builds a legend from the rows picked. A row
 * carries just the layer's code, a class number and a text, so BuildLegend looks up style, colour
 * and bitmap again in the global layer table and the class styles. The layer table is therefore
 * read twice, and it may have changed between the two calls: a vanished class is skipped, while a
 * vanished layer raises an error.
 */
#include "app/printobjects/editors/modMakeLegend.h"

#include <QString>

#include "app/layers/tree/modLayerTree.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/startup/modGlobal.h"
#include "common/ui/page_document.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::modMakeLegend {

namespace G = modGlobal;
namespace P = printobjects;

namespace {

constexpr std::int16_t kPicture = 99;

// Point 1, line 2, polygon 3.
bool listedKind(std::int16_t type) { return type >= 1 && type < 4; }

// "group.sub.Roads" gives "Roads"; a name without a dot comes back whole, and one ending in a dot
// gives an empty text.
std::string afterLastDot(const std::string& s) {
    const auto dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(dot + 1);
}

}  // namespace

bool IsClassShownInLayerTree(const modLayerTree::LayerTree& tree, const LayerEntry& layer, std::int32_t index) {
    const modLayerTree::TreeNode* node = tree.Find(modLayerTree::kPrefix + layer.Name + "." + std::to_string(index));
    // A class without a node in the tree counts as not shown.
    return node && modLayerTree::ReadsOn(node->picture);
}

std::vector<LegendSourceEntry> FillLegendSourceList(const SourceOptions& options, const ClassStyles& classes,
                                                    const modLayerTree::LayerTree* tree) {
    std::vector<LegendSourceEntry> out;
    for (const LayerEntry& layer : G::Layers) {
        if (layer.Code.empty() || !listedKind(layer.Type)) continue;
        // The layer's own Draw flag decides about the layer row alone. With shownOnly set, a class
        // row depends on its tree node instead, so classes can be listed under a layer whose own
        // row is left out.
        if (options.layers && (!options.shownOnly || layer.Draw)) out.push_back({0, layer.Code, 0, layer.Name});
        if (!options.classes) continue;
        const auto it = classes.find(modSubLayerData::ClassStyleKey(layer.Code));
        if (it == classes.end()) continue;
        for (const auto& k : it->second)
            if (!options.shownOnly || (tree && IsClassShownInLayerTree(*tree, layer, k.Index)))
                out.push_back({-1, layer.Code, k.Index, k.Name});
    }
    return out;
}

// Each row takes 1.25 text heights at 10 points, and the title one and a half at 11 points. With
// heights of 200 and 220, three rows give 750 + 330 = 1080. The size must be set before each
// measurement, and the page is left at 11 points.
std::int32_t LegendHeight(ui::PageDocument& page, std::int32_t rows) {
    page.setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    page.setFontSize(10);
    const double h10 = page.textHeight(QStringLiteral("ア"));
    const double body = vb::roundHalfEven(h10 * rows * 1.25);
    page.setFontSize(11);
    const double h11 = page.textHeight(QStringLiteral("ア"));
    return std::int32_t(vb::roundHalfEven(h11 * 1.5 + body));
}

std::unique_ptr<P::clsLegend> BuildLegend(const std::vector<LegendSourceEntry>& chosen, const ClassStyles& classes,
                                          ui::PageDocument& page) {
    auto legend = std::make_unique<P::clsLegend>();
    legend->ShowTitle = true;
    legend->TitleText = "凡 例";
    legend->Width = 4000;
    legend->Height = LegendHeight(page, std::int32_t(chosen.size()));
    legend->ShowBorder = true;
    legend->ClearList();
    // The first entry of each code, as FindLayerIndexByCode finds it, looked up once.
    std::unordered_map<std::string, std::int32_t> byCode;
    // Runs from the end so that a lower index overwrites a higher one: if entries 2 and 5 share a
    // code, the map ends up with 2.
    for (std::int32_t i = G::Layers.UBound(); i >= 1; --i) byCode[G::Layers[std::size_t(i)].Code] = i;
    for (const LegendSourceEntry& e : chosen) {
        // Layers without a code are in the map too, under the empty string, so an empty code needs
        // its own test to be refused.
        const auto found = byCode.find(e.Code);
        if (e.Code.empty() || found == byCode.end())
            throw vb::Error(9, "インデックスが有効範囲にありません。");
        const LayerEntry& layer = G::Layers[std::size_t(found->second)];
        std::string text = e.Text;
        std::int16_t style = 0;
        std::int32_t color = 0;
        std::string picture;
        if (e.IsSubLayer != 0) {
            const modSubLayerData::SubLayerClass* row = nullptr;
            if (const auto it = classes.find(modSubLayerData::ClassStyleKey(e.Code)); it != classes.end())
                for (const auto& k : it->second)
                    if (k.Index == e.Index) {
                        row = &k;
                        break;
                    }
            // The class was removed after the list was made; the other rows still go in.
            if (!row) continue;
            style = row->Style;
            color = row->Color;
            picture = row->BMPPath;
        } else {
            // Only a layer's name carries the dotted group path; a class name such as
            // "0.5～1.0" stays whole.
            text = afterLastDot(text);
            style = layer.Style;
            color = layer.Color;
            picture = layer.BMPPath;
        }
        std::int16_t kind = layer.Type;
        std::string path;
        // Only a point turns into a picture. A line or polygon with style 99 keeps its kind and
        // gets no path.
        if (kind == P::IconPoint && style == kPicture) {
            kind = P::IconPicture;
            path = G::BmpDir + picture;
        }
        legend->AddList(text, kind, style, color, path);
    }
    return legend;
}

}  // namespace dorn::modMakeLegend
