#pragma once
// What the page-object editors share: "OK" and "キャンセル" under their frame; the load at
// the first showing, once the opener has set the object; a failed load told with the error
// box and OK left disabled, so that nothing half loaded is ever written over the object;
// and changed(), which tells the opener whether OK wrote the object (the opener then marks
// the layout changed).

#include <QDialog>
#include <QFrame>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/ui/dialogs.h"

class QPushButton;

namespace dorn::printobjects {
struct PrintFont;
}

namespace dorn {

class ObjectEditDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;

    // True once OK has written the object.
    bool changed() const { return changed_; }
    // The form's load, run at the first showing unless the opener ran it before.
    void Load();
    bool loaded() const { return loaded_; }

protected:
    explicit ObjectEditDialog(QWidget* parent);
    // Lays the frame out over the two buttons.
    void arrange(QWidget* frame);
    // Fills the controls from the object; an error ends the load.
    virtual void Form_Load() = 0;
    // Writes the object, all at once; false when the values are refused (the refusal has
    // been told) and the dialog stays open.
    virtual bool WriteObject() = 0;
    // Marks a step of the load, where tests may make it fail.
    static void LoadStep(const char* step);
    void showEvent(QShowEvent* event) override;

private:
    void cmdApply_Click();

    bool loaded_ = false;
    bool changed_ = false;
};

// For tests: called with the name of every step of every editor's load ("cells",
// "colours", ...); throwing from it fails the load there. Returns the previous probe.
using LoadProbe = std::function<void(const std::string& step)>;
LoadProbe setLoadProbe(LoadProbe probe);

// The picture box of the forms that shows a colour as its background and is clicked to
// change it; the colour is a Windows value (0x00BBGGRR).
class ColorBox : public QFrame {
    Q_OBJECT
public:
    explicit ColorBox(QWidget* parent = nullptr);
    std::int32_t color() const { return color_; }
    void setColor(std::int32_t bgr);

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::int32_t color_ = 0xFFFFFF;
};

namespace objectedit {

// The Windows colour value of a colour, and back.
std::int32_t BgrOf(const QColor& c);
QColor ColorOf(std::int32_t bgr);
// The colour dialog on the box, starting at its colour; a cancel leaves it. True when a
// colour was chosen.
bool PickColor(QWidget* owner, ColorBox& box);

// The picture button without text that opens a font dialog.
QPushButton* FontButton();

// A font object's six attributes as a font dialog takes them, and back.
ui::FontChoice FontChoiceOf(const printobjects::PrintFont& font);
void SetFont(printobjects::PrintFont& font, const ui::FontChoice& choice);
// The font dialog preset with the font; the choice copied into it unless cancelled.
bool ChooseFontFor(QWidget* owner, printobjects::PrintFont& font);

}  // namespace objectedit

// Opens the editor modally over the owner on the object; true when OK wrote it.
template <class Dialog, class Object, class... Args>
bool EditObject(QWidget* owner, Object& object, Object* Dialog::*member, Args&&... args) {
    Dialog dialog(std::forward<Args>(args)..., owner);
    dialog.*member = &object;
    dialog.exec();
    dialog.*member = nullptr;
    return dialog.changed();
}

}  // namespace dorn
