// Runs the overlay tally on cases read from stdin, for the GEOS comparison:
//   T <group> <value> <n> x y ...   a target polygon of layer TGT (data ids from 1)
//   S <n> x y ...                   the source polygon (layer SRC, group 1, id 1)
//   RUN                             prints "<value> <area>" per row, then "END"
// Usage: tally_oracle <template database>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis/tally/modTally.h"
#include "app/startup/feedback.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/com/dispatch.h"
#include "common/dao/dao.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;

// Feeds polygon cases from stdin to the overlay tally, working on a private copy of the template
// database and an offscreen map control. Each target goes both into the control and into table
// A_TGT under the same group and id, the keys that tie a figure to its value. RUN tallies what has
// gathered and then clears the targets, while the source stays until the next S line, so one
// process can serve many cases.
int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    // The process id keeps oracles running side by side from sharing one database file.
    const auto file = std::filesystem::temp_directory_path() / ("tally_oracle_" + std::to_string(getpid()) + ".mdb");
    std::filesystem::copy_file(argv[1], file, std::filesystem::copy_options::overwrite_existing);
    // A plane rectangular project: areas are those of the stored coordinates.
    modGlobal::ProjCoordType = 9;
    modGlobal::ProjDatum = 1;
    modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
    if (!modDB::OpenDb(file.string(), modGlobal::ProjDb, modDB::ConnectString())) return 3;
    dao::Database& db = *modGlobal::ProjDb;
    db.Execute("CREATE TABLE [A_TGT] ([Group] INTEGER, [DatID] INTEGER, [値] VARCHAR(20))");
    auto ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    ctrl->KvrInit();
    LayerEntry l;
    l.Code = "TGT";
    l.Type = mapcontrol::LTypePolygon;
    l.HasAttrTable = true;
    modGlobal::Layers.append(l);

    auto points = [](std::istringstream& in, std::vector<double>& x, std::vector<double>& y) {
        int n = 0;
        in >> n;
        x.resize(static_cast<std::size_t>(n));
        y.resize(static_cast<std::size_t>(n));
        // A line that ends early leaves the missing coordinates at 0, from the resize.
        for (int i = 0; i < n; ++i) in >> x[static_cast<std::size_t>(i)] >> y[static_cast<std::size_t>(i)];
    };
    int nextId = 1;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::vector<double> x, y;
        if (cmd == "T") {
            int g = 0;
            // Extraction stops at a blank, so a value is one word: "T 1 A 4 0 0 ..." gives group
            // 1, value A and four points.
            std::string value;
            in >> g >> value;
            points(in, x, y);
            if (ctrl->KvrGetLayDatCnt("TGT", g) == 0) ctrl->KvrAddLayer("TGT", g, mapcontrol::LTypePolygon, 0);
            ctrl->KvrAddDatEx("TGT", g, nextId, 0, x, y, std::vector<double>(x.size(), 0.0));
            db.Execute("INSERT INTO [A_TGT] VALUES (?, ?, ?)", {g, nextId, value});
            modGlobal::ProjMaxGroupNo = std::max(modGlobal::ProjMaxGroupNo, g);
            ++nextId;
        } else if (cmd == "S") {
            points(in, x, y);
            // The source reuses id 1, and figures sharing an id count as parts of one source, so
            // an earlier one left here would add its area.
            ctrl->KvrDelLayDat("SRC");
            ctrl->KvrAddLayer("SRC", 1, mapcontrol::LTypePolygon, 0);
            ctrl->KvrAddDatEx("SRC", 1, 1, 0, x, y, std::vector<double>(x.size(), 0.0));
        } else if (cmd == "RUN") {
            Feedback feedback;
            // Field 2 is the column's position counted from 0: Group, DatID, then 値.
            const auto r = modTally::OverlayTally(*ctrl, db, {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
            if (r.failed()) std::cout << "FAILED\n";
            for (const auto& row : r.rows) std::cout << row.attr << " " << modTally::AreaText(row.area) << "\n";
            // END follows a failure too, and endl flushes it, so a reader on a pipe isn't left
            // waiting.
            std::cout << "END" << std::endl;
            ctrl->KvrDelLayDat("TGT");
            db.Execute("DELETE FROM [A_TGT]");
            modGlobal::ProjMaxGroupNo = 0;
            nextId = 1;
        }
    }
    // The database and workspace are closed before their file is removed.
    modDB::CloseDb(modGlobal::ProjDb);
    modGlobal::DbWorkspace->Close();
    std::filesystem::remove(file);
    return 0;
}
