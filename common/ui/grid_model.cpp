/*
 * Stores a grid's texts, headers and formats and serves them to Qt views as a table model. Grid
 * coordinates count data from 1 and keep the headers at 0, so Qt's indexes are shifted by one on
 * the way in and out. A cell carries its text and a number into the table of shared styles, and
 * rows lie in blocks taken from the heap or, in a larger grid, from big mappings. A write checks
 * the coordinates, sets the cell, records a long text with its block and then announces the
 * change. Skipping the record would leak the string, because blocks without long texts are freed
 * without destroying their cells.
 */
#include "common/ui/grid_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "common/mem/mappings.h"

namespace dorn::ui {

// Must cover no field that operator== ignores, or equal styles could hash apart and intern would
// store one style twice.
size_t qHash(const CellStyle& s, size_t seed) {
    return qHashMulti(seed, int(s.kind), s.decimals, s.min, s.max, s.caption, s.items, s.fore, s.back,
                      s.hasFore, s.hasBack, s.underline, int(s.align), s.locked, s.picture, s.pictureFit,
                      s.drawStyle, int(s.valign), s.hasFont, s.fontName, s.fontSize, s.bold, s.italic,
                      s.strikethrough);
}

namespace {

// Counts in base 26 without a zero digit, hence the n - 1. Column 26 gives Z; for 28 the first
// step gives B and leaves n = 27 / 26 = 1, which puts A in front: AB. Column 0 gives an empty
// string.
QString columnLetters(int col) {
    QString s;
    for (int n = col; n > 0; n = (n - 1) / 26) s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

std::optional<double> numberOf(QStringView text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Decodes well-formed UTF-8 of up to cap UTF-16 units from the Basic Multilingual Plane
// into out; -1 for anything else (longer texts, four-byte sequences, malformed bytes, a
// NUL or a byte-order mark), which is left to Qt's decoder and its replacement rules.
int decodeShortUtf8(std::string_view s, char16_t* out, int cap) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    int n = 0;
    while (p < end) {
        // Tested only while input remains, so a text of exactly cap units still passes. On -1, out
        // may already be partly written.
        if (n == cap) return -1;
        const unsigned b = *p;
        // The subtraction is unsigned: a zero byte wraps to a huge value, fails every range test
        // and reaches the final -1.
        if (b - 1 < 0x7F) {  // 0x01..0x7F
            out[n++] = char16_t(b);
            ++p;
            continue;
        }
        // C0 and C1 could only start overlong forms of ASCII characters, so the range begins at
        // C2.
        if (b >= 0xC2 && b <= 0xDF) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80) return -1;
            out[n++] = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF) {
            if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return -1;
            const unsigned c = ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            // Rejects overlong forms, surrogates and the byte-order mark. For example E2 82 AC
            // gives 0x2000 | 0x80 | 0x2C = 0x20AC and passes.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF) return -1;
            out[n++] = char16_t(c);
            p += 3;
            continue;
        }
        return -1;
    }
    return n;
}

}  // namespace

QString Cell::string() const {
    // long_ has to be tested before the other flags, here and in view: when setText turns a short
    // text into a long one, size_ and utf8_ keep their old values and mean nothing.
    if (long_) return string_;
    if (size_ == 0) return {};
    if (utf8_) return QString::fromUtf8(bytes_, size_);
    return QString(reinterpret_cast<const QChar*>(inline_), size_);
}

// The result points into the cell or into scratch, so it lasts only until either of them changes.
QStringView Cell::view(QString& scratch) const {
    if (long_) return string_;
    if (!utf8_) return QStringView(inline_, size_);
    scratch = string();
    return scratch;
}

void Cell::setInline(const char16_t* p, int n) noexcept {
    // A long text's QString shares its storage with the inline buffer, so it must be destroyed
    // before characters are written over it. n may not exceed kInline, and p may not point into
    // this cell's own text.
    dropText();
    std::memcpy(inline_, p, std::size_t(n) * sizeof(char16_t));
    size_ = quint8(n);
}

