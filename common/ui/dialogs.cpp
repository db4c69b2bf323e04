/*
 * Shows the file, colour, font, folder and page setup dialogs and returns the choice, or nullopt
 * on cancel. Each entry point packs its arguments into a DialogRequest and offers it to the
 * installed handler first; a Qt dialog is made only when no handler is set. Open and save share
 * runFileDialog, which turns the filter string into Qt's form and takes quoted names from
 * SaveDialog. DialogRecorder installs itself as the handler for its lifetime, stores the requests
 * and plays back prepared answers.
 */
#include "common/ui/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include "common/ui/fonts.h"
#include "common/ui/paper_size.h"

namespace dorn::ui {
namespace {

DialogHandler& handlerSlot() {
    static DialogHandler handler;
    return handler;
}

std::optional<DialogAnswer> handled(const DialogRequest& r) {
    if (!handlerSlot()) return std::nullopt;
    return handlerSlot()(r);
}

// Qt reads a typed name holding '"' as a list of quoted names; a save names one file, so the
// text as typed is the name, whatever characters it holds.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // Set only when accept took a name holding a quote; empty means selectedFiles has the answer.
    QString typedPath;

    void accept() override {
        typedPath.clear();
        // fileNameEdit is the object name inside Qt's own file dialog, so the lookup depends on
        // the native one being turned off, as runFileDialog does. Without the edit the base class
        // handles the accept.
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : QString();
        if (acceptMode() != AcceptSave || !typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        const QString path = QDir::cleanPath(directory().absoluteFilePath(typed));
        const QFileInfo info(path);
        // A typed folder is opened rather than returned, and the dialog stays up.
        if (info.isDir()) {
            setDirectory(path);
            return;
        }
        // QFileDialog::accept is bypassed on this path, so its overwrite question has to be asked
        // here.
        if (info.exists() && !testOption(DontConfirmOverwrite) &&
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        typedPath = path;
        // QDialog::accept closes the dialog directly; QFileDialog::accept would split the name at
        // its quotes again.
        QDialog::accept();
    }
};

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogOptions& o, bool save) {
    if (auto a = handled({save ? DialogKind::Save : DialogKind::Open, o, {}, {}, {}}))
        return a->cancelled ? std::nullopt : std::optional<QString>(a->path);
    SaveDialog dlg(parent, o.title, o.initialDir);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !o.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = qtNameFilters(parseFileFilter(o.filter));
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // filterIndex counts from 1 and is clamped: with three filters, 0 selects the first and 5
        // the third.
        dlg.selectNameFilter(filters.value(std::clamp(o.filterIndex, 1, int(filters.size())) - 1));
    }
    if (!o.fileName.isEmpty()) dlg.selectFile(o.fileName);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    if (!dlg.typedPath.isEmpty()) return dlg.typedPath;
    if (dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front();
}

}  // namespace

std::vector<FileFilter> parseFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<FileFilter> out;
    // Parts come as description and patterns in turn: Text|*.txt;*.csv gives one filter with two
    // patterns. A last description without patterns is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) patterns.push_back(p.trimmed());
        if (patterns.isEmpty()) continue;
        out.push_back({parts[i].trimmed(), patterns});
    }
    return out;
}

QStringList qtNameFilters(const std::vector<FileFilter>& filters) {
    QStringList out;
    for (const auto& f : filters) {
        // A description that already ends with its patterns shows them once, in the
        // space-separated form the dialog matches by.
        const qsizetype open = f.description.lastIndexOf('(');
        if (open >= 0 && f.description.endsWith(')')) {
            const QString inside = f.description.mid(open + 1, f.description.size() - open - 2);
            QStringList listed = inside.split(QRegularExpression(QStringLiteral("[ ,;]+")), Qt::SkipEmptyParts);
            QStringList patterns = f.patterns;
            // Sorted copies make the comparison ignore order; the output keeps the order of
            // f.patterns.
            listed.sort();
            patterns.sort();
            if (listed == patterns) {
                // Text (*.txt;*.csv) with those two patterns becomes Text (*.txt *.csv), and a
                // description already in that form is passed on as it is.
                out.push_back(inside == f.patterns.join(' ')
                                  ? f.description
                                  : f.description.left(open) + '(' + f.patterns.join(' ') + ')');
                continue;
            }
        }
        out.push_back(f.description + QStringLiteral(" (") + f.patterns.join(' ') + ')');
    }
    return out;
}

