#pragma once
// Finds the points of a referenced line in a polygon layer's companion line file.
//
// The lookup keeps a read position in the companion: each search starts where the
// previous one stopped and wraps round at the end of the file, so that among lines with
// the same id the next one in file order is taken. The file is read once into an index
// of header positions by id, which keeps each search near O(log n + points).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dorn::readers::textset {

class ArcLookup {
public:
    // content: the whole companion file; x0, y0: the origin added to every point.
    ArcLookup(std::string_view content, double x0, double y0);

    // Appends the points of the line whose header id equals id (compared as text).
    // Returns false, appending nothing, when no such line is found.
    bool append(std::string_view id, bool reversed, std::vector<double>& xs, std::vector<double>& ys);

private:
    struct Line {
        bool header = false;
        uint32_t text = 0;  // header: id number, the key of textIds_
    };
    // Positions run over two laps of the file so that a search can wrap round once.
    std::size_t wrapped(std::size_t pos) const { return pos % n_; }
    std::size_t nextHeaderWithText(uint32_t text, std::size_t from, std::size_t limit) const;
    std::size_t nextPointLine(std::size_t from, std::size_t limit) const;
    std::size_t runEnd(uint32_t text, std::size_t from, std::size_t limit) const;
    void collect(std::size_t from, std::size_t to, std::vector<double>& xs, std::vector<double>& ys) const;

    std::vector<Line> lines_;
    std::unordered_map<std::string, uint32_t> textIds_;
    std::vector<std::vector<uint32_t>> headersOfText_;
    std::vector<uint32_t> nextPoint_;       // first point line at or after i, n_ when none
    std::vector<uint32_t> nextHeader_;      // first header line at or after i, n_ when none
    std::vector<uint32_t> nextOtherHeader_; // header i: next header with another id
    std::vector<uint32_t> pointsBefore_;    // n_ + 1 entries
    std::vector<double> px_, py_;
    std::size_t n_ = 0;
    std::size_t position_ = 0;
};

}  // namespace dorn::readers::textset
