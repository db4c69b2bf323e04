/*
 * Indexes a line file once and then answers searches for a line's points by header id. The
 * constructor numbers the kept lines, stores the points apart and builds tables of the next point
 * and next header for every line. append finds a header, lets runEnd determine where its points
 * stop, copies them with collect and moves position_ on for the next call. Positions from n_
 * upward mean the second lap, so position p there is line p - n_.
 */
#include "readers/textset/arc_lookup.h"

#include <algorithm>

#include "readers/textset/textset_fields.h"

namespace dorn::readers::textset {

ArcLookup::ArcLookup(std::string_view content, double x0, double y0) {
    LineReader reader(content);
    for (std::string_view text; reader.next(text);) {
        Fields f(text);
        if (f.blank()) continue;
        Line line;
        if (!startsWithDigit(f[1])) {
            line.header = true;
            // Ids are numbered in order of first appearance, which keeps headersOfText_ indexed by
            // the same number.
            auto [it, added] = textIds_.try_emplace(std::string(f[2]), static_cast<uint32_t>(textIds_.size()));
            if (added) headersOfText_.emplace_back();
            line.text = it->second;
            // Line numbers are added in rising order, which the binary search in
            // nextHeaderWithText needs.
            headersOfText_[line.text].push_back(static_cast<uint32_t>(lines_.size()));
        } else {
            if (!f.has(2)) continue;  // a point needs both coordinates
            px_.push_back(leadingDouble(f[1]) + x0);
            py_.push_back(leadingDouble(f[2]) + y0);
        }
        lines_.push_back(line);
    }
    n_ = lines_.size();
    const auto n = static_cast<uint32_t>(n_);
    // The value n means "none", and the extra last entry lets the backward loop read i + 1 at the
    // final line.
    nextPoint_.assign(n_ + 1, n);
    nextHeader_.assign(n_ + 1, n);
    nextOtherHeader_.assign(n_, n);
    pointsBefore_.assign(n_ + 1, 0);
    for (std::size_t i = 0; i < n_; ++i)
        pointsBefore_[i + 1] = pointsBefore_[i] + (lines_[i].header ? 0 : 1);
    for (std::size_t i = n_; i-- > 0;) {
        nextPoint_[i] = lines_[i].header ? nextPoint_[i + 1] : static_cast<uint32_t>(i);
        nextHeader_[i] = lines_[i].header ? static_cast<uint32_t>(i) : nextHeader_[i + 1];
        if (lines_[i].header) {
            // If the next header has the same id, its own answer, already computed in this
            // backward pass, is taken over.
            const uint32_t k = nextHeader_[i + 1];
            if (k == n || lines_[k].text != lines_[i].text)
                nextOtherHeader_[i] = k;
            else
                nextOtherHeader_[i] = nextOtherHeader_[k];
        }
    }
}

std::size_t ArcLookup::nextHeaderWithText(uint32_t text, std::size_t from, std::size_t limit) const {
    const auto& v = headersOfText_[text];
    std::size_t found = limit;
    if (from < n_) {
        auto it = std::lower_bound(v.begin(), v.end(), from);
        if (it != v.end())
            found = *it;
        else if (!v.empty())
            found = v.front() + n_;
    } else {
        auto it = std::lower_bound(v.begin(), v.end(), from - n_);
        if (it != v.end()) found = *it + n_;
    }
    return std::min(found, limit);
}

std::size_t ArcLookup::nextPointLine(std::size_t from, std::size_t limit) const {
    std::size_t found = limit;
    if (from < n_) {
        if (nextPoint_[from] < n_)
            found = nextPoint_[from];
        else if (nextPoint_[0] < n_)
            found = nextPoint_[0] + n_;
    } else if (from < 2 * n_ && nextPoint_[from - n_] < n_) {
        found = nextPoint_[from - n_] + n_;
    }
    return std::min(found, limit);
}

std::size_t ArcLookup::runEnd(uint32_t text, std::size_t from, std::size_t limit) const {
    // The first header with another id at or after from: where collecting stops.
    for (std::size_t lapStart = (from / n_) * n_; lapStart < limit; lapStart += n_) {
        const std::size_t f = from > lapStart ? from - lapStart : 0;
        if (f >= n_) continue;
        std::size_t h = nextHeader_[f];
        // A header repeating the same id does not end the run, so its points are collected too.
        if (h < n_ && lines_[h].text == text) h = nextOtherHeader_[h];
        if (h < n_) return std::min(lapStart + h, limit);
    }
    return limit;
}

void ArcLookup::collect(std::size_t from, std::size_t to, std::vector<double>& xs,
                        std::vector<double>& ys) const {
    auto segment = [&](std::size_t a, std::size_t b) {
        if (a >= b) return;
        const std::size_t p0 = pointsBefore_[a], p1 = pointsBefore_[b];
        xs.insert(xs.end(), px_.begin() + p0, px_.begin() + p1);
        ys.insert(ys.end(), py_.begin() + p0, py_.begin() + p1);
    };
    segment(std::min(from, n_), std::min(to, n_));
    segment(std::max(from, n_) - n_, std::max(to, n_) - n_);
}

bool ArcLookup::append(std::string_view id, bool reversed, std::vector<double>& xs,
                       std::vector<double>& ys) {
    if (n_ == 0) return false;
    const auto it = textIds_.find(std::string(id));
    if (it == textIds_.end()) return false;  // a whole round finds nothing
    const uint32_t text = it->second;
    const std::size_t first = xs.size();
    // The limit is one full lap, so no line is visited twice in a search.
    const std::size_t start = position_, limit = position_ + n_;
    std::size_t pos = start;
    for (;;) {
        const std::size_t h = nextHeaderWithText(text, pos, limit);
        if (h >= limit) break;
        const std::size_t end = runEnd(text, h + 1, limit);
        collect(h + 1, end, xs, ys);
        if (end >= limit) break;
        if (xs.size() == first) {  // a header without points: keep looking
            pos = end + 1;
            continue;
        }
        // Past the line: its points end at the next point line, unless another header
        // with the same id comes first, whose points then join.
        const std::size_t q = nextPointLine(end + 1, limit);
        const std::size_t again = nextHeaderWithText(text, end + 1, limit);
        if (again < q) {
            pos = again;
            continue;
        }
        // Stand on the header of the next line, where the next search begins.
        if (q < limit) position_ = (q - 1) % n_;
        break;
    }
    if (xs.size() == first) return false;
    if (reversed) {
        // Only the points added by this call are turned round; what the caller already had stays
        // in place.
        std::reverse(xs.begin() + static_cast<std::ptrdiff_t>(first), xs.end());
        std::reverse(ys.begin() + static_cast<std::ptrdiff_t>(first), ys.end());
    }
    return true;
}

}  // namespace dorn::readers::textset