void Cell::setText(const QString& t) {
    if (t.size() <= kInline) return setInline(reinterpret_cast<const char16_t*>(t.utf16()), int(t.size()));
    // A live QString can simply be assigned. Otherwise the union holds plain characters, and a
    // QString must be constructed in place before long_ declares it present.
    if (long_) {
        string_ = t;
        return;
    }
    new (&string_) QString(t);
    long_ = true;
}

void Cell::setText(QStringView t) {
    if (t.size() <= kInline) return setInline(reinterpret_cast<const char16_t*>(t.utf16()), int(t.size()));
    setText(t.toString());
}

void Cell::setUtf8(std::string_view utf8) {
    // Up to 24 bytes are kept as they came, malformed or not; string() decodes them on reading.
    if (utf8.size() <= std::size_t(kInlineBytes)) {
        dropText();
        std::memcpy(bytes_, utf8.data(), utf8.size());
        size_ = quint8(utf8.size());
        utf8_ = true;
        return;
    }
    // Twelve units of at most three bytes each make 36 bytes, so a longer text is not worth trying
    // inline. When decoding fails the cell is left empty, with size_ 0, and the general path below
    // stores the text.
    if (utf8.size() <= std::size_t(3 * kInline)) {
        dropText();
        if (const int n = decodeShortUtf8(utf8, inline_, kInline); n >= 0) {
            size_ = quint8(n);
            return;
        }
    }
    setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// The destination must hold no live QString: the constructor starts without one and the assignment
// drops it first. The style is left to the caller.
void Cell::copyText(const Cell& o) {
    if (o.long_) {
        new (&string_) QString(o.string_);
        long_ = true;
    } else {
        std::memcpy(static_cast<void*>(&inline_), static_cast<const void*>(&o.inline_), sizeof inline_);
        size_ = o.size_;
        utf8_ = o.utf8_;
    }
}

// QString is relocatable (Qt moves it bitwise in its own containers), so a long text
// moves as the bytes of the cell; the source is left empty and owning nothing.
static_assert(QTypeInfo<QString>::isRelocatable);
void Cell::takeText(Cell& o) noexcept {
    std::memcpy(static_cast<void*>(&inline_), static_cast<const void*>(&o.inline_), sizeof inline_);
    size_ = o.size_;
    long_ = o.long_;
    utf8_ = o.utf8_;
    // Without these resets both cells would destroy the same QString.
    o.size_ = 0;
    o.long_ = false;
    o.utf8_ = false;
}

GridModel::GridModel(Grid* grid) : QAbstractTableModel(grid), grid_(grid) {
    // Style 0 is the default format, so a default-constructed cell always has a valid style
    // number. The first block, one column wide to match nCols_ = 0, lets row 0 be addressed before
    // any size is set.
    styles_.push_back(CellStyle{});
    styleIds_.insert(styles_.front(), 0);
    blocks_.push_back(newBlock(1));
    colDefault_.assign(1, 0);
}

// Qt passes a valid parent to ask for the children of a cell, and a table has none.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nRows_; }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nCols_; }

// A style number is a position in styles_, which is only ever appended to, so numbers stored in
// cells stay valid. The append may reallocate, so a reference to a style must not be used after
// this call; restyle works on a copy.
quint32 GridModel::intern(const CellStyle& s) {
    auto it = styleIds_.find(s);
    if (it != styleIds_.end()) return *it;
    const auto id = quint32(styles_.size());
    styles_.push_back(s);
    styleIds_.insert(s, id);
    return id;
}

// Takes grid coordinates and splits the area into header and data signals. changed(3, 0, 3, 0)
// reports only horizontal section 2: the data part would start at row 1, past row2 = 0, and is
// skipped.
void GridModel::changed(int col1, int row1, int col2, int row2) {
    if (bulk_) return;
    if (row1 == 0) emit headerDataChanged(Qt::Horizontal, std::max(col1 - 1, 0), std::max(col2 - 1, 0));
    if (col1 == 0) emit headerDataChanged(Qt::Vertical, std::max(row1 - 1, 0), std::max(row2 - 1, 0));
    const int r1 = std::max(row1, 1), c1 = std::max(col1, 1);
    if (r1 <= row2 && c1 <= col2) emit dataChanged(index(r1 - 1, c1 - 1), index(row2 - 1, col2 - 1));
}

// A negative first bound selects the whole axis from 1, and a negative second bound runs to the
// end. Upper bounds are clamped, but a lower bound of 0 is kept and reaches the headers. With no
// rows and row1 = -1 the result is r1 = 1, r2 = 0 and still true, so restyle touches no cell but
// updates the column defaults.
bool GridModel::bounds(const CellRange& r, int& c1, int& r1, int& c2, int& r2) const {
    c1 = r.col1 < 0 ? 1 : r.col1;
    c2 = r.col1 < 0 || r.col2 < 0 ? nCols_ : std::min(r.col2, nCols_);
    r1 = r.row1 < 0 ? 1 : r.row1;
    r2 = r.row1 < 0 || r.row2 < 0 ? nRows_ : std::min(r.row2, nRows_);
    if (r.row1 < 0) return c1 <= c2;  // column formats also apply to rows added later
    return c1 <= c2 && r1 <= r2;
}

// The blocks of a large grid lie side by side in mappings of their own (mem::MapFresh): a
// fill of 10^5 rows takes a few dozen page faults, not thousands. A run goes back to the
// spare mappings when its last block and the model's hold on it are gone.
struct GridModel::Run {
    static constexpr std::size_t kBytes = std::size_t(4) << 20;
    // Blocks of small grids stay on the heap, whose freed memory they reuse.
    static constexpr std::size_t kFromBlocks = 16;

    // Returns null when no mapping can be had; takeCells then falls back to the heap.
    static Run* make() {
        auto [at, bytes] = mem::SpareMappings::get().take(kBytes);
        if (!at) at = mem::MapFresh(kBytes, bytes);
        return at ? new Run{static_cast<char*>(at), bytes} : nullptr;
    }
    void* take(std::size_t n) {
        // Subtracting from the size keeps the test free of overflow. Space is handed out front to
        // back and is not reused until the whole run is released.
        if (n > bytes - used) return nullptr;
        void* p = base + used;
        used += n;
        ++live;
        return p;
    }
    void release() noexcept {
        if (--live > 0) return;
        mem::SpareMappings::get().give(base, bytes);
        delete this;
    }

    char* base;
    std::size_t bytes;
    std::size_t used = 0;
    std::size_t live = 1;  // the model's hold
};

GridModel::~GridModel() {
    // Each block's deleter drops its own count on its run; the line below drops the model's.
    blocks_.clear();
    if (run_) run_->release();
}

void GridModel::FreeBlock::operator()(Cell* p) const noexcept {
    // The flag may be true without need, which costs only a walk, but it must never be false while
    // a cell of the block owns a QString.
    if (longs) std::destroy_n(p, cells);
    if (run) run->release();
    else ::operator delete(p);
}

Cell* GridModel::takeCells(std::size_t cells, Run*& run) {
    const std::size_t bytes = cells * sizeof(Cell);
    run = nullptr;
    // The count is that of the blocks already present, so a growing grid takes its first 16 from
    // the heap, while setCols, which rebuilds every block of a large grid, draws even the first
    // from a run.
    if (blocks_.size() < Run::kFromBlocks || bytes > Run::kBytes)
        return static_cast<Cell*>(::operator new(bytes));
    void* p = run_ ? run_->take(bytes) : nullptr;
    // The run is full or there is none yet. Giving up the model's hold leaves the old run to its
    // blocks. With 32-byte cells and 20 columns a block takes 21 * 128 * 32 = 86016 bytes, so 48
    // of them fit into 4 MiB.
    if (!p) {
        if (run_) run_->release();
        run_ = Run::make();
        p = run_ ? run_->take(bytes) : nullptr;
    }
    if (!p) return static_cast<Cell*>(::operator new(bytes));
    run = run_;
    return static_cast<Cell*>(p);
}

GridModel::Block GridModel::newBlock(std::size_t width, bool styled) {
    const std::size_t cells = kBlockRows * width;
    Run* run = nullptr;
    Cell* p = takeCells(cells, run);
    // Needs width to match colDefault_, one entry per column including column 0.
    if (styled)
        for (std::size_t i = 0; i < cells; i += width)
            for (std::size_t c = 0; c < width; ++c) new (p + i + c) Cell(colDefault_[c]);
    else
        std::uninitialized_default_construct_n(p, cells);
    return Block(p, FreeBlock{cells, run});
}

void GridModel::setRows(int n) {
    n = std::max(n, 0);
    if (n == nRows_) return;
    const bool notify = !bulk_;
    const std::size_t w = stride();
    // Row 0 takes a place too, so n rows need room for n + 1: 127 rows fit in one block, 128 need
    // two.
    const std::size_t blocks = (std::size_t(n) >> kBlockShift) + 1;
    if (n > nRows_) {
        if (notify) beginInsertRows({}, nRows_, n - 1);
        const int styledFrom = int(blocks_.size()) * kBlockRows;
        while (blocks_.size() < blocks) blocks_.push_back(newBlock(w, true));
        // Rows that already had room in the last block may predate a change of the column
        // defaults, so they are styled now. Growing from 100 to 300 rows makes blocks 1 and 2
        // styled and leaves rows 101 to 127 to this loop.
        for (int r = nRows_ + 1; r <= std::min(n, styledFrom - 1); ++r) {
            Cell* row = rowAt(r);
            for (std::size_t c = 0; c < w; ++c) row[c].style = colDefault_[c];
        }
        nRows_ = n;
        if (notify) endInsertRows();
    } else {
        if (notify) beginRemoveRows({}, n, nRows_ - 1);
        const int lastKept = int(blocks) * kBlockRows - 1;
        // Empties the unused tail of the last kept block, so a later growth finds no old texts
        // there. Shrinking from 300 to 130 rows clears 131 to 255 and drops the third block.
        for (int r = n + 1; r <= std::min(nRows_, lastKept); ++r) std::fill_n(rowAt(r), w, Cell());
        blocks_.resize(blocks);
        nRows_ = n;
        if (notify) endRemoveRows();
    }
}

void GridModel::setCols(int n) {
    n = std::max(n, 0);
    if (n == nCols_) return;
    const bool notify = !bulk_;
    const bool grow = n > nCols_;
    if (notify) {
        if (grow) beginInsertColumns({}, nCols_, n - 1);
        else beginRemoveColumns({}, n, nCols_ - 1);
    }
    // Columns that remain keep their default; added ones take the sheet's.
    colDefault_.resize(std::size_t(n) + 1, sheetDefault_);
    const int keep = std::min(n, nCols_);
    const std::size_t w = std::size_t(n) + 1;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        // The row stride depends on the column count, so every block is rebuilt at the new width.
        Block block = newBlock(w);
        // Long texts move into the new block, so its deleter must know of them. The old block
        // keeps its flag as well and destroys the texts of removed columns.
        block.get_deleter().longs = blocks_[b].get_deleter().longs;
        for (int i = 0; i < kBlockRows; ++i) {
            const int r = int(b) * kBlockRows + i;
            if (r > nRows_) break;
            // rowAt still works with the old stride, which is why nCols_ changes only after the
            // last block is replaced.
            Cell* from = rowAt(r);
            Cell* to = block.get() + std::size_t(i) * w;
            std::move(from, from + keep + 1, to);
            if (r > 0)  // header cells keep no format
                for (int c = keep + 1; c <= n; ++c) to[c].style = colDefault_[c];
        }
        blocks_[b] = std::move(block);
    }
    nCols_ = n;
    if (notify) {
        if (grow) endInsertColumns();
        else endRemoveColumns();
    }
}

