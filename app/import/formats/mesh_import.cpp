/*
 * Reads a CSV of grid-square codes and values into a full rectangle of cells with positions.
 * GetOrgMeshCsv first turns each line into a cell whose column and row are counted over the whole
 * grid and finds the outer bounds; then it fills arrays of that size and gives each cell its
 * converted centre. The length of the first code sets the level for the whole file. GetMesh hands
 * out what the latest read left, so it comes second.
 */
#include "app/import/formats/mesh_import.h"

#include <QLabel>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "app/import/import_support.h"
#include "app/import/modImportCoord.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/geodesy/grid_square.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn::modImport {

namespace {

// Column and row count from the origin of the grid and not from the corner of the file, whose
// bounds are known only after the last line. The line number serves the message about repeated
// cells.
struct Cell {
    std::int64_t col, row;
    double value;
    std::size_t line;
};

// Ends the read of the whole file, not just of the line, because the exception is caught only at
// the end of GetOrgMeshCsv.
[[noreturn]] void bad(const std::string& what, std::size_t line) {
    throw vb::Error(vb::TypeMismatch, what + " (" + std::to_string(line) + " 行目)");
}

// The leading number of a field: "12.5m" is 12.5, a field without one 0.
double leadingNumber(const std::string& field) {
    std::size_t p = 0;
    while (p < field.size() && (field[p] == ' ' || field[p] == '\t')) ++p;
    const char* start = field.c_str() + p;
    char* end = nullptr;
    // strtod stops at the first character that does not belong to a number, so a unit behind the
    // value does no harm. "0x1F" would be taken whole, but its x fails the check below and the
    // result is 0.
    const double v = std::strtod(start, &end);
    if (end == start) return 0;
    // strtod takes "inf", "nan" and hexadecimal forms a value field never means.
    for (const char* c = start; c < end; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == '+' || *c == 'e' || *c == 'E')) return 0;
    return v;
}

// The level (2 to 5) of a code of the length, 0 for a length of no grid square.
int levelOfLength(std::size_t length) {
    // Six, eight, nine and ten digits are the levels 2, 3, 4 and 5; seven digits, for one, name no
    // square.
    return length == 6 ? 2 : length == 8 ? 3 : length == 9 ? 4 : length == 10 ? 5 : 0;
}

// Column and row of a code at the file's level (2 to 5). A longer code names a finer
// square: each of its digits is read as that square's, the half and quarter numbers too.
void indices(const std::string& code, int level, std::size_t line, std::int64_t& col, std::int64_t& row) {
    // The code is checked at its own level if that is finer than the file's. In a file of level 3
    // a code of nine digits must have a valid ninth digit, though only the first eight set the
    // cell.
    geodesy::GridSquareCode g;
    switch (geodesy::ReadGridSquareCode(code, std::max(level, levelOfLength(code.size())), g)) {
    case geodesy::GridSquareFault::None: break;
    case geodesy::GridSquareFault::Division: bad("メッシュコードの分割番号が正しくありません。" + code, line);
    default: bad("メッシュコードが正しくありません。" + code, line);
    }
    // Eight cells per first-level side: 533945 gives column 39 * 8 + 5 = 317 and row 53 * 8 + 4 =
    // 428.
    if (level == 2) {
        col = g.bb * 8 + g.d;
        row = g.aa * 8 + g.c;
        return;
    }
    // Eighty cells per first-level side: 53394526 gives column 3120 + 50 + 6 = 3176 and row 4240 +
    // 40 + 2 = 4282.
    if (level == 3) {
        col = g.bb * 80 + g.d * 10 + g.f;
        row = g.aa * 80 + g.c * 10 + g.e;
        return;
    }
    // The numbers 1 to 4 run west to east, then north: 1 is (0, 0), 2 is (1, 0), 3 is (0, 1) and 4
    // is (1, 1).
    const int qxg = (g.half + 1) % 2, qyg = g.half > 2 ? 1 : 0;
    if (level == 4) {
        col = g.bb * 160 + g.d * 20 + g.f * 2 + qxg;
        row = g.aa * 160 + g.c * 20 + g.e * 2 + qyg;
        return;
    }
    // A half square is two cells wide here, hence the factor 2. Half 4 with quarter 3 lies 2 * 1 +
    // 0 = 2 columns and 2 * 1 + 1 = 3 rows into its third-level square.
    col = g.bb * 320 + g.d * 40 + g.f * 4 + 2 * qxg + (g.quarter + 1) % 2;
    row = g.aa * 320 + g.c * 40 + g.e * 4 + 2 * qyg + (g.quarter > 2 ? 1 : 0);
}

