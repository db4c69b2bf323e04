#pragma once
// The viewer of the preview window: shows one image file at a zoom percentage, or fitted
// into its area, and prints it. Sizes it reports are twips, at 100 %.

#include <cstdint>
#include <string>

#include <QImage>
#include <QScrollArea>

class QPrinter;

namespace dorn::picturelist {

class PictureViewer : public QScrollArea {
public:
    explicit PictureViewer(QWidget* parent = nullptr);

    // Loads path for display and gives its size in twips at 100 %; false, sizes unchanged,
    // when the file cannot be read.
    bool load(const std::string& path, std::int32_t& width, std::int32_t& height);
    void setZoom(std::int16_t percent);
    std::int16_t zoom() const { return zoom_; }
    // True in normal mode, False in fit mode.
    void setNormal(bool normal);
    bool normal() const { return normal_; }
    // 0 normal size, 1 the image fitted to the viewer.
    void setMode(std::int32_t mode);
    std::int32_t mode() const { return mode_; }
    // Asks for a printer and prints the image on one page.
    void print();
    // Prints the image fitted into the page of printer, keeping its aspect.
    void printTo(QPrinter& printer) const;

    const QImage& image() const { return image_; }
    // The colour behind the image (a Windows colour value).
    void setBackColor(std::uint32_t colour);
    int twipsPerPixel() const { return tpp_; }
    void setTwipsPerPixel(int tpp) { tpp_ = tpp > 0 ? tpp : 15; }
    // The image's place in the view, in pixels of the canvas.
    QRect imageRect() const;

private:
    class Canvas;
    void relayout();

    Canvas* canvas_ = nullptr;
    QImage image_;
    std::int16_t zoom_ = 200;
    bool normal_ = true;
    std::int32_t mode_ = 0;
    int tpp_ = 15;
};

}  // namespace dorn::picturelist