void GridModel::setText(int col, int row, const QString& text) {
    if (!valid(col, row)) return;
    at(col, row).setText(text);
    // Must follow every write that can store a long text, and header cells are no exception.
    noteLong(row, at(col, row));
    changed(col, row, col, row);
}

void GridModel::setTextUtf8(int col, int row, std::string_view utf8) {
    if (!valid(col, row)) return;
    at(col, row).setUtf8(utf8);
    noteLong(row, at(col, row));
    changed(col, row, col, row);
}

void GridModel::setRowUtf8(int col, int row, std::span<const std::string_view> utf8) {
    if (utf8.empty() || !valid(col, row)) return;
    // Texts beyond the last column are dropped.
    const int last = std::min(nCols_, col + int(utf8.size()) - 1);
    Cell* cells = rowAt(row);
    for (int c = col; c <= last; ++c) {
        cells[c].setUtf8(utf8[std::size_t(c - col)]);
        noteLong(row, cells[c]);
    }
    changed(col, row, last, row);
}

// Resets formats as well as texts, including the defaults for later rows and columns. The header
// row and the header column are kept.
void GridModel::clearData() {
    sheetDefault_ = 0;
    std::fill(colDefault_.begin(), colDefault_.end(), 0);
    for (int r = 1; r <= nRows_; ++r)
        for (int c = 1; c <= nCols_; ++c) at(c, r) = Cell();
    changed(1, 1, nCols_, nRows_);
}

