#pragma once
// Qt's own windows (file, colour, font and print dialogs) in the program's language.

#include <QString>

class QCoreApplication;

namespace dorn {

// Called before the application object exists: dates in Qt's file dialog follow the
// system's time locale, which a "C" system would leave in English. An explicit LC_ALL or
// LC_TIME is kept.
void PresetJapaneseTimeLocale();

// Makes Japanese the default locale and installs Qt's Japanese translations ("qtbase_ja"),
// taken from the system's Qt translations or, failing that, from the program folder or
// its "translations" folder, with the few texts that catalogue lacks. False when it was
// not found: Qt's dialogs then stay in English.
bool InstallQtTranslations(QCoreApplication& app, const QString& programFolder);

}  // namespace dorn
