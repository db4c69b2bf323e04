#pragma once
// The font frame of the text page and the label settings: font, style with the white
// outline, height, anchor, underline and strike-through of a layer's text.
//
// FontStyle holds the style's list position (0 to 3) plus 4 for the white outline. A
// stored font that is not installed (a name from another machine) is kept: it is added
// to the font list, shown, and stored back as it was.

#include <QGroupBox>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace dorn::ui {
class NumberBox;
}

namespace dorn {

class FontFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit FontFrame(QWidget* parent = nullptr);

    // The font list in the given order, the four styles and the 17 heights.
    void Fill(const std::vector<std::string>& fonts);
    // Shows the entry's settings; the font shown is fontName, the height height (the
    // callers' own defaults for a font or height not set). A FontPos outside the nine
    // positions (kOwnTextAnchor among them) shows none chosen.
    void Load(const LayerEntry& entry, const std::string& fontName, std::int32_t height);
    // The settings into the entry: FontPos (kept when no anchor is chosen), FontUline,
    // FontStrike, FontName, FontStyle (kept when no style is chosen) and FontSize. Raises
    // vb::Error, writing nothing, when the height box holds no 16-bit number.
    void Store(LayerEntry& entry) const;

    // The stored font added to the list because it is not installed, or empty.
    const std::string& addedFont() const { return added_; }

    QLabel* lblFont1;
    QComboBox* cmbFont;
    QLabel* lblFStyle;
    QLineEdit* txtFontStyle;
    QListWidget* lstFontStyle;
    QLabel* lblHeight;
    ui::NumberBox* imHeight;
    QListWidget* lstHeight;
    QCheckBox* chkWhite;
    QCheckBox* chkULine;
    QCheckBox* chkStrike;
    QGroupBox* lblFont;  // "配置原点"
    std::array<QRadioButton*, 9> xOption3;

private:
    std::vector<std::string> fonts_;
    std::string added_;
};

inline constexpr const char* kFontStyles[4] = {"標準", "太字", "斜体", "太字 斜体"};
inline constexpr int kFontHeights[17] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

}  // namespace dorn
