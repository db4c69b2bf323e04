#pragma once
// Deleting the figures selected on the map with everything that belongs to them: the label
// figure of the layer's label layer, the rows of A_<code>, the files registered for the
// figure (T_画像, T_APP呼出) and the row of the layer's linked table when no other figure
// shares it. Each figure's rows go inside one savepoint, before the figure leaves the map,
// so a failure never leaves a figure without rows or rows without their figure.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace dorn::dao {
class Database;
}
namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::modFigures {

// One figure on the map by its data id and its place in its group, as the selection reports
// it: an id may name several figures (the parts of one feature, sharing its rows). A place
// below 0 stands for every figure of the id.
struct Figure {
    std::string code;
    std::int32_t group = 0;
    std::int32_t id = 0;
    std::int32_t place = -1;
};

// The active figures with their places, in the control's order.
std::vector<Figure> ActiveFigures(mapcontrol::IKelvra4& map);

// The rows of one figure after another, remembering which figures are gone so that a row of
// a linked table shared by several figures goes with the last of them only.
class FigureRowDeleter {
public:
    explicit FigureRowDeleter(dao::Database& db);
    ~FigureRowDeleter();
    // Deletes the figure's rows in one savepoint: all of them or none (dao::Error reaches the
    // caller after the rollback). A layer without attribute table has no rows to delete.
    // Returns the linked table found for the figure ("" when none).
    std::string DeleteRows(const Figure& f);

private:
    // The rows of a layer's linked table that its features lead to, read once: a feature's
    // row is the first whose keys equal the feature's, as the attribute sheet finds it.
    struct LinkedRows;
    bool hasTable(const std::string& name);
    LinkedRows* linkedRows(const std::string& code);
    std::string deleteLinkedRow(const Figure& f);
    dao::Database& db_;
    std::map<std::string, bool> tables_;
    std::map<std::string, std::unique_ptr<LinkedRows>> links_;
    std::set<std::tuple<std::string, std::int32_t, std::int32_t>> gone_;
};

// What the command asks of its window.
struct DeletionHost {
    // The question before the first deletion; false: cancelled.
    std::function<bool()> confirm;
    // Shows the progress of a long deletion (a redraw and pending messages).
    std::function<void()> progress;
    // A database failure, shown to the user.
    std::function<void(const std::exception&)> failed;
};

struct DeletionResult {
    bool deleted = false;     // at least one figure removed
    std::vector<std::int32_t> layersTouched;  // the layers that lost figures, each once, in order
    bool cancelled = false;
    bool failed = false;
    std::string lastLinkTable;  // the linked table of the last figure that had a linked row
};

// The figures of editable layers of the layer table, in order; the others (layers that
// cannot be edited, work layers the table does not know) are passed over. Places are those
// the figures had before the command. A figure's rows and label go only with the last
// figure of its id; the other figures of the id keep them. One question
// before the first deletion. A database failure ends the command at that figure, which
// stays on the map with its rows. Progress is shown at every 50th figure once progressInterval
// milliseconds have passed, and never takes more than a tenth of the time, so the redraws of
// a large map do not slow a long deletion down.
DeletionResult DeleteFigures(mapcontrol::IKelvra4& map, dao::Database& db, std::span<const Figure> figures,
                             const DeletionHost& host, int progressInterval = 250);

}  // namespace dorn::modFigures
