#pragma once
// Overlap area tallies: how much of a source polygon the polygons of a target layer cover,
// summed per value of one attribute field of the target. The overlap polygons come from
// the map control's overlay into the work layers "_XOR1" (the source copy) and "_XOR" (the
// overlaps); each is measured with GetFeatureArea. The forms only collect the choices and
// show the rows these procedures return.

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/analysis/geos/geos_wrap.h"

namespace dorn {
class Feedback;
namespace dao {
class Database;
}
namespace mapcontrol {
class IKelvra4;
}
}  // namespace dorn

namespace dorn::modTally {

inline constexpr const char* kSourceLayer = "_XOR1";
inline constexpr const char* kOverlapLayer = "_XOR";

// A layer offered as target: its Layers index and its name.
struct LayerChoice {
    std::int32_t index = 0;
    std::string name;
};
// Layers with a code and an attribute table (and, while the selection filter is on, with
// selected features). Buffer rules add: polygon layers open for editing, other than the
// attribute list's layer.
std::vector<LayerChoice> TargetLayers(bool bufferRules, const std::string& listLayerCode = {});

// The names of A_<code>'s fields after [Group] and [DatID], in table order; nullopt when
// the table cannot be read.
std::optional<std::vector<std::string>> AttributeFields(dao::Database& db, const std::string& code);

// Where the remembered choice (layer code, field position = list position + 2) puts the
// two lists: the layer's list position, and the field's (-1 for none).
struct RestoredChoice {
    int layer = -1;
    int field = -1;
};
RestoredChoice RestoreChoice(const std::vector<LayerChoice>& layers, const std::string& code, std::int32_t fieldPos);

struct Target {
    std::string code;
    // Position of the grouping field in A_<code>: list position + 2; 1 is [DatID].
    std::int32_t fieldPos = 1;
};

struct Source {
    std::string code;
    std::int32_t group = 0;
    std::int32_t datId = 0;
    std::vector<std::string> values;  // grouping values (buffer tally)
};

// One result row: the source it belongs to (buffer tally), its grouping values, the
// target's attribute text and the summed overlap area in square metres.
struct AreaRow {
    std::int32_t group = 0;
    std::int32_t datId = 0;
    std::vector<std::string> values;
    std::string attr;
    double area = 0;
};

// Rows by key in the order their keys were first met.
class AreaRows {
public:
    void add(std::string key, const AreaRow& row);
    const std::vector<AreaRow>& rows() const { return rows_; }
    void clear();

private:
    std::vector<AreaRow> rows_;
    std::unordered_map<std::string, std::size_t> index_;
};

// A failure told in the tally's own words: which layer, table or field is missing or could
// not be read.
class TallyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TallyResult {
    std::vector<AreaRow> rows;
    // The source and target figures met that cross themselves (read by their even-odd cover).
    geos::SelfCrossings crossings;
    // Set when the run failed: the rows are then empty and the work layers emptied. A
    // TallyError for what the project lacks; anything else is the map's or the database's.
    std::exception_ptr error;
    bool failed() const { return error != nullptr; }
};

// The overlay tally of one source polygon over every group (0 to the project's highest)
// of the target layer; rows keyed by attribute text.
TallyResult OverlayTally(mapcontrol::IKelvra4& map, dao::Database& db, const Target& target, const Source& source,
                         Feedback& feedback);

// The buffer tally of each source in turn; rows keyed by (group, data id, attribute text).
// Without keepId the rows are merged over the sources: keyed by the grouping values and
// the attribute text, the areas summed.
TallyResult BufferTally(mapcontrol::IKelvra4& map, dao::Database& db, const Target& target,
                        const std::vector<Source>& sources, bool keepId, Feedback& feedback);

// The sentence on the figures that crossed themselves, for the result message; empty when
// there were none.
std::string CrossingNote(const TallyResult& r);

// The text the tally windows show for a failed run.
std::string FailureText(const std::exception_ptr& error);

// The area as the result grid holds it: the shortest text that reads back as the same
// double, locale-free.
std::string AreaText(double area);

}  // namespace dorn::modTally
