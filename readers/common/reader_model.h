#pragma once
// The content a converter reader holds after reading a file. Every format parser fills
// this model; the protocol adapter serves it one value per call. Text is CP932 bytes, as
// read from the file; the adapter converts at the interface.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace dorn::readers {

enum ReaderLayerType : int32_t {
    LayerLabel = 0,
    LayerPoint = 1,
    LayerLine = 2,
    LayerPolygon = 3,
    LayerCircle = 4,
    LayerText = 5,
    LayerDmE8 = 6,
    LayerDmE4 = 7,
};

struct ReaderPoint {
    double x = 0, y = 0, z = 0;
};

struct ReaderData {
    std::vector<ReaderPoint> points;
    // The slot one past the counted points. DM readers answer it for the index equal to
    // the count (a point element keeps its position there); the others answer 0.
    ReaderPoint spare;
    double centreX = 0, centreY = 0, radius = 0;
    int16_t lineType = 0;
    std::vector<std::string> attributes;
};

struct ReaderText {
    std::string text;
    double x = 0, y = 0;
    int16_t basePoint = 0, secondPoint = 0;
    std::string font;
    double angle = 0;
    int16_t boxType = 0;
};

struct LayerStyle {  // G-XML layers only
    uint8_t red = 0, green = 0, blue = 0;
    int32_t linePattern = 0, facePattern = 0;
};

// The attribute names of a layer. Layers read under one header share one list: a copy
// costs a reference (a MIF file makes a layer of every object), and a change copies the
// list first while another layer holds it.
class AttributeNames {
public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;

    AttributeNames() = default;
    AttributeNames(std::initializer_list<std::string> names)
        : names_(std::make_shared<std::vector<std::string>>(names)) {}
    AttributeNames(std::vector<std::string> names)  // NOLINT: a list converts
        : names_(std::make_shared<std::vector<std::string>>(std::move(names))) {}

    std::size_t size() const { return names_ ? names_->size() : 0; }
    bool empty() const { return size() == 0; }
    const std::string& operator[](std::size_t i) const { return (*names_)[i]; }
    const std::vector<std::string>& list() const {
        static const std::vector<std::string> none;
        return names_ ? *names_ : none;
    }
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }

    void push_back(std::string name) { own().push_back(std::move(name)); }
    void assign(std::size_t n, const std::string& name) { own().assign(n, name); }
    void clear() { names_.reset(); }

    friend bool operator==(const AttributeNames& a, const AttributeNames& b) { return a.list() == b.list(); }
    friend bool operator==(const AttributeNames& a, const std::vector<std::string>& b) { return a.list() == b; }

private:
    std::vector<std::string>& own() {
        if (!names_) names_ = std::make_shared<std::vector<std::string>>();
        else if (names_.use_count() > 1) names_ = std::make_shared<std::vector<std::string>>(*names_);
        return *names_;
    }
    std::shared_ptr<std::vector<std::string>> names_;
};

struct ReaderLayer {
    std::string code;
    std::string name;
    int32_t type = LayerPoint;
    std::vector<ReaderData> data;
    AttributeNames attributeNames;
    std::vector<ReaderText> texts;
    LayerStyle style;
};

struct ReaderModel {
    std::vector<ReaderLayer> layers;
    std::string fileType;
    std::string header;  // a SIMA file's G00 line, without its line end
    // Empty when the file ended where its format says; else what was read of a file that
    // stops short (its end records missing, fewer records than its header counts).
    std::string shortfall;
    int32_t fileXyType = 0;
    int32_t coordTypeWJ = 0;
    int32_t curLayer = 0;
    int32_t curData = 0;

    void clear() {
        layers.clear();
        fileType.clear();
        header.clear();
        shortfall.clear();
        fileXyType = 0;
        coordTypeWJ = 0;
    }
};

}  // namespace dorn::readers
