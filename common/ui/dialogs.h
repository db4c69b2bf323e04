#pragma once
// File, colour, font and folder dialogs. Each returns nullopt when the user cancels:
// a result the caller tests, never an exception (the forms' error 32755). Tests answer
// the dialogs through DialogRecorder, as they answer message boxes.

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace dorn::ui {

// The error number the forms used for a cancelled dialog, for callers that report it.
constexpr int kDialogCancelled = 32755;

struct FileFilter {
    QString description;
    QStringList patterns;
};

// "description|patterns|description|patterns|": patterns separated by ";". Empty
// entries are skipped; a description without patterns is dropped.
std::vector<FileFilter> parseFileFilter(const QString& filter);
// The filters in the "description (*.a *.b)" form of the Qt dialogs.
QStringList qtNameFilters(const std::vector<FileFilter>& filters);

struct FileDialogOptions {
    QString title;
    QString filter;        // "description|patterns|" pairs
    int filterIndex = 1;   // the pair shown first, from 1
    QString initialDir;
    QString fileName;      // preset name, may be empty
    bool overwritePrompt = false;  // save: ask before replacing a file
    // The old read-only box and long-name flags have nothing to set: these dialogs have
    // no read-only box and always take long names.
};

// A name a save dialog can propose for a thing named by the user (a layout, a layer): the
// characters a file name cannot hold here or on the systems a file travels to
// (\ / : * ? " < > | and control characters) become "_"; the thing keeps its own name.
QString FileNameFor(const QString& name);

// The chosen path. No extension is added to a typed name.
std::optional<QString> showOpen(QWidget* parent, const FileDialogOptions& options);
std::optional<QString> showSave(QWidget* parent, const FileDialogOptions& options);

// Starts on the given colour.
std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial);

// The six attributes a font dialog is preset with and returns. The name is the stored
// one ("ＭＳ Ｐゴシック"): the dialog shows its substitute, and gives the stored name back
// when the user keeps that face.
struct FontChoice {
    QString name;
    double size = 9;
    bool bold = false, italic = false, underline = false, strikethrough = false;
    bool operator==(const FontChoice&) const = default;
};
std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& preset);

std::optional<QString> browseFolder(QWidget* parent, const QString& title, const QString& initialDir);

// What the printer setup dialog starts on and returns: the device name, the paper code
// of the paper table and the orientation (1 portrait, 2 landscape).
struct PrintSetupChoice {
    QString device;
    int paperSize = 9;
    int orientation = 1;
    bool operator==(const PrintSetupChoice&) const = default;
};
std::optional<PrintSetupChoice> choosePrintSetup(QWidget* parent, const PrintSetupChoice& preset);

// --- answering dialogs without a window ---
enum class DialogKind { Open, Save, Color, Font, Folder, PrintSetup };

struct DialogRequest {
    DialogKind kind;
    FileDialogOptions file;  // Open, Save; the title and initialDir for Folder
    QColor color;            // Color
    FontChoice font;         // Font
    PrintSetupChoice printSetup;  // PrintSetup
};

struct DialogAnswer {
    bool cancelled = true;
    QString path;
    QColor color;
    FontChoice font;
    PrintSetupChoice printSetup;
    static DialogAnswer cancel() { return {}; }
    static DialogAnswer withPath(const QString& p) { return {false, p, {}, {}, {}}; }
    static DialogAnswer withColor(const QColor& c) { return {false, {}, c, {}, {}}; }
    static DialogAnswer withFont(const FontChoice& f) { return {false, {}, {}, f, {}}; }
    static DialogAnswer withPrintSetup(const PrintSetupChoice& p) { return {false, {}, {}, {}, p}; }
};

using DialogHandler = std::function<DialogAnswer(const DialogRequest&)>;
// Installs a handler in place of the real dialogs; returns the previous one.
DialogHandler setDialogHandler(DialogHandler handler);

// Records every dialog and answers from a queue; with the queue empty it cancels.
class DialogRecorder {
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    void answer(const DialogAnswer& a) { answers_.push_back(a); }
    const std::vector<DialogRequest>& requests() const { return requests_; }

private:
    std::vector<DialogRequest> requests_;
    std::vector<DialogAnswer> answers_;
    DialogHandler previous_;
};

}  // namespace dorn::ui