// The code of the cell at the level, as indices reads it.
std::string codeOf(std::int64_t col, std::int64_t row, int level) {
    const int per = level == 2 ? 8 : level == 3 ? 80 : level == 4 ? 160 : 320;  // cells per first-level side
    const std::int64_t r = row % per, c = col % per;
    // Column 317 and row 428 at level 2 give 53 * 100 + 39 = 5339, and the remainders 5 and 4 then
    // complete 533945.
    std::string code = std::to_string(row / per * 100 + col / per);
    // Leading zeros are lost in the number and put back here: 539 becomes "0539".
    code.insert(0, code.size() < 4 ? 4 - code.size() : 0, '0');
    const int second = per / 8, third = per / 80;
    code += std::to_string(r / second) + std::to_string(c / second);
    // Must return before the next line, because at level 2 third is 8 / 80 = 0 and would be a
    // divisor.
    if (level == 2) return code;
    code += std::to_string(r % second / third) + std::to_string(c % second / third);
    if (level >= 4) {
        // One cell at level 4 and two at level 5, so the same formula gives the half number at
        // both levels.
        const int half = third / 2;
        code += std::to_string(1 + c % third / half + 2 * (r % third / half));
    }
    if (level == 5) code += std::to_string(1 + c % 2 + 2 * (r % 2));
    return code;
}

// The cell's second-level square and its centre in 1/10000 of that square's side.
void cellCentre(std::int64_t col, std::int64_t row, int level, std::int32_t& square, double& east, double& north) {
    const int per = level == 2 ? 8 : level == 3 ? 80 : level == 4 ? 160 : 320;  // cells per first-level side
    const int sub = per / 8;                                                     // per second-level side
    const std::int64_t r = row % per, c = col % per;
    // The six digits of the second-level square as one number: column 3176 and row 4282 at level 3
    // give 533945.
    square = static_cast<std::int32_t>((row / per) * 10000 + (col / per) * 100 + (r / sub) * 10 + c / sub);
    // At level 3 a square has 10 cells per side, so a step is 1000 and the cell in column 6 has
    // its centre at 6500. At level 2 the cell is the square itself and the centre is 5000.
    const double step = 10000.0 / sub;
    east = static_cast<double>(c % sub) * step + step / 2;
    north = static_cast<double>(r % sub) * step + step / 2;
}

}  // namespace

