#pragma once
// A program folder of its own for each test: the files the start needs, made by the test.

#include <filesystem>
#include <string>

#include "app/startup/modGlobal.h"
#include "tests/support/test_paths.h"

namespace dorn::test {

class ProgramFolder {
public:
    // With line.dat (the shipped one), a template dorn.ini and dornsys.ini unless told not to.
    explicit ProgramFolder(bool lineDat = true, bool templateIni = true) {
        if (lineDat) writeFile(dir_ / "line.dat", readFile(dataDir() / ".." / ".." / "data" / "line.dat"));
        if (templateIni) writeFile(dir_ / "dorn.ini", "[Project]\r\nName=\r\n[MainWindow]\r\nTitle=Dorn\r\n");
        writeFile(dir_ / "dornsys.ini", "[Kelvra]\r\nPrintImg=.\\\r\n[File]\r\n[CBar]\r\n");
        saved_ = modGlobal::AppPath();
        modGlobal::SetAppPath(dir_.path());
    }
    ~ProgramFolder() { modGlobal::SetAppPath(saved_); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    std::string str() const { return dir_.path().string(); }

private:
    TempDir dir_;
    std::filesystem::path saved_;
};

}  // namespace dorn::test
