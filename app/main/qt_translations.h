#pragma once
// Qt's own windows (file, colour, font and print dialogs) in the program's language.

#include <QString>

class QCoreApplication;

namespace dorn {

// Installs Qt's Japanese translations ("qtbase_ja") into the application, taken from the
// system's Qt translations or, failing that, from the program folder or its
// "translations" folder. False when none was found: Qt's dialogs then stay in English.
bool InstallQtTranslations(QCoreApplication& app, const QString& programFolder);

}  // namespace dorn
