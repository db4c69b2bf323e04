#pragma once
// Finding a layer by its code: the first layer created with that code, compared exactly.

#include <string>
#include <string_view>
#include <unordered_map>

#include "readers/common/reader_model.h"

namespace dorn::readers::gmap {

class LayerIndex {
public:
    explicit LayerIndex(ReaderModel& model) : model_(model) {}

    ReaderLayer& findOrAdd(std::string_view code, int32_t type) {
        auto [it, added] = byCode_.try_emplace(std::string(code), model_.layers.size());
        if (added) {
            ReaderLayer layer;
            layer.code = std::string(code);
            layer.type = type;
            model_.layers.push_back(std::move(layer));
        }
        return model_.layers[it->second];
    }

private:
    ReaderModel& model_;
    std::unordered_map<std::string, std::size_t> byCode_;
};

}  // namespace dorn::readers::gmap
