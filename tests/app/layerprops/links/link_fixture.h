/*
 * Builds a temporary project for each link test and records what the link procedures ask of the
 * window. SetUp creates the project file, opens it, adds the attribute table A_TEST and appends a
 * matching layer, so tests start from one layer with no link. The procedures under test reach the
 * window only through FakeLinkHost, which counts calls and stores names instead of drawing.
 * Project state lives in the G globals, so the helpers read tables and link definitions from there
 * rather than from the fixture's own members. The remaining helpers write source files and turn
 * query results into strings that are easy to compare.
 */
#pragma once
// A created project with one layer of our own (A_TEST with three text fields), the main
// window as the link procedures see it, and small files for link sources.

#include <QCryptographicHash>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/layerprops/links/modLayerLink.h"
#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "app/startup/project/modProject.h"
#include "common/dao/sql_dialect.h"
#include "common/text/cp932.h"
#include "tests/app/startup/project_fixture.h"
#include "app/startup/project_events.h"

namespace dorn::testing {

struct FakeLinkHost : modLayerLink::LinkHost {
    bool DataPaneShown() const override { return paneShown; }
    std::string PaneLayerIndex() const override { return paneLayer; }
    void RefillPaneAttributes() override { ++attributeRefills; }
    std::string PaneLinkName() const override { return paneLink; }
    void ClearPaneLinkList() override { ++linkListClears; }
    void SetCmbBox() override { ++cmbBoxes; }
    void SetLinkData(const std::string& name) override { linkData.push_back(name); }

    bool paneShown = false;
    std::string paneLayer, paneLink;
    // nodeLists is raised by the event recorder below, not by a host call; the other counters are
    // raised by the overrides. A test resets a counter itself when it wants to count from a later
    // point.
    int nodeLists = 0, attributeRefills = 0, linkListClears = 0, cmbBoxes = 0;
    // The tree rebuilt: the project's layersChanged event.
    LayersChangedRecorder treeFollows{[this] { ++nodeLists; }};
    std::vector<std::string> linkData;
};

class LinkFixture : public ProjectFixture {
public:
    FakeHost host;
    FakeLinkHost links;
    fs::path kvp;
    std::int32_t layer = 0;

    // The base SetUp comes first because it provides the work directory. An ASSERT here leaves
    // only SetUp, but GoogleTest then skips the test body.
    void SetUp() override {
        ProjectFixture::SetUp();
        kvp = work / "町.kvp";
        ASSERT_TRUE(modProject::CreateProject("町", kvp.string(), 9, 1));
        if (const auto view = modFunc::LoadProjectFile(kvp.string())) host.showProject(*view);
        G::ProjFilePath = kvp.string();
        G::MainTitle = "Dorn";
        G::ProjDb->Execute("CREATE TABLE [A_TEST] ([Group] INTEGER, [DatID] INTEGER, [名称] VARCHAR(255), "
                           "[番号] VARCHAR(255), [備考] VARCHAR(255))");
        G::ProjDb->Execute("INSERT INTO [A_TEST] VALUES (1, 1, '駅', '10', 'x')");
        LayerEntry l;
        l.Code = "TEST";
        l.FileType = "EDIT";
        l.Name = "試験";
        l.Type = 1;
        l.HasAttrTable = true;
        // append returns the new layer's index, which the tests pass to ReleaseLink.
        layer = G::Layers.append(l);
        // Cleared last, so that a modified flag seen later comes from the test's own steps and not
        // from this setup.
        dorn::SetModified(false);
    }

    // A text file in CP932.
    fs::path csv(const std::string& name, const std::string& utf8) {
        const fs::path p = work / name;
        // The conversion result is dereferenced unchecked, so the text must be representable in
        // CP932; broken bytes are written with writeFile instead.
        test::writeFile(p, *text::utf8ToCp932(utf8));
        return p;
    }
    // An SQLite file of tables made by the statements.
    fs::path sqliteFile(const std::string& name, const std::vector<std::string>& statements) {
        const fs::path p = work / name;
        auto db = dao::Database::Create(p);
        for (const auto& s : statements) db->Execute(s);
        // Closed before the path is returned, so the link code opens a finished file that no
        // handle of the test still holds.
        db->Close();
        return p;
    }
    // Positions count from 1 and 0 means no link has this code. The reference points into the
    // global list, so fetch it again after the list is reset or grows.
    LinkDefinition& linkOf(const std::string& code) {
        const auto n = modFunc::FindLinkDefinition(code);
        EXPECT_GT(n, 0) << code;
        return G::LinkDefinitions[std::size_t(n)];
    }
    // A link with key pairs, as an earlier registration and apply leave it.
    void existingLink() {
        // The table and the list entry are made directly, without the register procedures, so the
        // modified flag stays false. The file 旧.csv is never written.
        G::ProjDb->Execute("CREATE TABLE [Lnk_旧1] ([No] INTEGER, [項目001] VARCHAR(255))");
        LinkDefinition d;
        d.Code = "TEST";
        d.Name = "旧";
        d.File = (work / "旧.csv").string();
        d.Table = "Lnk_旧1";
        d.IsEdit = "True";
        // The lists count from 1: CategoryName[1] is No and CategoryName[2] is 旧項目.
        d.CategoryName.append("No");
        d.CategoryName.append("旧項目");
        d.AtrKey.append("1");
        d.LnkKey.append("2");
        G::LinkDefinitions.append(d);
    }
    std::vector<std::string> tableNames() {
        std::vector<std::string> out;
        for (const auto& d : G::ProjDb->TableDefs()) out.push_back(d.Name);
        return out;
    }
    bool hasTable(const std::string& name) {
        for (const auto& n : tableNames())
            if (n == name) return true;
        return false;
    }
    // Each row becomes one string with its values joined by a bar, for example 1|駅|<null>, so NULL
    // and an empty text stay distinct.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        auto rs = G::ProjDb->OpenRecordset(sql, dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string row;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                if (i) row += '|';
                row += rs->Get(i).IsNull() ? "<null>" : rs->Get(i).toString();
            }
            out.push_back(row);
        }
        return out;
    }
    static std::string sha256(const fs::path& p) {
        return QCryptographicHash::hash(QByteArray::fromStdString(test::readFile(p)), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    }
    // The output of an outside command.
    static std::string run(const std::string& command) {
        std::string out;
        // If the command cannot be started the result is an empty string, and the exit status is
        // not reported.
        if (FILE* f = popen(command.c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
            pclose(f);
        }
        return out;
    }
    static std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }
};

}  // namespace dorn::testing
