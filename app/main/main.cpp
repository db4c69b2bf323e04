// Dorn: the main program.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/main/qt_translations.h"
#include "app/main/wiring.h"
#include "app/mainwindow/frmMain.h"
#include "app/startup/main_services.h"
#include "app/startup/modMain.h"
#include "common/ui/fonts.h"

int main(int argc, char** argv) {
    dorn::PresetJapaneseTimeLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Dorn");
    dorn::ui::installFontSubstitutions();
    dorn::InstallQtTranslations(app, QCoreApplication::applicationDirPath());

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    std::unique_ptr<dorn::mainwindow::frmMain> window;
    std::unique_ptr<dorn::ProgramWiring> wiring;
    const auto result = dorn::modMain::Main(dorn::modMain::JoinCommandLine(arguments), [&] {
        window = std::make_unique<dorn::mainwindow::frmMain>();
        // What the procedures ask of the main window, from its start on.
        dorn::SetServices(window.get());
        window->Load();
        wiring = dorn::WireProgram(*window);
        window->FileOpenNew(dorn::modMain::CommandLine());
        // The layer panel opens with the window, showing the start-up project.
        window->showLayerPane();
        window->show();
    });
    if (result != dorn::modMain::StartResult::Started) return 0;
    const int status = QApplication::exec();
    wiring.reset();
    dorn::SetServices(nullptr);
    return status;
}
