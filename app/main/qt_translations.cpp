#include "app/main/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace dorn {

bool InstallQtTranslations(QCoreApplication& app, const QString& programFolder) {
    auto* translator = new QTranslator(&app);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath), programFolder,
                                  programFolder + "/translations"}) {
        if (translator->load("qtbase_ja", folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

}  // namespace dorn
