#pragma once
// "ラスタ設定": the display scale range of one raster layer, its registered image files,
// deleting registrations and adding new ones through the registration dialog; and
// "ラスタプレビュー", the never-shown window that measures an image.

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/layers/rasters/modRaster.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace dorn {

namespace ui {
class NumberBox;
}

class frmRasterProperty : public QDialog {
    Q_OBJECT
public:
    frmRasterProperty(MainServices& host, QWidget* owner);

    std::string RasterName;
    std::string RasterCode;
    std::int32_t RasterIndex = 0;
    std::vector<std::int32_t> RowNumbers;  // the row of each listed file, in list order

    QLineEdit* txtLName;
    ui::NumberBox* imShowMin;
    ui::NumberBox* imShowMax;
    QListWidget* lstHis;
    QPushButton* Command1;
    QPushButton* cmdDel;
    QPushButton* cmdApply;
    QPushButton* cmdClose;

    // The registration dialog for this raster, modal; the default shows frmRaster.
    std::function<void(const std::string& rasterName)> OpenRegistration;

    void Form_Load();
    bool cmdApply_Click();
    void cmdDel_Click();
    void Command1_Click();

private:
    MainServices& host_;
};

// Holds one image to read its pixel size; no part of the program shows it.
class frmRasterChild : public QDialog {
    Q_OBJECT
public:
    explicit frmRasterChild(QWidget* owner = nullptr);

    QLabel* ltPic;
    QLabel* lblClick;
    std::array<QRadioButton*, 2> optPixel{};

    // Reads the image's size from its header; false (size 0 by 0) when it cannot.
    bool LoadPicture(const std::string& path);
    std::int32_t PictureWidth() const { return width_; }
    std::int32_t PictureHeight() const { return height_; }

private:
    std::int32_t width_ = 0, height_ = 0;
};

// The pixel size of an image through a private frmRasterChild; false when unreadable.
bool MeasureImage(const std::string& path, std::int32_t& width, std::int32_t& height);

}  // namespace dorn
