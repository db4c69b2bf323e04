// comsh [-e] [FILE]: runs an automation script from FILE or standard input.
// The syntax is in common/com/README.md. -e echoes each statement before its output.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "common/com/tools/comsh_script.h"
#include "common/ui/fonts.h"

int main(int argc, char** argv) {
    // Controls need an application object; without a display it runs offscreen.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bool echo = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-e") == 0) echo = true;
        else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: comsh [-e] [FILE]\n");
            return 0;
        } else if (!file) file = argv[i];
        else {
            std::fprintf(stderr, "usage: comsh [-e] [FILE]\n");
            return 2;
        }
    }
    int qargc = 1;
    QApplication app(qargc, argv);
    dorn::ui::installFontSubstitutions();

    int bad = 0;
    {
        dorn::com::shell::Shell shell(std::cout, std::cerr, echo);
        if (file && std::strcmp(file, "-") != 0) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "comsh: cannot open %s\n", file);
                return 2;
            }
            bad = shell.run(in);
        } else {
            bad = shell.run(std::cin);
        }
    }
    std::cout.flush();
    return bad ? 1 : 0;
}
