#pragma once
// The program's windows joined to the main window: the data pane, the search dialog, the
// totals and the import procedures, for as long as the main window lives.

#include <memory>

namespace dorn::mainwindow {
class frmMain;
}

namespace dorn {

class ProgramWiring {
public:
    virtual ~ProgramWiring() = default;
};

// Call after frmMain::Load; keep the result until the window goes.
std::unique_ptr<ProgramWiring> WireProgram(mainwindow::frmMain& window);

}  // namespace dorn
