#pragma once
// Candidate classes of the sub-layer editor, from one field of a layer's attribute
// table: its distinct values, or k ranges of equal width between its extremes; and the
// tests that decide which kinds and operators a field allows.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dorn::dao {
class Database;
}

namespace dorn::modSubLayerCandidates {

struct Candidate {
    std::int32_t color = 0;  // 0x00BBGGRR
    std::string text;
};

// A number in [0, 1); the program's Rnd by default.
using RandomSource = std::function<double()>;

// One candidate per distinct value of the field that is neither Null nor empty, in the
// order the database returns them, each with a random colour from black to white.
std::vector<Candidate> ListUniqueValues(dao::Database& db, const std::string& code, const std::string& field,
                                        const RandomSource& rnd);

// The extremes of the field's non-empty values; nullopt when there is none or one of
// them is not a number.
std::optional<std::pair<double, double>> ValueExtremes(dao::Database& db, const std::string& code,
                                                       const std::string& field);

// k ranges of equal width, "lower ～ upper", shaded by their lower bound in the colour
// family (1 red, 2 green, 3 blue): white first, 255 / k last. Equal extremes give the
// single range "v ～ v" in white. k must be at least 1.
std::vector<Candidate> ValueRanges(double min, double max, int k, int family);
// The family drawn once per list: 1, 2 or 3.
int RandomFamily(const RandomSource& rnd);

// The bounds of a range text: before the first and after the last " ～ ".
std::string RangeLower(const std::string& text);
std::string RangeUpper(const std::string& text);

// Range division is offered for a field of a table of two rows or more whose non-empty
// values all read as numbers or dates.
bool AllowsRanges(dao::Database& db, const std::string& code, const std::string& field);

// Whether "＜ ＞ ≦ ≧" may be offered: every value is Null, empty, a number or a date.
// A field of the attribute table, or column fieldNo + 1 of the linked table (an empty
// linked table offers only "＝"). Kept per (source, field) for the life of the cache:
// the editor reads each field once while it is open.
class OrderableCache {
public:
    bool ForAttributes(dao::Database& db, const std::string& code, const std::string& field);
    bool ForLink(dao::Database& db, const std::string& table, int fieldNo);
    void clear() { known_.clear(); }

private:
    std::map<std::pair<std::string, std::string>, bool> known_;
};

}  // namespace dorn::modSubLayerCandidates
