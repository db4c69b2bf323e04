#pragma once
// The content a converter reader holds after reading a file. Every format parser fills
// this model; the protocol adapter serves it one value per call. Text is CP932 bytes, as
// read from the file; the adapter converts at the interface.

#include <cstdint>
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

struct ReaderLayer {
    std::string code;
    std::string name;
    int32_t type = LayerPoint;
    std::vector<ReaderData> data;
    std::vector<std::string> attributeNames;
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