// Replaces control characters and those Windows forbids in file names one for one, so a/b:c
// becomes a_b_c. Separators go too: pass a bare name, not a path.
QString FileNameFor(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    return out;
}

std::optional<QString> showOpen(QWidget* parent, const FileDialogOptions& o) { return runFileDialog(parent, o, false); }
std::optional<QString> showSave(QWidget* parent, const FileDialogOptions& o) { return runFileDialog(parent, o, true); }

std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) {
    if (auto a = handled({DialogKind::Color, {}, initial, {}, {}}))
        return a->cancelled ? std::nullopt : std::optional<QColor>(a->color);
    QColorDialog dlg(initial, parent);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.selectedColor();
}

std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& preset) {
    if (auto a = handled({DialogKind::Font, {}, {}, preset, {}}))
        return a->cancelled ? std::nullopt : std::optional<FontChoice>(a->font);
    const QString shown = QString::fromStdString(substituteFontFamily(preset.name.toStdString()));
    QFont f(shown);
    // A size of zero or less leaves Qt's default size.
    if (preset.size > 0) f.setPointSizeF(preset.size);
    f.setBold(preset.bold);
    f.setItalic(preset.italic);
    f.setUnderline(preset.underline);
    f.setStrikeOut(preset.strikethrough);
    QFontDialog dlg(f, parent);
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QFont c = dlg.selectedFont();
    FontChoice out;
    // The dialog was opened with the substitute family. If that is still selected, the preset's
    // own name goes back, so that confirming the dialog does not swap the stored font for its
    // substitute.
    out.name = c.family() == shown ? preset.name : c.family();
    out.size = c.pointSizeF();
    out.bold = c.bold();
    out.italic = c.italic();
    out.underline = c.underline();
    out.strikethrough = c.strikeOut();
    return out;
}

std::optional<QString> browseFolder(QWidget* parent, const QString& title, const QString& initialDir) {
    FileDialogOptions o;
    o.title = title;
    o.initialDir = initialDir;
    if (auto a = handled({DialogKind::Folder, o, {}, {}, {}}))
        return a->cancelled ? std::nullopt : std::optional<QString>(a->path);
    QFileDialog dlg(parent, title, initialDir);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front();
}

std::optional<PrintSetupChoice> choosePrintSetup(QWidget* parent, const PrintSetupChoice& preset) {
    DialogRequest request{DialogKind::PrintSetup, {}, {}, {}, {}};
    request.printSetup = preset;
    if (auto a = handled(request)) return a->cancelled ? std::nullopt : std::optional<PrintSetupChoice>(a->printSetup);
    QPrinter printer(QPrinter::HighResolution);
    // A printer that is not installed here is skipped, and the dialog starts from the default one.
    if (!preset.device.isEmpty() && !QPrinterInfo::printerInfo(preset.device).isNull())
        printer.setPrinterName(preset.device);
    if (auto size = PageSizeOfPaperCode(preset.paperSize)) printer.setPageSize(*size);
    if (auto o = OrientationOfCode(preset.orientation)) printer.setPageOrientation(*o);
    QPageSetupDialog dlg(&printer, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // Starting from the preset keeps its device and paper code where the dialog's answer has no
    // name or no known code.
    PrintSetupChoice out = preset;
    if (!printer.printerName().isEmpty()) out.device = printer.printerName();
    if (auto code = PaperCodeOfPageSize(printer.pageLayout().pageSize())) out.paperSize = *code;
    out.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    return out;
}

DialogHandler setDialogHandler(DialogHandler handler) {
    DialogHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

// The handler captures this, so the recorder must stay at one address while installed. Requests
// are stored before the answer is chosen, so unanswered ones are recorded too; with no answers
// left the reply is cancel, and no dialog opens.
DialogRecorder::DialogRecorder() {
    previous_ = setDialogHandler([this](const DialogRequest& r) {
        requests_.push_back(r);
        if (answers_.empty()) return DialogAnswer::cancel();
        DialogAnswer a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    });
}

// Puts back the handler found at construction, so nested recorders must be destroyed in reverse
// order.
DialogRecorder::~DialogRecorder() { setDialogHandler(std::move(previous_)); }

}  // namespace dorn::ui
