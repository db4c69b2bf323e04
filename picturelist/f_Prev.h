#pragma once
// f_Prev: the preview window of the picture list. It shows one image file in its viewer,
// sized to the image and the screen, with a zoom setting, normal or fit-to-window and
// printing. Sizes are twips, as the window was designed.

#include <cstdint>
#include <string>

#include <QDialog>
#include <QSize>

class QComboBox;
class QLabel;
class QToolButton;

namespace dorn::picturelist {

class PictureViewer;

// The window's size and zoom for an image of W × H twips at 100 %, with the viewer's top
// at T, on a screen of the given twips. A size that cannot be computed (an image that did
// not load) keeps the value of the step before.
struct PreviewSize {
    std::int32_t width = 0, height = 0;
    std::int16_t zoom = 100;
};
PreviewSize previewSize(double W, double H, double T, double screenWidth, double screenHeight);

// The zoom as the combo box shows it: padded with blanks on the left to 4 characters when
// it is shorter than 5.
std::string FormatZoom(std::int32_t zoom);

class f_Prev : public QDialog {
public:
    explicit f_Prev(QWidget* parent = nullptr);

    // Shows FileName with FileTitle as the caption; returns when the user closes the window.
    static void ShowSetData(const std::string& FileName, const std::string& FileTitle);
    // What ShowSetData does before the window is shown, on a screen of the given twips.
    void setData(const std::string& FileName, const std::string& FileTitle, QSize screenTwips);

    std::int16_t zoom() const { return zoom_; }
    // The window's size in twips.
    QSize sizeTwips() const;
    PictureViewer* viewer() const { return Lunmar1; }
    QComboBox* zoomCombo() const { return cmbZoom; }
    QToolButton* zoomButton(int i) const { return cmdZoom[i]; }
    QToolButton* modeButton(int i) const { return opnMode[i]; }
    QLabel* zoomLabel() const { return lblZoom; }
    QToolButton* printButton() const { return cmdPrint; }

    // The controls' actions, as their clicks and keys run them.
    void zoomIn();
    void zoomOut();
    void applyComboText();
    void leaveCombo();
    void chooseMode(int mode);
    void printImage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int px(double twips) const;
    void setZoom(std::int16_t zoom);

    QWidget* picMenu = nullptr;
    QToolButton* cmdZoom[2] = {nullptr, nullptr};
    QComboBox* cmbZoom = nullptr;
    QLabel* lblZoom = nullptr;
    QToolButton* opnMode[2] = {nullptr, nullptr};
    QToolButton* cmdPrint = nullptr;
    PictureViewer* Lunmar1 = nullptr;
    std::int16_t zoom_ = 100;
    bool loading_ = false;
    int tpp_ = 15;
};

}  // namespace dorn::picturelist
