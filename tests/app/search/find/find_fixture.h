#pragma once
// A project with the search dialog and the data pane it fills, over a recording main window.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

#include "app/attributes/datapane/frmData.h"
#include "app/search/find/frmFind.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "tests/app/attributes/datapane/pane_host.h"
#include "tests/app/attributes/project_fixture.h"

namespace dorn::test {

struct FindFixture : ProjectFixture {
    testing::RecordingPaneHost host;
    std::unique_ptr<frmData> pane;
    std::unique_ptr<frmFind> find;

    void SetUp() override {
        ProjectFixture::SetUp();
        modGlobal::LinkNames.reset();
        modGlobal::LinkTables.reset();
        modGlobal::MainTitle = "Dorn";
    }
    // The windows, once the test has made its layers.
    void open() {
        pane = std::make_unique<frmData>(host);
        find = std::make_unique<frmFind>(host, *pane);
        find->Open(&host.main);
    }
    void TearDown() override {
        find.reset();
        if (pane) pane->Unload();
        pane.reset();
        modGlobal::LinkNames.reset();
        modGlobal::LinkTables.reset();
        ProjectFixture::TearDown();
    }
    // A condition through the entry controls, into the active row.
    void compose(int layerItem, int fieldItem, int operItem, const QString& data) {
        find->cmbLayer->setCurrentIndex(layerItem);
        find->cmbField->setCurrentIndex(fieldItem);
        find->cmbOper->setCurrentIndex(operItem);
        find->txtData->setText(data);
    }
    // Moves to a grid row as a click would.
    void goToRow(int row) {
        find->ssFind_LeaveRow(row);
        find->ssFind->setActiveCell(1, row);
    }
    std::vector<std::string> gridRow(int row) const {
        std::vector<std::string> out;
        for (int c = 1; c <= 6; ++c) out.push_back(find->ssFind->text(c, row).toStdString());
        return out;
    }
};

}  // namespace dorn::test