// The row count stays the same: lower rows move up and the end is refilled with empty cells in the
// column defaults. With 10 rows, deleting 2 from row 3 puts row 5 into row 3 and leaves 9 and 10
// fresh.
void GridModel::deleteRows(int row, int count) {
    if (row < 1 || row > nRows_ || count < 1) return;
    count = std::min(count, nRows_ - row + 1);
    // Column 0 holds row headers, which stay with their positions.
    for (int r = row; r <= nRows_; ++r) {
        // The source row may lie in another block, so the flag travels with the cells.
        if (r + count <= nRows_ && longsAt(r + count)) longsAt(r) = true;
        for (int c = 1; c <= nCols_; ++c)
            at(c, r) = r + count <= nRows_ ? std::move(at(c, r + count)) : freshCell(c);
    }
    changed(1, row, nCols_, nRows_);
}

// Keeps the column count, like deleteRows the row count, but starts at row 0, so column headers
// move with their columns. With 6 columns, deleting 2 from column 2 moves 4 to 6 into 2 to 4 and
// empties 5 and 6.
void GridModel::deleteCols(int col, int count) {
    if (col < 1 || col > nCols_ || count < 1) return;
    count = std::min(count, nCols_ - col + 1);
    for (int r = 0; r <= nRows_; ++r) {
        Cell* row = rowAt(r);
        // Cells stay within their row and so within their block, so the long-text flag needs no
        // update.
        std::move(row + col + count, row + nCols_ + 1, row + col);
        for (int c = nCols_ - count + 1; c <= nCols_; ++c) row[c] = Cell();
    }
    std::move(colDefault_.begin() + col + count, colDefault_.end(), colDefault_.begin() + col);
    for (int c = nCols_ - count + 1; c <= nCols_; ++c) {
        colDefault_[c] = sheetDefault_;
        for (int r = 1; r <= nRows_; ++r) at(c, r).style = sheetDefault_;
    }
    changed(col, 0, nCols_, nRows_);
}

