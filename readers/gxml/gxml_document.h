#pragma once
// G-XML: features with categories, properties, geometries, annotations and rendering
// rules, read from a parsed document into the reader model.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/xml/element_tree.h"
#include "readers/common/reader_model.h"

namespace dorn::readers::gxml {

// Line and face pattern codes of a layer's style.
int32_t linePatternCode(std::string_view text, int32_t unchanged);
int32_t facePatternCode(std::string_view text, int32_t unchanged);
// "#RRGGBB" as red, green, blue; any other text gives black.
LayerStyle colourOf(std::string_view text, LayerStyle style);

// The layers of G-XML documents read one after the other: the layers of each document
// join those already held, matched by name and type.
class GXmlLayers {
public:
    explicit GXmlLayers(ReaderModel& model) : model_(model) {}

    // False when the document has no MetricGeospace element or names a spatial
    // reference that is not one of the known codes; nothing is added then.
    bool read(const xml::ElementTree& doc);

    // The layer's name as the caller sees it: unnamed parts become "未定義レイヤ" and a
    // name ending in "." gets the word of its geometry kind. UTF-8.
    static std::string displayName(const std::string& name, int32_t type);

private:
    struct Extra {
        std::string name;  // as read, UTF-8
        bool styleRead = false;
        std::unordered_map<std::string, std::size_t> attributeIndex;
    };
    using Properties = std::vector<std::pair<std::string, std::string>>;

    std::size_t layerFor(const std::string& name, int32_t type);
    std::string nameOf(const xml::ElementTree::Node& element) const;
    const Properties& propertiesOf(const xml::ElementTree::Node& element);
    void addRecord(std::size_t layer, const Properties& properties, std::vector<ReaderPoint> points);
    void setName(std::size_t layer);

    ReaderModel& model_;
    std::vector<Extra> extra_;
    std::unordered_map<std::string, std::size_t> byNameAndType_;
    std::unordered_map<uint32_t, Properties> propertyCache_;
};

// What a MetricGeospace's spatialreferencesystem attribute stands for, as the reader gives
// it: FileXyType and CoordTypeWJ. An absent attribute (nullopt) names no system (-1) on the
// Tokyo datum; nothing for a code the reader does not know.
struct SpatialReference {
    int32_t fileXyType, coordTypeWJ;
};
std::optional<SpatialReference> spatialReferenceOf(std::optional<std::string_view> attribute);

// The numbers of a coordinate text taken in pairs; a lone last number pairs with 0.
std::vector<ReaderPoint> coordinatePairs(std::string_view text);

}  // namespace dorn::readers::gxml
