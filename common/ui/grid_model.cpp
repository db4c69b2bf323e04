#include "common/ui/grid_model.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dorn::ui {

size_t qHash(const CellStyle& s, size_t seed) {
    return qHashMulti(seed, int(s.kind), s.decimals, s.min, s.max, s.caption, s.items, s.fore, s.back,
                      s.hasFore, s.hasBack, s.underline, int(s.align), s.locked, s.picture, s.pictureFit,
                      s.drawStyle);
}

namespace {

QString columnLetters(int col) {
    QString s;
    for (int n = col; n > 0; n = (n - 1) / 26) s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

std::optional<double> numberOf(const QString& text) {
    bool ok = false;
    const double v = QStringView(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

GridModel::GridModel(Grid* grid) : QAbstractTableModel(grid), grid_(grid) {
    styles_.push_back(CellStyle{});
    styleIds_.insert(styles_.front(), 0);
    cells_.resize(1, std::vector<Cell>(1));
    colDefault_.assign(1, 0);
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nRows_; }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nCols_; }

quint32 GridModel::intern(const CellStyle& s) {
    auto it = styleIds_.find(s);
    if (it != styleIds_.end()) return *it;
    const auto id = quint32(styles_.size());
    styles_.push_back(s);
    styleIds_.insert(s, id);
    return id;
}

void GridModel::changed(int col1, int row1, int col2, int row2) {
    if (bulk_) return;
    if (row1 == 0) emit headerDataChanged(Qt::Horizontal, std::max(col1 - 1, 0), std::max(col2 - 1, 0));
    if (col1 == 0) emit headerDataChanged(Qt::Vertical, std::max(row1 - 1, 0), std::max(row2 - 1, 0));
    const int r1 = std::max(row1, 1), c1 = std::max(col1, 1);
    if (r1 <= row2 && c1 <= col2) emit dataChanged(index(r1 - 1, c1 - 1), index(row2 - 1, col2 - 1));
}

bool GridModel::bounds(const CellRange& r, int& c1, int& r1, int& c2, int& r2) const {
    c1 = r.col1 < 0 ? 1 : r.col1;
    c2 = r.col1 < 0 || r.col2 < 0 ? nCols_ : std::min(r.col2, nCols_);
    r1 = r.row1 < 0 ? 1 : r.row1;
    r2 = r.row1 < 0 || r.row2 < 0 ? nRows_ : std::min(r.row2, nRows_);
    if (r.row1 < 0) return c1 <= c2;  // column formats also apply to rows added later
    return c1 <= c2 && r1 <= r2;
}

void GridModel::setRows(int n) {
    n = std::max(n, 0);
    if (n == nRows_) return;
    const bool notify = !bulk_;
    if (n > nRows_) {
        if (notify) beginInsertRows({}, nRows_, n - 1);
        for (int r = nRows_ + 1; r <= n; ++r) {
            auto& row = cells_.emplace_back();
            row.reserve(std::size_t(nCols_) + 1);
            for (int c = 0; c <= nCols_; ++c) row.push_back(freshCell(c));
        }
        nRows_ = n;
        if (notify) endInsertRows();
    } else {
        if (notify) beginRemoveRows({}, n, nRows_ - 1);
        cells_.resize(std::size_t(n) + 1);
        nRows_ = n;
        if (notify) endRemoveRows();
    }
}

void GridModel::setCols(int n) {
    n = std::max(n, 0);
    if (n == nCols_) return;
    const bool notify = !bulk_;
    if (n > nCols_) {
        if (notify) beginInsertColumns({}, nCols_, n - 1);
        colDefault_.resize(std::size_t(n) + 1, sheetDefault_);
        for (auto& row : cells_)
            for (int c = nCols_ + 1; c <= n; ++c) row.push_back(freshCell(c));
        for (int c = nCols_ + 1; c <= n; ++c) cells_[0][c].style = 0;  // header cells keep no format
        nCols_ = n;
        if (notify) endInsertColumns();
    } else {
        if (notify) beginRemoveColumns({}, n, nCols_ - 1);
        for (auto& row : cells_) row.resize(std::size_t(n) + 1);
        colDefault_.resize(std::size_t(n) + 1);
        nCols_ = n;
        if (notify) endRemoveColumns();
    }
}

void GridModel::setText(int col, int row, const QString& text) {
    if (!valid(col, row)) return;
    cells_[row][col].text = text;
    changed(col, row, col, row);
}

void GridModel::clearData() {
    sheetDefault_ = 0;
    std::fill(colDefault_.begin(), colDefault_.end(), 0);
    for (int r = 1; r <= nRows_; ++r)
        for (int c = 1; c <= nCols_; ++c) cells_[r][c] = Cell{};
    changed(1, 1, nCols_, nRows_);
}

void GridModel::deleteRows(int row, int count) {
    if (row < 1 || row > nRows_ || count < 1) return;
    count = std::min(count, nRows_ - row + 1);
    // Column 0 holds row headers, which stay with their positions.
    for (int r = row; r <= nRows_; ++r)
        for (int c = 1; c <= nCols_; ++c)
            cells_[r][c] = r + count <= nRows_ ? std::move(cells_[r + count][c]) : freshCell(c);
    changed(1, row, nCols_, nRows_);
}

void GridModel::deleteCols(int col, int count) {
    if (col < 1 || col > nCols_ || count < 1) return;
    count = std::min(count, nCols_ - col + 1);
    for (auto& rowCells : cells_) {
        std::move(rowCells.begin() + col + count, rowCells.end(), rowCells.begin() + col);
        for (int c = nCols_ - count + 1; c <= nCols_; ++c) rowCells[c] = Cell{};
    }
    std::move(colDefault_.begin() + col + count, colDefault_.end(), colDefault_.begin() + col);
    for (int c = nCols_ - count + 1; c <= nCols_; ++c) {
        colDefault_[c] = sheetDefault_;
        for (int r = 1; r <= nRows_; ++r) cells_[r][c].style = sheetDefault_;
    }
    changed(col, 0, nCols_, nRows_);
}

void GridModel::sortBlock(int col1, int row1, int col2, int row2, const std::vector<SortKey>& keys) {
    int c1, r1, c2, r2;
    if (!bounds(CellRange(col1, row1, col2, row2), c1, r1, c2, r2)) return;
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
    for (const auto& k : keys) {
        if (k.col < c1 || k.col > c2) continue;
        Key key{k.ascending, std::vector<double>(std::size_t(n)), std::vector<quint8>(std::size_t(n), 1)};
        texts.clear();
        for (int i = 0; i < n; ++i) {
            const Cell& cell = cells_[r1 + i][k.col];
            const CellKind kind = styles_[cell.style].kind;
            std::optional<double> v;
            if (kind == CellKind::Integer || kind == CellKind::Float) v = numberOf(cell.text);
            if (v) {
                key.value[i] = *v;
                key.isText[i] = 0;
            } else {
                texts.push_back(i);
            }
        }
        auto textOf = [&](int i) -> const QString& { return cells_[r1 + i][k.col].text; };
        std::sort(texts.begin(), texts.end(), [&](int a, int b) { return QString::compare(textOf(a), textOf(b)) < 0; });
        double rank = 0;
        for (std::size_t j = 0; j < texts.size(); ++j) {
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
            if (k.isText[a] != k.isText[b]) return k.ascending ? k.isText[a] < k.isText[b] : k.isText[a] > k.isText[b];
            if (k.value[a] != k.value[b]) return k.ascending ? k.value[a] < k.value[b] : k.value[a] > k.value[b];
        }
        return false;
    });
    if (c1 == 1 && c2 == nCols_) {
        // Whole rows: move the row vectors; the row headers stay with their positions.
        std::vector<Cell> headers(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) headers[i] = std::move(cells_[r1 + i][0]);
        std::vector<std::vector<Cell>> moved(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) moved[i] = std::move(cells_[r1 + order[i]]);
        for (int i = 0; i < n; ++i) {
            cells_[r1 + i] = std::move(moved[i]);
            cells_[r1 + i][0] = std::move(headers[i]);
        }
    } else {
        const int w = c2 - c1 + 1;
        std::vector<Cell> buf(std::size_t(n) * w);
        for (int i = 0; i < n; ++i)
            std::move(cells_[r1 + order[i]].begin() + c1, cells_[r1 + order[i]].begin() + c2 + 1,
                      buf.begin() + std::ptrdiff_t(i) * w);
        for (int i = 0; i < n; ++i)
            std::move(buf.begin() + std::ptrdiff_t(i) * w, buf.begin() + std::ptrdiff_t(i + 1) * w,
                      cells_[r1 + i].begin() + c1);
    }
    changed(c1, r1, c2, r2);
}

void GridModel::beginBulk() {
    if (bulk_) return;
    beginResetModel();
    bulk_ = true;
}

void GridModel::endBulk() {
    if (!bulk_) return;
    bulk_ = false;
    endResetModel();
}

QString GridModel::displayText(int col, int row) const {
    if (!valid(col, row)) return {};
    const Cell& c = cells_[row][col];
    const CellStyle& s = styles_[c.style];
    switch (s.kind) {
        case CellKind::Float:
            if (auto v = numberOf(c.text)) return QString::number(*v, 'f', s.decimals);
            return c.text;
        case CellKind::Button: return s.caption;
        default: return c.text;
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const int col = index.column() + 1, row = index.row() + 1;
    if (!index.isValid() || !valid(col, row)) return {};
    const Cell& c = cells_[row][col];
    const CellStyle& s = styles_[c.style];
    switch (role) {
        case Qt::DisplayRole: return s.kind == CellKind::Button ? QVariant() : QVariant(displayText(col, row));
        case Qt::EditRole: return c.text;
        case Qt::ForegroundRole: return s.hasFore ? QVariant(QColor::fromRgb(s.fore)) : QVariant();
        case Qt::BackgroundRole: return s.hasBack ? QVariant(QColor::fromRgb(s.back)) : QVariant();
        case Qt::FontRole:
            if (s.underline) {
                QFont f = grid_->font();
                f.setUnderline(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole: {
            Qt::Alignment h = Qt::AlignLeft;
            switch (s.align) {
                case CellAlign::Left: h = Qt::AlignLeft; break;
                case CellAlign::Center: h = Qt::AlignHCenter; break;
                case CellAlign::Right: h = Qt::AlignRight; break;
                case CellAlign::Default:
                    h = s.kind == CellKind::Integer || s.kind == CellKind::Float ? Qt::AlignRight : Qt::AlignLeft;
                    break;
            }
            return QVariant::fromValue(h | Qt::AlignVCenter);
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
    if (cells_[row][col].text == text) return true;  // also a second commit of one edit
    cells_[row][col].text = text;
    changed(col, row, col, row);
    grid_->userEdited(col, row, list);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal) {
        if (section < 0 || section >= nCols_) return {};
        const QString& t = cells_[0][section + 1].text;
        return t.isEmpty() ? columnLetters(section + 1) : t;
    }
    if (section < 0 || section >= nRows_) return {};
    const QString& t = cells_[section + 1][0].text;
    return t.isEmpty() ? QString::number(section + 1) : t;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    const int col = index.column() + 1, row = index.row() + 1;
    if (!index.isValid() || !valid(col, row)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const CellStyle& s = style(col, row);
    if (!s.locked && isTypedKind(s.kind)) f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace dorn::ui
