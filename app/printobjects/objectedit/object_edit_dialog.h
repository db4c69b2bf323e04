#pragma once
// What the table, picture, rectangle and picture report editors share (beside the font
// buttons and colour values of the other editors): "OK" and "キャンセル" under their frame; the load at
// the first showing, once the opener has set the object; a failed load told with the error
// box and OK left disabled, so that nothing half loaded is ever written over the object;
// and changed(), which tells the opener whether OK wrote the object (the opener then marks
// the layout changed).

#include <QDialog>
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

class ColorSwatch;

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

namespace objectedit {

// The colour dialog on the swatch, starting at its colour; a cancel leaves it. True when a
// colour was chosen.
bool PickColor(QWidget* owner, ColorSwatch& box);

// A font object's six attributes as a font dialog takes them, and back.
ui::FontChoice FontChoiceOf(const printobjects::PrintFont& font);
void SetFont(printobjects::PrintFont& font, const ui::FontChoice& choice);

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