void GridModel::sortBlock(int col1, int row1, int col2, int row2, const std::vector<SortKey>& keys) {
    int c1, r1, c2, r2;
    if (!bounds(CellRange(col1, row1, col2, row2), c1, r1, c2, r2)) return;
    // bounds lets 0 through; headers are never sorted.
    c1 = std::max(c1, 1);
    r1 = std::max(r1, 1);
    if (c1 > c2 || r1 >= r2) return;
    const int n = r2 - r1 + 1;
    // Each key becomes one number per row: the value of a number cell, or the rank of the
    // text among the column's texts, so the stable sort compares numbers only.
    struct Key {
        bool ascending;
        std::vector<double> value;
        std::vector<quint8> isText;  // numbers sort before texts and empty cells
    };
    std::vector<Key> ks;
    std::vector<int> texts;
    // Key texts held as UTF-8 are decoded once, not at each comparison.
    std::vector<QString> scratch(static_cast<std::size_t>(n));
    std::vector<QStringView> views(static_cast<std::size_t>(n));
    for (const auto& k : keys) {
        // A key outside the sorted columns is ignored; if none is left, the block stays as it is.
        if (k.col < c1 || k.col > c2) continue;
        Key key{k.ascending, std::vector<double>(std::size_t(n)), std::vector<quint8>(std::size_t(n), 1)};
        texts.clear();
        for (int i = 0; i < n; ++i) {
            const Cell& cell = at(k.col, r1 + i);
            const CellKind kind = styles_[cell.style].kind;
            std::optional<double> v;
            const QStringView text = cell.view(scratch[std::size_t(i)]);
            // Only number cells are compared by value. In other kinds "10" sorts before "9".
            if (kind == CellKind::Integer || kind == CellKind::Float) v = numberOf(text);
            if (v) {
                key.value[i] = *v;
                key.isText[i] = 0;
            } else {
                texts.push_back(i);
                views[std::size_t(i)] = text;
            }
        }
        // The views may point into scratch, which the next key overwrites, so each key must be
        // reduced to plain numbers before the loop goes on.
        auto textOf = [&](int i) { return views[std::size_t(i)]; };
        std::sort(texts.begin(), texts.end(), [&](int a, int b) { return textOf(a).compare(textOf(b)) < 0; });
        double rank = 0;
        for (std::size_t j = 0; j < texts.size(); ++j) {
            // Equal texts share a rank, so the next key can decide between them: b, a, b gets 1,
            // 0, 1.
            if (j > 0 && textOf(texts[j]) != textOf(texts[j - 1])) ++rank;
            key.value[texts[j]] = rank;
        }
        ks.push_back(std::move(key));
    }
    if (ks.empty()) return;
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const Key& k : ks) {
            // Descending order reverses this test too, putting texts and empty cells before
            // numbers. Rows equal in every key keep their order.
            if (k.isText[a] != k.isText[b]) return k.ascending ? k.isText[a] < k.isText[b] : k.isText[a] > k.isText[b];
            if (k.value[a] != k.value[b]) return k.ascending ? k.value[a] < k.value[b] : k.value[a] > k.value[b];
        }
        return false;
    });
    // The block's cells move in the new order; the row headers (column 0) stay with their
    // positions.
    const int w = c2 - c1 + 1;
    // Rows go through a buffer because writing them straight to their new places would overwrite
    // rows not yet read. order[i] is the old offset of the row that ends up at offset i.
    std::vector<Cell> buf(std::size_t(n) * w);
    for (int i = 0; i < n; ++i) {
        const Cell* from = &at(c1, r1 + order[i]);
        std::move(from, from + w, buf.begin() + std::ptrdiff_t(i) * w);
    }
    for (int i = 0; i < n; ++i) {
        // A long text may arrive in a block that had none.
        if (longsAt(r1 + order[i])) longsAt(r1 + i) = true;
        std::move(buf.begin() + std::ptrdiff_t(i) * w, buf.begin() + std::ptrdiff_t(i + 1) * w, &at(c1, r1 + i));
    }
    changed(c1, r1, c2, r2);
}

