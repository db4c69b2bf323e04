#include "app/analysis/cut/polygon_dialogs.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "app/startup/modGlobal.h"

namespace dorn::analysis {

namespace G = modGlobal;

void StoreSelectedPolygons(mapcontrol::IKelvra4& map, std::vector<std::string>& codes,
                           std::vector<std::int32_t>& groups, std::vector<std::int32_t>& ids) {
    codes.clear();
    groups.clear();
    ids.clear();
    for (FigureRef& f : SelectedPolygons(map)) {
        codes.push_back(std::move(f.code));
        groups.push_back(f.group);
        ids.push_back(f.id);
    }
}

std::vector<FigureRef> StoredFigures(const std::vector<std::string>& codes, const std::vector<std::int32_t>& groups,
                                     const std::vector<std::int32_t>& ids) {
    std::vector<FigureRef> out;
    for (std::size_t k = 0; k < codes.size() && k < groups.size() && k < ids.size(); ++k)
        out.push_back({codes[k], groups[k], ids[k]});
    return out;
}

int FillTargetLayers(QComboBox& box, const std::string& preferCode) {
    int choice = -1;
    QSignalBlocker block(&box);
    box.clear();
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& l = G::Layers[static_cast<std::size_t>(i)];
        if (l.Code.empty() || l.Type != 3 || !l.IsEdit) continue;
        box.addItem(QString::fromStdString(l.Name), i);
        if (choice < 0 && !preferCode.empty() && l.Code == preferCode) choice = box.count() - 1;
    }
    if (choice < 0 && box.count() > 0) choice = 0;
    box.setCurrentIndex(choice);
    return choice;
}

std::int32_t ChosenLayer(const QComboBox& box) {
    const int k = box.currentIndex();
    return k < 0 ? 0 : box.itemData(k).toInt();
}

}  // namespace dorn::analysis
