#pragma once
// A project database from the template, the real map control behind a recording wrapper,
// the services a test owns, three raster layers and a print image folder of the test's own.

#include <filesystem>
#include <fstream>
#include <string>

#include <QProcess>
#include <QWidget>

#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/modPrint.h"
#include "tests/app/layers/raster_fixture.h"
#include "tests/support/recording_map.h"
#include "tests/support/test_services.h"

namespace dorn::testing {

class PrintFixture : public RasterFixture {
protected:
    test::RecordingMap rec{*ctrl};
    QWidget mainWindow, canvas;
    std::unique_ptr<test::TestServices> services;
    std::filesystem::path imgDir;
    // The editor of the tests that open one; closed with No to the closing question.
    std::unique_ptr<frmPrintMain> editor;

    void SetUp() override {
        RasterFixture::SetUp();
        services = std::make_unique<test::TestServices>(&rec, &canvas);
        services->owner = &mainWindow;
        imgDir = files / "print";
        std::filesystem::create_directories(imgDir / "temp");
        std::ofstream(imgDir / "temp" / "!! ここに保存しないで下さい !!") << "";
        G::PrintImgDir = imgDir.string() + "/";
    }
    void TearDown() override {
        if (editor && editor->isVisible()) {
            boxes.answer(ui::ResNo);
            editor->close();
        }
        editor.reset();
        mainWindow.hide();
        G::PrintImgDir.clear();
        G::RasterDrawMode = false;
        services.reset();
        RasterFixture::TearDown();
    }

    // The main map lent and the editor given what the layout list gives it before showing it.
    void openLayoutAt(double x, double y, double zoom, const std::string& name, const std::string& no) {
        modPrint::BorrowMainMap(*services);
        editor->m_Layout.X = x;
        editor->m_Layout.Y = y;
        editor->m_Layout.Zoom = vb::Currency::fromDouble(zoom);
        editor->m_Layout.Name = name;
        editor->m_Layout.Number = std::stoi(no);
        editor->ClearObj();
        editor->ClearMargin();
        editor->m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    }

    // A raster image row with its corners in map units; pixel corners (0, 1) and (1, 0).
    void rasterRow(std::int32_t no, const std::string& code, const std::string& file, double x1, double y1, double x2,
                   double y2) {
        db().Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName], [GISX1], [GISY1], [GISX2], [GISY2], [ImgX1], "
                     "[ImgY1], [ImgX2], [ImgY2]) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 1, 1, 0)",
                     {no, code, file, x1, y1, x2, y2});
    }

    // A new object of the class at the end of the editor's list, bound to it and its page.
    template <class T>
    static T& addObject(frmPrintMain& editor) {
        auto o = std::make_unique<T>();
        T& ref = *o;
        editor.m_Layout.Objects.append(std::move(o));
        ref.Initialize(&editor, &editor.Page());
        return ref;
    }
    // The print tables as the sqlite3 program dumps them from the file, after a commit.
    std::string fileDump() {
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        QProcess p;
        p.start("sqlite3", {QString::fromStdString(db().Name()), QStringLiteral(".dump 'T_印刷%'")});
        EXPECT_TRUE(p.waitForFinished(20000));
        const std::string out = p.readAllStandardOutput().toStdString();
        EXPECT_NE(out.find("INSERT INTO"), std::string::npos);
        return out;
    }

    // The slots the calls of one member named, in call order.
    std::vector<std::int64_t> slotsOf(const char* member) const {
        std::vector<std::int64_t> out;
        for (const auto& c : rec.callsOf(member)) out.push_back(c.integer(0));
        return out;
    }
};

}  // namespace dorn::testing