// Calls do not nest: a second beginBulk does nothing, and the first endBulk ends the bulk. In
// between, setRows and setCols leave out their own begin and end signals, as the model is already
// in a reset.
void GridModel::beginBulk() {
    if (bulk_) return;
    beginResetModel();
    bulk_ = true;
}

void GridModel::endBulk() {
    if (!bulk_) return;
    // Cleared before the reset is announced, so writes made in response to it are reported
    // normally.
    bulk_ = false;
    endResetModel();
}

QString GridModel::displayText(int col, int row) const {
    if (!valid(col, row)) return {};
    const Cell& c = at(col, row);
    const CellStyle& s = styles_[c.style];
    switch (s.kind) {
        case CellKind::Float:
            // Rounds only what is shown: 3.14159 with two decimals appears as 3.14 while the cell
            // keeps its text. A text that is no number is shown unchanged.
            if (auto v = numberOf(c.string())) return QString::number(*v, 'f', s.decimals);
            return c.string();
        case CellKind::Button: return s.caption;
        default: return c.string();
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const int col = index.column() + 1, row = index.row() + 1;
    if (!index.isValid() || !valid(col, row)) return {};
    const Cell& c = at(col, row);
    const CellStyle& s = styles_[c.style];
    switch (role) {
        case Qt::DisplayRole: return s.kind == CellKind::Button ? QVariant() : QVariant(displayText(col, row));
        // The editor gets the stored text, not the rounded one.
        case Qt::EditRole: return c.string();
        case Qt::ForegroundRole: return s.hasFore ? QVariant(QColor::fromRgb(s.fore)) : QVariant();
        case Qt::BackgroundRole: return s.hasBack ? QVariant(QColor::fromRgb(s.back)) : QVariant();
        case Qt::FontRole:
            // Asked of the grid by style number, and only for a style that departs from the view's
            // font.
            if (s.underline || s.hasFont) return grid_->fontOf(c.style);
            return {};
        case Qt::TextAlignmentRole: {
            Qt::Alignment h = Qt::AlignLeft;
            switch (s.align) {
                case CellAlign::Left: h = Qt::AlignLeft; break;
                case CellAlign::Center: h = Qt::AlignHCenter; break;
                case CellAlign::Right: h = Qt::AlignRight; break;
                case CellAlign::Default:
                    // Without an alignment of their own, numbers go right and everything else
                    // left.
                    h = s.kind == CellKind::Integer || s.kind == CellKind::Float ? Qt::AlignRight : Qt::AlignLeft;
                    break;
            }
            Qt::Alignment v = Qt::AlignVCenter;
            if (s.valign == CellVAlign::Top) v = Qt::AlignTop;
            else if (s.valign == CellVAlign::Bottom) v = Qt::AlignBottom;
            return QVariant::fromValue(h | v);
        }
        default: return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the editors come here: writes from code go through setText.
    const int col = index.column() + 1, row = index.row() + 1;
    if (role != Qt::EditRole || !index.isValid() || !valid(col, row)) return false;
    const QString text = value.toString();
    const bool list = style(col, row).kind == CellKind::ComboList;
    QString scratch;
    // Compared with the stored text, so an unchanged commit counts as accepted but does not reach
    // userEdited.
    if (at(col, row).view(scratch) == text) return true;  // also a second commit of one edit
    at(col, row).setText(text);
    noteLong(row, at(col, row));
    changed(col, row, col, row);
    // Comes last, so the grid already finds the new text in the cell.
    grid_->userEdited(col, row, list);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal) {
        if (section < 0 || section >= nCols_) return {};
        const Cell& t = at(section + 1, 0);
        // An empty header cell falls back to the column letters, as the row header below falls
        // back to its number.
        return t.isEmpty() ? columnLetters(section + 1) : t.string();
    }
    if (section < 0 || section >= nRows_) return {};
    const Cell& t = at(0, section + 1);
    return t.isEmpty() ? QString::number(section + 1) : t.string();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    const int col = index.column() + 1, row = index.row() + 1;
    if (!index.isValid() || !valid(col, row)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const CellStyle& s = style(col, row);
    // Locking takes away editing only; the cell can still be selected.
    if (!s.locked && isTypedKind(s.kind)) f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace dorn::ui
