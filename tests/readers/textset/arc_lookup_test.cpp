/*
 * Checks a search that appends one line's points, shifted by an origin, to two vectors and
 * remembers where it stopped. That place carries over, so an answer depends on the queries before
 * it: the step and random tests keep one lookup alive, while the table cases build a fresh one
 * each. The random test compares the lookup with a simple ring scan that keeps its own stop.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "readers/textset/arc_lookup.h"

using dorn::readers::textset::ArcLookup;

namespace {

// A companion file: "H" lines are headers with the id as field 2; others are x,y.
std::string arcs(const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
}

}  // namespace

TEST(ArcLookup, SearchesOnFromThePreviousStop) {
    const std::string file = arcs({"HEAD,x,,,,,,0,0",
                                   "L,1", "1,0", "2,0",
                                   "L,2", "3,0",
                                   "L,1", "4,0",  // a second line with id 1
                                   "L,3", "5,0", "6,0"});
    // The order of the steps matters, since each one starts where the one before it stopped.
    struct Step { std::string id; bool reversed; std::vector<double> xs; };
    const std::vector<Step> steps = {
        {"3", false, {105, 106}},
        {"1", false, {101, 102}},  // wraps round to the first line 1
        {"1", true, {104}},        // the next line 1 in file order
        {"9", false, {}},          // missing: nothing, a round and back
        {"2", true, {103}},        // wraps round again
        {"01", false, {}},         // ids compare as text
        {"x", false, {}},          // the file header is no line with points
    };
    // The origin 100, 200 is added to each point, so 5,0 comes out as 105 and 200.
    ArcLookup lookup(file, 100, 200);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.id);
        // The -1 already in both vectors must survive, which shows that append adds behind
        // existing content.
        std::vector<double> xs = {-1}, ys = {-1};
        EXPECT_EQ(lookup.append(s.id, s.reversed, xs, ys), !s.xs.empty());
        std::vector<double> expect = {-1};
        expect.insert(expect.end(), s.xs.begin(), s.xs.end());
        EXPECT_EQ(xs, expect);
        ASSERT_EQ(ys.size(), xs.size());
        for (std::size_t k = 1; k < ys.size(); ++k) EXPECT_EQ(ys[k], 200);
    }
}

TEST(ArcLookup, HeadersOfTheSameIdInARowJoin) {
    struct Case { const char* name; std::vector<std::string> file; std::string id; std::vector<double> xs; };
    const std::vector<Case> cases = {
        {"same id in a row", {"L,7", "1,0", "L,7", "2,0", "L,8", "3,0"}, "7", {1, 2}},
        {"pointless header between", {"L,7", "1,0", "L,8", "L,7", "2,0", "L,9", "9,0"}, "7", {1, 2}},
        {"empty first match", {"L,7", "L,8", "8,0", "L,7", "2,0"}, "7", {2}},
        {"last line wraps to the top", {"L,8", "8,0", "L,7", "7,0"}, "7", {7}},
        {"only line", {"L,7", "1,0", "2,0"}, "7", {1, 2}},
        {"blank lines and short points ignored", {"L,7", "", "1,0", "5", ",", "2,0"}, "7", {1, 2}},
        {"no points anywhere", {"L,7", "L,7", "L,8"}, "7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With a new lookup per case the search starts at the top, and the zero origin leaves x as
        // written.
        ArcLookup lookup(arcs(c.file), 0, 0);
        std::vector<double> xs, ys;
        EXPECT_EQ(lookup.append(c.id, false, xs, ys), !c.xs.empty());
        EXPECT_EQ(xs, c.xs);
    }
}

TEST(ArcLookup, EmptyFileFindsNothing) {
    ArcLookup lookup("", 0, 0);
    std::vector<double> xs, ys;
    EXPECT_FALSE(lookup.append("1", false, xs, ys));
    EXPECT_TRUE(xs.empty());
}

namespace {

// The lookup as a plain line-by-line scan: read on from the stop of the previous search,
// wrapping round at the end, until the line's points are behind us or a round is done.
class ScanLookup {
public:
    struct Line { bool header; std::string id; double x; };
    explicit ScanLookup(std::vector<Line> lines) : lines_(std::move(lines)) {}

    // Walks the ring of lines at most once. A header switches collecting on or off, so matching
    // headers in a row join, and a foreign header without points between them does not end the
    // result. With no lines the loop body, and so the modulo by n, is not reached.
    std::vector<double> find(const std::string& id) {
        const std::size_t n = lines_.size(), start = pos_;
        std::vector<double> got;
        bool collecting = false;
        for (std::size_t read = 0; read < n; ++read) {
            const std::size_t at = (start + read) % n;
            const Line& l = lines_[at];
            if (l.header) {
                collecting = l.id == id;
            } else if (collecting) {
                got.push_back(l.x);
            } else if (!got.empty()) {
                // This point belongs to another id and the line before it is that id's header.
                // Stopping there lets the next search still find it: for header 1, point, header
                // 2, point the stop is index 2. Adding n first keeps the unsigned subtraction from
                // wrapping at index 0.
                pos_ = (at + n - 1) % n;
                break;
            }
        }
        return got;
    }

private:
    std::vector<Line> lines_;
    // Moves only when a foreign point ends a search; a missing id or a full round leaves it.
    std::size_t pos_ = 0;
};

}  // namespace

TEST(ArcLookup, AgreesWithALineByLineScan) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::vector<ScanLookup::Line> lines;
        std::string file;
        const int count = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < count; ++i) {
            if (rng() % 2) {
                const std::string id = std::to_string(rng() % 3);
                lines.push_back({true, id, 0});
                file += "L," + id + "\n";
            } else {
                // The line index serves as x, so a wrong value tells which line it came from.
                lines.push_back({false, "", static_cast<double>(i)});
                file += std::to_string(i) + ",0\n";
            }
        }
        ScanLookup scan(lines);
        ArcLookup lookup(file, 0, 0);
        for (int q = 0; q < 8; ++q) {
            // Files hold ids 0 to 2 while queries go up to 3, so 3 exercises the missing case.
            const std::string id = std::to_string(rng() % 4);
            SCOPED_TRACE(file + "lookup " + std::to_string(q) + " of " + id);
            const std::vector<double> expect = scan.find(id);
            std::vector<double> xs, ys;
            lookup.append(id, false, xs, ys);
            ASSERT_EQ(xs, expect);
        }
    }
}
