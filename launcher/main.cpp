// KvStart: the start-up splash that starts Dorn.
#include <string>
#include <vector>

#include <QApplication>

#include "common/ui/fonts.h"
#include "launcher/FormStart.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KvStart");
    QApplication::setApplicationVersion("1.00");
    dorn::ui::installFontSubstitutions();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    // The form lives on the stack until exec returns. The folder is the executable's own, not the
    // working directory, and asking for it needs the QApplication built above.
    dorn::launcher::FormStart form(std::move(arguments), QCoreApplication::applicationDirPath().toStdString());
    form.show();
    return QApplication::exec();
}
