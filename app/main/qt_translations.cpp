/*
 * Makes Qt's own texts and the program's default locale Japanese. InstallQtTranslations takes the
 * first folder that holds the qtbase_ja catalogue and puts a small table of extra texts in front
 * of it. PresetJapaneseTimeLocale works through the environment, so main calls it before creating
 * the QApplication.
 */
#include "app/main/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <cstring>

namespace dorn {

namespace {

// Texts of Qt's dialogs that its Japanese catalogue does not hold or leaves in English.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // The base class answers true while no catalogue is loaded, and this class loads none.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const struct {
            const char* context;
            const char* source;
            const char* text;
        } texts[] = {
            {"QAbstractFileIconProvider", "Folder", "フォルダー"},
            {"QAbstractFileIconProvider", "Drive", "ドライブ"},
            {"QColorDialog", "&HTML:", "HTML(&H):"},
        };
        for (const auto& t : texts)
            if (std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0) return QString::fromUtf8(t.text);
        // A null string makes Qt ask the translator installed before this one.
        return {};
    }
};

}  // namespace

void PresetJapaneseTimeLocale() {
    // LC_ALL overrides LC_TIME, so either one, if set by the user, is respected.
    if (!std::getenv("LC_ALL") && !std::getenv("LC_TIME")) ::setenv("LC_TIME", "ja_JP.UTF-8", 0);
}

bool InstallQtTranslations(QCoreApplication& app, const QString& programFolder) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(&app);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath), programFolder,
                                  programFolder + "/translations"}) {
        if (translator->load("qtbase_ja", folder)) {
            // Installed last, asked first: the catalogue keeps some texts in English.
            QCoreApplication::installTranslator(translator);
            QCoreApplication::installTranslator(new MissingQtTexts(&app));
            return true;
        }
    }
    // Without a catalogue the extra texts are not installed either.
    delete translator;
    return false;
}

}  // namespace dorn