std::int32_t mesh_import::GetOrgMeshCsv(const std::string& path, std::int32_t, bool) {
    // Cleared before anything can fail, so that a failed read does not hand out the mesh of the
    // file before.
    cols_ = rows_ = count_ = 0;
    min_ = max_ = 0;
    repeated_.clear();
    x_.clear();
    y_.clear();
    z_.clear();
    try {
        InitDatumConverter();
        if (Progress) Progress->setText(path);
        std::ifstream in(path, std::ios::binary);
        if (!in) throw vb::Error(vb::FileNotFound, "ファイルが見つかりません。" + path);
        std::vector<Cell> cells;
        // Starting values that the first cell replaces: even at level 5 the highest column is 99 *
        // 320 + 319 = 31999.
        std::int64_t minCol = 999999, minRow = 999999, maxCol = 0, maxRow = 0;
        int level = 0;
        std::size_t codeLength = 0;
        std::string line;
        std::size_t number = 0;
        // Tells an empty file, which ends quietly with 0, from one with nothing but comment lines,
        // which is an error.
        bool any = false;
        while (std::getline(in, line)) {
            ++number;
            any = true;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Comment lines are skipped after the count, so messages give the line number as an
            // editor shows it.
            if (!line.empty() && line[0] == '#') continue;
            const std::size_t comma = line.find(',');
            if (comma == std::string::npos) bad("値の項目がありません。", number);
            const std::string code = line.substr(0, comma);
            const std::size_t next = line.find(',', comma + 1);
            // Ends at the next comma, so further fields are ignored: "533945,12.5,x" has the value
            // field "12.5".
            const std::string value = line.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
            if (level == 0) {
                codeLength = code.size();
                level = levelOfLength(codeLength);
                if (level == 0) {
                    ShowMessage("メッシュコードが対応していない形式です。", ui::OkOnly);
                    return 0;
                }
            }
            // A shorter code names a larger square and cannot tell which of its cells is meant.
            if (code.size() < codeLength) bad("メッシュコードが短すぎます。" + code, number);
            // A longer code of a finer square is read as its square at the file's level; a
            // length of no square is a damaged line, whose first digits name a square anywhere.
            if (levelOfLength(code.size()) == 0) bad("メッシュコードが対応していない形式です。" + code, number);
            Cell cell{};
            cell.line = number;
            indices(code, level, number, cell.col, cell.row);
            cell.value = leadingNumber(value);
            // The range starts from the first value, not from the 0 set above: 5 and 9 give a
            // minimum of 5.
            if (cells.empty()) min_ = max_ = cell.value;
            min_ = std::min(min_, cell.value);
            max_ = std::max(max_, cell.value);
            minCol = std::min(minCol, cell.col);
            maxCol = std::max(maxCol, cell.col);
            minRow = std::min(minRow, cell.row);
            maxRow = std::max(maxRow, cell.row);
            cells.push_back(cell);
        }
        if (!any) return 0;
        if (cells.empty()) throw vb::Error(vb::SubscriptOutOfRange, "データ行がありません。" + path);

        const std::int64_t cols = maxCol - minCol + 1, rows = maxRow - minRow + 1;
        // A single stray code can stretch the rectangle enormously. Up to kFreeCells cells are
        // allowed for any file, beyond that only in proportion to its lines, and never more than
        // kMaxCells. The product is tested in 64 bits before it is narrowed below.
        if (cols * rows > std::min(kMaxCells, std::max(kFreeCells, kCellsPerLine * static_cast<std::int64_t>(cells.size()))))
            throw ImportRefusal("メッシュの範囲が広すぎるため読み込めません（" + std::to_string(cols) + " 列 × " +
                                std::to_string(rows) + " 行）。\n" + path);
        cols_ = static_cast<std::int32_t>(cols);
        rows_ = static_cast<std::int32_t>(rows);
        // The index of the last cell and not the number of cells: 3 columns by 2 rows give 5.
        count_ = cols_ * rows_ - 1;
        const std::size_t n = static_cast<std::size_t>(cols * rows);
        x_.assign(n, 0.0);
        y_.assign(n, 0.0);
        z_.assign(n, kNoValue);
        // A cell given a value again keeps the last; the cells so given are told with their
        // lines, the first kNamedRepeats of them by name.
        std::vector<bool> given(n), again(n);
        std::vector<std::size_t> named;  // in the order of their second value
        std::size_t repeats = 0;
        // Row by row from the lowest row, each from the lowest column: with 4 columns, the cell
        // one row up and two columns along has index 6.
        auto place = [&](const Cell& c) { return static_cast<std::size_t>((c.row - minRow) * cols + (c.col - minCol)); };
        for (const Cell& c : cells) {
            const std::size_t at = place(c);
            // Counts cells and not lines: a third value for the same cell changes neither the
            // count nor the list.
            if (given[at] && !again[at]) {
                again[at] = true;
                ++repeats;
                if (named.size() < kNamedRepeats) named.push_back(at);
            }
            given[at] = true;
            z_[at] = c.value;
        }
        if (repeats > 0) {
            std::vector<std::string> lines(named.size());
            for (const Cell& c : cells) {
                const auto k = static_cast<std::size_t>(std::find(named.begin(), named.end(), place(c)) - named.begin());
                if (k < named.size()) lines[k] += (lines[k].empty() ? "" : "、") + std::to_string(c.line) + " 行目";
            }
            repeated_ = path;
            for (std::size_t k = 0; k < named.size(); ++k) {
                const auto at = static_cast<std::int64_t>(named[k]);
                // Undoes place: the remainder by cols is the column and the quotient the row, both
                // from the lower corner.
                repeated_ += "\n" + codeOf(minCol + at % cols, minRow + at / cols, level) + " (" + lines[k] + ")";
            }
            if (repeats > named.size()) repeated_ += "\nほか " + std::to_string(repeats - named.size()) + " 件";
        }
        // Cells without a value get a position too, as the arrays must cover the whole rectangle.
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t col = minCol + static_cast<std::int64_t>(i) % cols;
            const std::int64_t row = minRow + static_cast<std::int64_t>(i) / cols;
            std::int32_t square = 0;
            double east = 0, north = 0;
            cellCentre(col, row, level, square, east, north);
            ConvertMeshPosition(square, east, north, x_[i], y_[i]);
        }
        return count_;
    } catch (const ImportRefusal& e) {
        // The error is shown here and not passed on, so a folder import can go on with the next
        // file.
        ReportImportError(e);
        return 0;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return 0;
    }
}

// Hands out copies, so the caller may change them freely; the reader's own arrays stay until the
// next read.
std::int32_t mesh_import::GetMesh(std::vector<double>& X, std::vector<double>& Y, std::vector<double>& Z) const {
    X = x_;
    Y = y_;
    Z = z_;
    return count_;
}

}  // namespace dorn::modImport
