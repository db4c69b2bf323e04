/*
 * Implements a table whose cells count from 1 on top of QTableView, whose indexes count from 0.
 * Texts and shared styles live in GridModel; the delegate draws cells and builds editors from the
 * style, while Grid keeps column widths, row heights, pictures and the selected block. Cursor
 * moves by mouse or key first pass through leaveTo, whose signals can refuse them. While redraw is
 * off the model is in bulk mode, and the active cell, sizes and selection are only recorded;
 * setRedraw(true) ends bulk mode and brings the view up to date.
 */
#include "common/ui/grid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "common/ui/fonts.h"
#include "common/ui/grid_model.h"
#include "common/ui/number_input.h"

namespace dorn::ui {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kColumnPadding = 4;  // pixels around the text of a column
// Column widths count "0" characters of the grid's font, not pixels; applyColumnWidths converts
// them.
constexpr double kDefaultColWidth = 8;
constexpr double kRowHeaderWidth = 4;

// Carries the limits of one Float cell as they were when its editor opened. The editor is its
// parent, so both go together.
class FloatValidator : public QValidator {
public:
    FloatValidator(int decimals, double min, double max, QObject* parent)
        : QValidator(parent), decimals_(decimals), min_(min), max_(max) {}
    State validate(QString& input, int&) const override { return validateNumberInput(input, decimals_, min_, max_); }

private:
    int decimals_;
    double min_, max_;
};

// A new kind drops what belonged to the old one, so equal cells share one style.
void setKind(CellStyle& s, CellKind kind) {
    s.kind = kind;
    // Lock, colours, alignment and font are not touched, so they survive a change of kind.
    s.picture = 0;
    s.pictureFit = 0;
    s.drawStyle = 0;
}

}  // namespace

// Works out where a picture is drawn. A 100 x 50 picture in a 40 x 40 cell with FitStretch and
// FitKeepAspect is scaled by min(0.4, 0.8) = 0.4 to 40 x 20; FitCentre then puts it 10 below the
// top. Without FitStretch the picture keeps its size, FitKeepAspect has no effect, and the result
// may be larger than the cell.
QRectF placePicture(const QSizeF& picture, const QRectF& cell, int fit) {
    QSizeF size = picture;
    if (fit & FitStretch) {
        size = cell.size();
        if ((fit & FitKeepAspect) && picture.width() > 0 && picture.height() > 0) {
            const double scale = std::min(cell.width() / picture.width(), cell.height() / picture.height());
            size = picture * scale;
        }
    }
    QPointF at = cell.topLeft();
    if (fit & FitCentre) at = cell.center() - QPointF(size.width() / 2, size.height() / 2);
    return {at, size};
}

// Draws cells and edits them according to their style. For an edit, createEditor builds the
// widget, setEditorData fills it from the model and setModelData writes the result back; a refused
// value is simply not written.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const CellStyle& s = style(index);
        if (s.kind == CellKind::ComboList) {
            auto* box = new QComboBox(parent);
            box->addItems(s.items);
            box->setFont(grid_->font());
            // A pick is the user's edit: commit at once, as a list cell has nothing to type.
            // A handler of the pick may move the active cell, which closes this editor
            // already; close it here only when it is still open.
            const QPersistentModelIndex at(index);
            // The box is also the context of the connection, so the handler cannot run after the
            // box is gone. The persistent index keeps pointing at the cell if rows move while the
            // list is open.
            QObject::connect(box, &QComboBox::activated, box, [this, box, at] {
                // createEditor is const, but the delegate's signals are not.
                auto* self = const_cast<GridDelegate*>(this);
                emit self->commitData(box);
                if (grid_->indexWidget(at) == box) emit self->closeEditor(box);
            });
            return box;
        }
        auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (!edit) edit = new QLineEdit(parent);
        if (s.kind == CellKind::Integer) {
            // Built once, on the first integer editor, and shared by later ones. It lets an empty
            // text and a lone "-" through, so typing can start with the sign.
            static const QRegularExpression whole(QStringLiteral("^-?[0-9]*$"));
            edit->setValidator(new QRegularExpressionValidator(whole, edit));
        } else if (s.kind == CellKind::Float) {
            edit->setValidator(new FloatValidator(s.decimals, s.min, s.max, edit));
        }
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A text that is not among the items gives -1, which shows the box with nothing
            // chosen; setModelData stores an empty text for that state.
            box->setCurrentIndex(style(index).items.indexOf(index.data(Qt::EditRole).toString()));
            // The view shows the editor after this; open the list once it is on screen.
            QTimer::singleShot(0, box, [box] {
                // The box may have been hidden again before the timer fires; if it was destroyed,
                // the timer never calls this.
                if (box->isVisible()) box->showPopup();
            });
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentIndex() < 0 ? QString() : box->currentText(), Qt::EditRole);
            return;
        }
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit || !edit->hasAcceptableInput()) return;  // an unfinished number keeps the old value
        QString text = edit->text();
        const CellStyle& s = style(index);
        // Brings the value to the cell's number of decimals: with 2, "1.5" is stored as "1.50". An
        // empty text is left out, as it would turn into "0.00" and the cell could not be emptied.
        if (s.kind == CellKind::Float && !text.isEmpty()) text = QString::number(text.toDouble(), 'f', s.decimals);
        model->setData(index, text, Qt::EditRole);
    }

    // Paints in layers: background, then content, then the focus frame. Button cells are handed to
    // the style and return early; picture and owner-drawn cells return after their content, so
    // they get neither text nor a focus frame.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const CellStyle& s = style(index);
        if (s.kind == CellKind::Button) {
            QStyleOptionButton b;
            b.rect = option.rect.adjusted(1, 1, -1, -1);
            b.text = s.caption;
            b.fontMetrics = option.fontMetrics;
            b.state = QStyle::State_Enabled;
            // pressedIndex is invalid while no button is held down, and then matches no cell.
            b.state |= index == grid_->pressedIndex() ? QStyle::State_Sunken : QStyle::State_Raised;
            grid_->style()->drawControl(QStyle::CE_PushButton, &b, p, grid_);
            return;
        }
        // Plain cells are drawn directly: the style's item path lays out every cell's text
        // with a text layout, several times the cost, and a page holds hundreds of cells.
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        // Handlers of DrawCell receive this same painter, so its state is saved here and restored
        // on both ways out below.
        p->save();
        if (selected)
            p->fillRect(option.rect, pal.brush(QPalette::Highlight));
        else if (s.hasBack)
            p->fillRect(option.rect, QColor::fromRgb(s.back));
        if (s.kind == CellKind::Picture || s.kind == CellKind::OwnerDrawn) {
            // A picture that is not stretched can be larger than its cell; the clip keeps it, and
            // what a DrawCell handler paints, off the neighbours.
            p->setClipRect(option.rect);
            const int col = index.column() + 1, row = index.row() + 1;
            if (s.kind == CellKind::Picture) {
                const QImage& pic = grid_->pictures_[s.picture];
                if (!pic.isNull()) {
                    p->setRenderHint(QPainter::SmoothPixmapTransform);
                    p->drawImage(placePicture(pic.size(), option.rect, s.pictureFit), pic);
                }
            } else {
                emit grid_->DrawCell(p, option.rect, col, row, s.drawStyle);
            }
            p->restore();
            return;
        }
        QRect textRect = option.rect.adjusted(3, 0, -3, 0);
        if (s.kind == CellKind::ComboList && !s.locked) {
            QStyleOption arrow;
            // The arrow is as wide as the row is high, up to 14 pixels, and the text area ends
            // just left of it. A locked list shows no arrow and keeps the full width.
            const int w = std::min(option.rect.height(), 14);
            arrow.rect = QRect(option.rect.right() - w, option.rect.top(), w, option.rect.height());
            arrow.palette = pal;
            arrow.state = QStyle::State_Enabled;
            grid_->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, p, grid_);
            textRect.setRight(arrow.rect.left() - 1);
        }
        const QString text = grid_->gridModel()->displayText(index.column() + 1, index.row() + 1);
        if (!text.isEmpty()) {
            // The selection colour wins over the cell's own colour, which wins over the palette.
            p->setPen(selected ? pal.color(QPalette::HighlightedText)
                               : s.hasFore ? QColor::fromRgb(s.fore) : pal.color(QPalette::Text));
            const quint32 id = grid_->gridModel()->cell(index.column() + 1, index.row() + 1).style;
            // Underline alone also needs a font of its own, as it is part of the QFont. Other
            // cells use the view's font and skip the lookup.
            p->setFont(s.hasFont || s.underline ? grid_->fontOf(id) : option.font);
            const auto align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            p->drawText(textRect, int(align) | Qt::TextSingleLine, text);
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect.adjusted(1, 1, -1, -1);
            focus.palette = pal;
            focus.state = option.state;
            focus.backgroundColor = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
            grid_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, grid_);
        }
        p->restore();
    }

private:
    // The step from the view's indexes to the grid's numbering: index (row 0, column 0) is cell
    // (1, 1).
    const CellStyle& style(const QModelIndex& index) const {
        return grid_->gridModel()->style(index.column() + 1, index.row() + 1);
    }
    Grid* grid_;
};

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(1);
    // Entry 0 is the row header and columns start at entry 1, so the list has one entry even
    // without columns.
    widths_.assign(1, kRowHeaderWidth);
    storedFontName_ = font().family();
    storedFontSize_ = font().pointSizeF();
    // Must follow setModel, since it connects to the selection model that setModel creates.
    setSelectMode(SelectMode::Block);
    applyColumnWidths();
    // The view reports programmed size changes through these signals too; applyingSizes_ tells
    // them from a user's drag.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { userResized(Qt::Horizontal, section, size); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { userResized(Qt::Vertical, section, size); });
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &Grid::onFocusChanged);
}

// The children (editors, headers) are destroyed after this body and move the focus as
// they go: the half-destroyed grid must not hear of it.
Grid::~Grid() { disconnect(focusWatch_); }

int Grid::maxRows() const { return model_->rows(); }
int Grid::maxCols() const { return model_->cols(); }

// A grid with cells always has an active cell, (1, 1) until it is moved.
void Grid::ensureActiveCell() {
    // Left out in bulk mode, because setRedraw(true) places the cursor itself. NoUpdate moves the
    // cursor without selecting the cell.
    if (!model_->bulk() && !currentIndex().isValid() && model_->rows() > 0 && model_->cols() > 0)
        selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
}

void Grid::setMaxRows(int rows) {
    model_->setRows(rows);
    // heights_ stays empty until a row is given a height. After that it is indexed by row number,
    // with entry 0 unused and -1 for a row of default height.
    if (!heights_.empty()) heights_.resize(std::size_t(model_->rows()) + 1, -1);
    ensureActiveCell();
}

// Added columns get the default width; the widths of removed ones are forgotten, so they do not
// return if the columns do.
void Grid::setMaxCols(int cols) {
    model_->setCols(cols);
    widths_.resize(std::size_t(model_->cols()) + 1, kDefaultColWidth);
    if (!model_->bulk()) applyColumnWidths();
    ensureActiveCell();
}

QString Grid::text(int col, int row) const {
    return model_->valid(col, row) ? model_->cell(col, row).string() : QString();
}

void Grid::setText(int col, int row, const QString& text) { model_->setText(col, row, text); }
void Grid::setTextUtf8(int col, int row, std::string_view utf8) { model_->setTextUtf8(col, row, utf8); }
void Grid::setRowUtf8(int col, int row, std::span<const std::string_view> utf8) {
    model_->setRowUtf8(col, row, utf8);
}

CellKind Grid::cellKind(int col, int row) const {
    return model_->valid(col, row) ? model_->style(col, row).kind : CellKind::Edit;
}

void Grid::setStaticText(const CellRange& r) {
    model_->restyle(r, [](CellStyle& s) { setKind(s, CellKind::StaticText); });
}
void Grid::setEditText(const CellRange& r) {
    model_->restyle(r, [](CellStyle& s) { setKind(s, CellKind::Edit); });
}
void Grid::setInteger(const CellRange& r) {
    model_->restyle(r, [](CellStyle& s) { setKind(s, CellKind::Integer); });
}
void Grid::setFloat(const CellRange& r, int decimals, double min, double max) {
    model_->restyle(r, [&](CellStyle& s) {
        setKind(s, CellKind::Float);
        // The same number limits what can be typed and formats what is stored, so it is bounded
        // here once.
        s.decimals = std::clamp(decimals, 0, 15);
        s.min = min;
        s.max = max;
    });
}
void Grid::setButton(const CellRange& r, const QString& caption) {
    model_->restyle(r, [&](CellStyle& s) {
        setKind(s, CellKind::Button);
        s.caption = caption;
    });
}
void Grid::setComboList(const CellRange& r, const QString& tabSeparatedItems) {
    // Splitting an empty string would give one empty item instead of an empty list.
    const QStringList items = tabSeparatedItems.isEmpty() ? QStringList() : tabSeparatedItems.split('\t');
    model_->restyle(r, [&](CellStyle& s) {
        setKind(s, CellKind::ComboList);
        s.items = items;
    });
}

// Gives equal pictures one id, so that cells showing the same picture can share a style. Id 0
// stands for no picture: slot 0 is filled with a null image before the first real one, which
// therefore gets id 1. Ids are positions in pictures_, so entries must not be removed or reordered
// while styles refer to them.
quint32 Grid::internPicture(const QImage& picture) {
    if (picture.isNull()) return 0;
    // One common format lets pictures with the same pixels compare equal even if they came in
    // different formats.
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The size goes into the seed, so that images with the same bytes but another shape hash
    // apart: 2 x 8 gives the seed 70, 4 x 4 gives 128. Equal hashes are still settled by comparing
    // the images.
    const size_t h = qHashBits(pic.constBits(), size_t(pic.sizeInBytes()), size_t(pic.width()) * 31 + size_t(pic.height()));
    auto& ids = pictureIds_[h];
    for (const quint32 id : ids)
        if (pictures_[id] == pic) return id;
    if (pictures_.empty()) pictures_.emplace_back();
    const auto id = quint32(pictures_.size());
    pictures_.push_back(pic);
    ids.push_back(id);
    return id;
}

void Grid::setPicture(const CellRange& r, const QImage& picture, int fit) {
    const quint32 id = internPicture(picture);
    model_->restyle(r, [&](CellStyle& s) {
        setKind(s, CellKind::Picture);
        // Set after setKind, which resets both fields to 0.
        s.picture = id;
        s.pictureFit = fit;
    });
}

QImage Grid::cellPicture(int col, int row) const {
    if (!model_->valid(col, row)) return {};
    const CellStyle& s = model_->style(col, row);
    // The kind is tested first, as the picture id means something only for a Picture cell.
    return s.kind == CellKind::Picture && s.picture != 0 ? pictures_[s.picture] : QImage();
}

int Grid::pictureFit(int col, int row) const {
    return model_->valid(col, row) ? model_->style(col, row).pictureFit : 0;
}

void Grid::setOwnerDrawn(const CellRange& r, int drawStyle) {
    model_->restyle(r, [&](CellStyle& s) {
        setKind(s, CellKind::OwnerDrawn);
        s.drawStyle = drawStyle;
    });
}

int Grid::drawStyle(int col, int row) const {
    if (!model_->valid(col, row)) return 0;
    const CellStyle& s = model_->style(col, row);
    return s.kind == CellKind::OwnerDrawn ? s.drawStyle : 0;
}

QRect Grid::cellRect(int col, int row) const {
    if (col < 1 || row < 1 || col > model_->cols() || row > model_->rows()) return {};
    return visualRect(model_->index(row - 1, col - 1));
}

QStringList Grid::comboItems(int col, int row) const {
    return model_->valid(col, row) ? model_->style(col, row).items : QStringList();
}

// An empty cell counts as having no choice, even if the list contains an empty item. A text that
// is not in the list also gives -1.
int Grid::comboIndex(int col, int row) const {
    if (!model_->valid(col, row)) return -1;
    const CellStyle& s = model_->style(col, row);
    if (s.kind != CellKind::ComboList) return -1;
    const Cell& t = model_->cell(col, row);
    return t.isEmpty() ? -1 : int(s.items.indexOf(t.string()));
}

// An index outside the list empties the cell, so -1 clears the choice.
void Grid::setComboIndex(int col, int row, int index) {
    if (!model_->valid(col, row)) return;
    const QStringList& items = model_->style(col, row).items;
    model_->setText(col, row, index >= 0 && index < items.size() ? items[index] : QString());
}

bool Grid::isLocked(int col, int row) const { return model_->valid(col, row) && model_->style(col, row).locked; }
void Grid::setLocked(const CellRange& r, bool locked) {
    model_->restyle(r, [&](CellStyle& s) { s.locked = locked; });
}

QColor Grid::foreColor(int col, int row) const {
    if (!model_->valid(col, row)) return {};
    const CellStyle& s = model_->style(col, row);
    return s.hasFore ? QColor::fromRgb(s.fore) : palette().color(QPalette::Text);
}
QColor Grid::backColor(int col, int row) const {
    if (!model_->valid(col, row)) return {};
    const CellStyle& s = model_->style(col, row);
    return s.hasBack ? QColor::fromRgb(s.back) : palette().color(QPalette::Base);
}
// An invalid colour takes the cell back to the palette's. The stored value is then zeroed, so that
// cells without a colour do not differ by a leftover one.
void Grid::setForeColor(const CellRange& r, const QColor& c) {
    model_->restyle(r, [&](CellStyle& s) {
        s.hasFore = c.isValid();
        s.fore = c.isValid() ? c.rgb() : 0;
    });
}
void Grid::setBackColor(const CellRange& r, const QColor& c) {
    model_->restyle(r, [&](CellStyle& s) {
        s.hasBack = c.isValid();
        s.back = c.isValid() ? c.rgb() : 0;
    });
}
CellVAlign Grid::vAlignment(int col, int row) const {
    return model_->valid(col, row) ? model_->style(col, row).valign : CellVAlign::Default;
}
void Grid::setVAlignment(const CellRange& r, CellVAlign a) {
    model_->restyle(r, [&](CellStyle& s) { s.valign = a; });
}

bool Grid::hasCellFont(int col, int row) const { return model_->valid(col, row) && model_->style(col, row).hasFont; }

// Reports the stored font name, not the substitute it is drawn with. Underline is read apart from
// the other attributes, because a cell can be underlined without having a font of its own.
FontChoice Grid::cellFont(int col, int row) const {
    FontChoice f{storedFontName_, storedFontSize_};
    if (!model_->valid(col, row)) return f;
    const CellStyle& s = model_->style(col, row);
    if (s.hasFont) {
        f.name = s.fontName;
        f.size = s.fontSize;
        f.bold = s.bold;
        f.italic = s.italic;
        f.strikethrough = s.strikethrough;
    }
    f.underline = s.underline;
    return f;
}

void Grid::setCellFont(const CellRange& r, const FontChoice& font) {
    model_->restyle(r, [&](CellStyle& s) {
        s.hasFont = true;
        s.fontName = font.name;
        s.fontSize = font.size;
        s.bold = font.bold;
        s.italic = font.italic;
        s.underline = font.underline;
        s.strikethrough = font.strikethrough;
    });
}

// Builds the drawing font of a style once and keeps it under the style's id. A style without its
// own font starts from the grid's font, which is why setFontName must empty this cache. Only here
// is the stored name of a cell replaced by its substitute.
QFont Grid::fontOf(quint32 styleId) const {
    auto it = cellFonts_.constFind(styleId);
    if (it != cellFonts_.constEnd()) return *it;
    const CellStyle& s = model_->styleAt(styleId);
    QFont f = font();
    if (s.hasFont) {
        f = QFont(QString::fromStdString(substituteFontFamily(s.fontName.toStdString())));
        if (s.fontSize > 0) f.setPointSizeF(s.fontSize);
        f.setBold(s.bold);
        f.setItalic(s.italic);
        f.setStrikeOut(s.strikethrough);
    }
    f.setUnderline(s.underline);
    cellFonts_.insert(styleId, f);
    return f;
}

bool Grid::isUnderlined(int col, int row) const { return model_->valid(col, row) && model_->style(col, row).underline; }
void Grid::setUnderline(const CellRange& r, bool on) {
    model_->restyle(r, [&](CellStyle& s) { s.underline = on; });
}
CellAlign Grid::alignment(int col, int row) const {
    return model_->valid(col, row) ? model_->style(col, row).align : CellAlign::Default;
}
void Grid::setAlignment(const CellRange& r, CellAlign a) {
    model_->restyle(r, [&](CellStyle& s) { s.align = a; });
}

double Grid::colWidth(int col) const {
    return col >= 0 && col < int(widths_.size()) ? widths_[col] : 0;
}

// Column 0 is the row header. Negative widths become 0, and 0 hides the column. In bulk mode the
// width is only noted, and setRedraw(true) applies it.
void Grid::setColWidth(int col, double units) {
    if (col < 0 || col >= int(widths_.size())) return;
    widths_[col] = std::max(units, 0.0);
    if (!model_->bulk()) applyColumnWidths();
}

// At least 1, since the width conversions divide by it.
static double charPixels(const QWidget* w) { return std::max(1, w->fontMetrics().horizontalAdvance(QLatin1Char('0'))); }

// With a "0" 7 pixels wide, 900 twips are 60 pixels; less 4 of padding that leaves 56, or 8 units.
// colWidthToTwips goes back: 8 * 7 + 4 = 60 pixels, or 900 twips.
double Grid::twipsToColWidth(int twips) const {
    return std::max(0.0, (double(twips) / kTwipsPerPixel - kColumnPadding) / charPixels(this));
}

// A width of 0 is a hidden column, which takes no padding either, so it must not come out as 4
// pixels.
int Grid::colWidthToTwips(double units) const {
    return units <= 0 ? 0 : int(std::lround(units * charPixels(this)) + kColumnPadding) * kTwipsPerPixel;
}

// Measures only the rows now in the viewport, so the cost does not grow with the table, and texts
// further down may still be cut. Columns are widened but never narrowed, and hidden ones stay
// hidden.
void Grid::widenColumnsToTexts() {
    const QAbstractItemModel& cells = *model();
    const int first = std::max(0, rowAt(0));
    const int below = rowAt(viewport()->height() - 1);
    // rowAt gives -1 when the last row ends above the bottom of the viewport; the rows then run to
    // the last one. In an empty grid that makes last -1, and the loop over the rows does not run.
    const int last = below < 0 ? cells.rowCount() - 1 : below;
    // The text margins of an item view's cell, and its grid line.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    const QFontMetrics fm = fontMetrics();
    for (int c = 1; c <= maxCols(); ++c) {
        if (isColHidden(c)) continue;
        // The header label sets the least width, so a column with short texts still shows its
        // title.
        int pixels = horizontalHeader()->sectionSizeHint(c - 1);
        for (int r = first; r <= last; ++r)
            pixels = std::max(pixels, fm.horizontalAdvance(cells.index(r, c - 1).data().toString()) + margins);
        // The fraction is kept, so the pixels survive the round trip: with a 7 pixel "0", 61
        // pixels are 57 / 7 units, and applyColumnWidths gets 57 + 4 = 61 again.
        const double units = twipsToColWidth(pixels * kTwipsPerPixel);
        if (units > colWidth(c)) setColWidth(c, units);
    }
}

// Pushes the stored widths into the view, then the row heights, so callers such as setRedraw and
// setFontName need only this call. applyingSizes_ keeps userResized from reading the changes back
// as drags. Its old value is restored rather than cleared, because applyRowHeights runs inside
// this method and must leave the flag set.
void Grid::applyColumnWidths() {
    const bool applying = applyingSizes_;
    applyingSizes_ = true;
    const double px = charPixels(this);
    for (int c = 1; c < int(widths_.size()) && c <= model_->cols(); ++c) {
        const bool hide = widths_[c] == 0;
        setColumnHidden(c - 1, hide);
        if (!hide) setColumnWidth(c - 1, int(std::lround(widths_[c] * px)) + kColumnPadding);
    }
    verticalHeader()->setVisible(widths_[0] != 0);
    if (widths_[0] != 0) verticalHeader()->setFixedWidth(int(std::lround(widths_[0] * px)) + kColumnPadding);
    applyRowHeights();
    applyingSizes_ = applying;
}

double Grid::defaultRowHeight() const { return fontMetrics().height() + 6; }

void Grid::applyRowHeights() {
    const bool applying = applyingSizes_;
    applyingSizes_ = true;
    QHeaderView* header = verticalHeader();
    // Setting the default size resets every row, so the rows given a height come after.
    const int d = int(defaultRowHeight());
    // Compared first to spare the view a needless reset of its rows.
    if (header->defaultSectionSize() != d) header->setDefaultSectionSize(d);
    for (std::size_t r = 1; r < heights_.size() && int(r) <= model_->rows(); ++r)
        if (heights_[r] >= 0) header->resizeSection(int(r) - 1, int(std::lround(heights_[r])));
    applyingSizes_ = applying;
}

// Gives the exact stored height; the view itself works with the rounded one.
double Grid::rowHeight(int row) const {
    if (row < 1 || row > model_->rows()) return 0;
    return std::size_t(row) < heights_.size() && heights_[row] >= 0 ? heights_[row] : defaultRowHeight();
}

// The least height is 1, so a row cannot be hidden this way. The first height given creates the
// list for the whole grid, with the other rows at -1, the default.
void Grid::setRowHeight(int row, double pixels) {
    if (row < 1 || row > model_->rows()) return;
    if (heights_.empty()) heights_.assign(std::size_t(model_->rows()) + 1, -1);
    heights_[row] = std::max(pixels, 1.0);
    if (!model_->bulk()) {
        const bool applying = applyingSizes_;
        applyingSizes_ = true;
        verticalHeader()->resizeSection(row - 1, int(std::lround(heights_[row])));
        applyingSizes_ = applying;
    }
}

void Grid::setRowsResizable(bool on) {
    verticalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// A border the user dragged: the new size is the section's from now on.
void Grid::userResized(Qt::Orientation o, int section, int size) {
    // Hiding a column is reported as a resize to 0; storing that would lose the difference between
    // hidden and resized.
    if (applyingSizes_ || model_->bulk() || size <= 0) return;
    const int i = section + 1;
    if (o == Qt::Horizontal) {
        // The reverse of applyColumnWidths: dragged to 67 pixels with a 7 pixel "0", the column is
        // stored as (67 - 4) / 7 = 9 units.
        if (i < int(widths_.size())) widths_[i] = std::max(0.0, double(size - kColumnPadding) / charPixels(this));
        return;
    }
    if (i > model_->rows()) return;
    if (heights_.empty()) heights_.assign(std::size_t(model_->rows()) + 1, -1);
    heights_[i] = size;
}

// The grid draws with the substitute but remembers the stored name, which cellFont reports. A size
// of 0 or less leaves the font's default, and that resulting size is remembered. Widths are
// applied last: they are counted in characters, so their pixels change with the font.
void Grid::setFontName(const QString& storedName, double pointSize) {
    QFont f(QString::fromStdString(substituteFontFamily(storedName.toStdString())));
    if (pointSize > 0) f.setPointSizeF(pointSize);
    storedFontName_ = storedName;
    storedFontSize_ = f.pointSizeF();
    cellFonts_.clear();
    setFont(f);
    horizontalHeader()->setFont(f);
    verticalHeader()->setFont(f);
    applyColumnWidths();
}

// Turning redraw off saves the cursor and selected rows, then starts bulk mode; turning it on ends
// bulk mode and restores them. Calls do not nest: a second call with the same value does nothing,
// and the first setRedraw(true) resumes drawing however many calls turned it off.
void Grid::setRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    if (!on) {
        // Read before beginBulk, because in bulk mode activeCol and activeRow answer from these
        // same fields.
        savedCol_ = activeCol();
        savedRow_ = activeRow();
        savedRows_.clear();
        if (selectMode_ == SelectMode::MultiRow)
            for (const QModelIndex& i : selectionModel()->selectedRows()) savedRows_.push_back(i.row() + 1);
        setUpdatesEnabled(false);
        model_->beginBulk();
        return;
    }
    // Copied first: leaving bulk mode can change the view's selection, and syncBlockFromView would
    // then overwrite block_.
    const Block keep = block_;
    model_->endBulk();
    applyColumnWidths();
    // The grid may have shrunk meanwhile: a saved row 100 in a grid now 40 rows long becomes row
    // 40. The cursor is set directly, so no LeaveCell is raised.
    if (model_->rows() > 0 && model_->cols() > 0)
        selectionModel()->setCurrentIndex(model_->index(std::clamp(savedRow_, 1, model_->rows()) - 1,
                                                        std::clamp(savedCol_, 1, model_->cols()) - 1),
                                          QItemSelectionModel::NoUpdate);
    if (selectMode_ == SelectMode::MultiRow) {
        // Needs bulk mode to be over, or setRowSelected would only note the rows again. It also
        // skips rows that no longer exist.
        const std::vector<int> rows = std::move(savedRows_);
        for (int r : rows) setRowSelected(r, true);
    } else if (keep.set) {
        block_ = keep;
        applyBlockToView();
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void Grid::clear() { model_->clearData(); }
void Grid::deleteRows(int row, int count) {
    model_->deleteRows(row, count);
    if (heights_.empty() || row < 1 || row > model_->rows() || count < 1) return;
    // Heights go with their rows, as the cells do; the freed rows at the end take the default.
    count = std::min(count, model_->rows() - row + 1);
    // Deleting 2 rows at row 2 of 5 moves the heights of rows 4 and 5 to rows 2 and 3, and sets
    // rows 4 and 5 to -1.
    for (int r = row; r <= model_->rows(); ++r) heights_[r] = r + count <= model_->rows() ? heights_[r + count] : -1;
    if (!model_->bulk()) applyRowHeights();
}

// Empties the texts and leaves the styles alone. A negative first column or row means the whole
// width or height; a negative second one means up to the last. Other bounds are cut to the grid.
void Grid::clearText(const CellRange& r) {
    const int c1 = r.col1 < 0 ? 1 : std::max(r.col1, 1), r1 = r.row1 < 0 ? 1 : std::max(r.row1, 1);
    const int c2 = r.col1 < 0 || r.col2 < 0 ? model_->cols() : std::min(r.col2, model_->cols());
    const int r2 = r.row1 < 0 || r.row2 < 0 ? model_->rows() : std::min(r.row2, model_->rows());
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col) model_->setText(col, row, QString());
}
void Grid::deleteCols(int col, int count) { model_->deleteCols(col, count); }

int Grid::activeCol() const {
    const QModelIndex i = currentIndex();
    if (model_->bulk()) return savedCol_;  // the view catches up when drawing resumes
    return i.isValid() ? i.column() + 1 : 1;
}
int Grid::activeRow() const {
    const QModelIndex i = currentIndex();
    if (model_->bulk()) return savedRow_;
    return i.isValid() ? i.row() + 1 : 1;
}

// Moves the cursor for the program, without asking the LeaveCell and LeaveRow handlers. In bulk
// mode the position is taken unchecked, because rows may still be added, and setRedraw(true) fits
// it to the grid. Otherwise a cell outside the grid is ignored.
void Grid::setActiveCell(int col, int row) {
    if (model_->bulk()) {
        savedCol_ = col;
        savedRow_ = row;
        return;
    }
    if (col < 1 || row < 1 || col > model_->cols() || row > model_->rows()) return;
    const QModelIndex i = model_->index(row - 1, col - 1);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    scrollTo(i);
}

void Grid::setSelectMode(SelectMode m) {
    selectMode_ = m;
    if (m == SelectMode::MultiRow) {
        setSelectionBehavior(SelectRows);
        setSelectionMode(MultiSelection);
    } else {
        setSelectionBehavior(SelectItems);
        setSelectionMode(ContiguousSelection);
    }
    clearSelection();
    // The unique connection lets the mode be set repeatedly without syncBlockFromView running
    // several times for one change.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &Grid::syncBlockFromView,
            Qt::UniqueConnection);
}

// Takes the smallest rectangle around the view's selected ranges as the block. Indexes from row 2,
// column 1 to row 4, column 3 become columns 2 to 4 and rows 3 to 5.
void Grid::syncBlockFromView() {
    // applyBlockToView clears the selection before setting it; without the flag that step would
    // erase the block being applied.
    if (settingBlock_ || model_->bulk()) return;
    const QItemSelection sel = selectionModel()->selection();
    if (sel.isEmpty()) {
        block_.set = false;
        return;
    }
    int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
    for (const QItemSelectionRange& r : sel) {
        top = std::min(top, r.top());
        left = std::min(left, r.left());
        bottom = std::max(bottom, r.bottom());
        right = std::max(right, r.right());
    }
    block_ = {left + 1, top + 1, right + 1, bottom + 1, true};
}

void Grid::applyBlockToView() {
    settingBlock_ = true;
    // The base version, as Grid's own clearSelection would also drop block_.
    QTableView::clearSelection();
    // A block may begin at 0, the header, which has no index in the model. Only the part with
    // cells is selected in the view, while block_ keeps the full bounds.
    const int r1 = std::max(block_.row1, 1), c1 = std::max(block_.col1, 1);
    const int r2 = std::min(block_.row2, model_->rows()), c2 = std::min(block_.col2, model_->cols());
    if (r1 <= r2 && c1 <= c2)
        selectionModel()->select(QItemSelection(model_->index(r1 - 1, c1 - 1), model_->index(r2 - 1, c2 - 1)),
                                 QItemSelectionModel::Select);
    settingBlock_ = false;
}

// An ordinary click selects the cell it lands on, so a block holding just the active cell does not
// count. A single cell elsewhere does. In MultiRow mode the selected rows decide instead of
// block_.
bool Grid::isBlockSelected() const {
    if (selectMode_ == SelectMode::MultiRow) return model_->bulk() ? selectedRowCount() > 0 : selectionModel()->hasSelection();
    if (!block_.set) return false;
    const bool onlyActive = block_.col1 == block_.col2 && block_.row1 == block_.row2 &&
                            block_.col1 == activeCol() && block_.row1 == activeRow();
    return !onlyActive;
}

// Like its three companions below, falls back to the active cell when no block is selected, so
// callers always have a range to work on. Selected rows span the full width.
int Grid::selBlockCol() const {
    if (selectMode_ == SelectMode::MultiRow) return isBlockSelected() ? 1 : activeCol();
    return isBlockSelected() ? block_.col1 : activeCol();
}
int Grid::selBlockCol2() const {
    if (selectMode_ == SelectMode::MultiRow) return isBlockSelected() ? model_->cols() : activeCol();
    return isBlockSelected() ? block_.col2 : activeCol();
}
// In MultiRow mode this is the first selected row and selBlockRow2 the last; rows between them
// need not be selected, so test those with isRowSelected.
int Grid::selBlockRow() const {
    if (selectMode_ == SelectMode::MultiRow) {
        for (int r = 1; r <= model_->rows(); ++r)
            if (isRowSelected(r)) return r;
        return activeRow();
    }
    return isBlockSelected() ? block_.row1 : activeRow();
}
int Grid::selBlockRow2() const {
    if (selectMode_ == SelectMode::MultiRow) {
        for (int r = model_->rows(); r >= 1; --r)
            if (isRowSelected(r)) return r;
        return activeRow();
    }
    return isBlockSelected() ? block_.row2 : activeRow();
}

// A negative first column or row selects the full width or height. In a grid of 6 columns, (-1, 3,
// 0, 2) becomes columns 1 to 6 and rows 2 to 3. The swap comes before the limits, so corners may
// be given in either order.
void Grid::setSelBlock(int col1, int row1, int col2, int row2) {
    if (col1 < 0) col1 = 1, col2 = model_->cols();
    if (row1 < 0) row1 = 1, row2 = model_->rows();
    if (col2 < col1) std::swap(col1, col2);
    if (row2 < row1) std::swap(row1, row2);
    block_ = {std::max(col1, 0), std::max(row1, 0), std::min(col2, model_->cols()), std::min(row2, model_->rows()), true};
    if (!model_->bulk()) applyBlockToView();
}

void Grid::clearSelection() {
    block_.set = false;
    if (model_->bulk()) savedRows_.clear();
    QTableView::clearSelection();
}

// Goes through isBlockSelected, so the active cell alone is not reported as selected.
bool Grid::isCellSelected(int col, int row) const {
    if (selectMode_ == SelectMode::MultiRow) return isRowSelected(row);
    return isBlockSelected() && col >= block_.col1 && col <= block_.col2 && row >= block_.row1 && row <= block_.row2;
}

// In Block mode a row counts as selected only if the block covers all its columns. In MultiRow
// mode the answer comes from savedRows_ while in bulk, and otherwise from the view.
bool Grid::isRowSelected(int row) const {
    if (row < 1 || row > model_->rows()) return false;
    if (model_->bulk() && selectMode_ == SelectMode::MultiRow)
        return std::find(savedRows_.begin(), savedRows_.end(), row) != savedRows_.end();
    if (selectMode_ == SelectMode::Block) return isCellSelected(1, row) && block_.col1 <= 1 && block_.col2 >= model_->cols();
    return selectionModel()->isRowSelected(row - 1, QModelIndex());
}

void Grid::setRowSelected(int row, bool selected) {
    if (row < 1 || row > model_->rows() || model_->cols() == 0) return;
    if (model_->bulk()) {  // kept until drawing resumes, as the view is being reset
        // Removed before it is added, so that a row selected twice is listed, and counted, once.
        std::erase(savedRows_, row);
        if (selected) savedRows_.push_back(row);
        return;
    }
    selectionModel()->select(model_->index(row - 1, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                             QItemSelectionModel::Rows);
}

// Deselecting in bulk mode leaves the list empty, as the loop does not start when selected is
// false.
void Grid::selectAllRows(bool selected) {
    if (model_->bulk()) {
        savedRows_.clear();
        for (int r = 1; selected && r <= model_->rows(); ++r) savedRows_.push_back(r);
        return;
    }
    if (!selected || model_->rows() == 0 || model_->cols() == 0) {
        clearSelection();
        return;
    }
    selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(model_->rows() - 1, model_->cols() - 1)),
                             QItemSelectionModel::ClearAndSelect);
}

int Grid::selectedRowCount() const {
    if (selectMode_ == SelectMode::Block) {
        if (!isBlockSelected() || block_.col1 > 1 || block_.col2 < model_->cols()) return 0;
        // The header row does not count: a block over rows 0 to 5 gives 5 - 1 + 1 = 5.
        return std::max(0, std::min(block_.row2, model_->rows()) - std::max(block_.row1, 1) + 1);
    }
    // Rows noted before the grid shrank may lie past its end and are left out, as setRedraw(true)
    // will skip them too.
    if (model_->bulk())
        return int(std::count_if(savedRows_.begin(), savedRows_.end(), [this](int r) { return r <= model_->rows(); }));
    return int(selectionModel()->selectedRows().size());
}

void Grid::sortBlock(int col1, int row1, int col2, int row2, const std::vector<SortKey>& keys) {
    model_->sortBlock(col1, row1, col2, row2, keys);
}

// Joins the displayed texts with tabs and ends each row, the last included, with CR LF, the form
// pasteText reads. In MultiRow mode unselected rows between selected ones are left out. With
// nothing selected the result is the active cell.
QString Grid::blockText() const {
    QString out;
    auto addRow = [&](int row, int c1, int c2) {
        for (int c = c1; c <= c2; ++c) {
            if (c > c1) out += QLatin1Char('\t');
            out += model_->displayText(c, row);
        }
        out += QStringLiteral("\r\n");
    };
    if (selectMode_ == SelectMode::MultiRow && isBlockSelected()) {
        for (int r = 1; r <= model_->rows(); ++r)
            if (isRowSelected(r)) addRow(r, 1, model_->cols());
        return out;
    }
    for (int r = selBlockRow(); r <= selBlockRow2() && r <= model_->rows(); ++r)
        addRow(r, selBlockCol(), std::min(selBlockCol2(), model_->cols()));
    return out;
}

void Grid::clipboardCopy() const { QGuiApplication::clipboard()->setText(blockText()); }

void Grid::pasteText(const QString& text) { pasteText(text, activeCol(), activeRow()); }

// Spreads the text from (col0, row0) on: "1\t2\r\n3\t4\r\n" at column 2, row 3 puts 1 and 2 in row
// 3, and 3 and 4 in row 4, both in columns 2 and 3. What reaches past the grid is dropped.
void Grid::pasteText(const QString& text, int col0, int row0) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The line end after the last row leaves an empty piece; kept, it would empty a cell below the
    // pasted rows.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    if (col0 < 1 || row0 < 1) return;
    for (int i = 0; i < lines.size(); ++i) {
        const int row = row0 + i;
        if (row > model_->rows()) break;
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j) {
            const int col = col0 + j;
            if (col > model_->cols()) break;
            const CellStyle& s = model_->style(col, row);
            // Only where the user could have typed the value.
            if (s.locked || !isTypedKind(s.kind)) continue;
            QString v = cells[j];
            if (s.kind == CellKind::Integer || s.kind == CellKind::Float) {
                bool ok = false;
                const double d = v.trimmed().toDouble(&ok);
                // A value that does not fit leaves its cell unchanged and the paste goes on. "4.5"
                // is refused by an Integer cell; a Float cell from 0 to 10 with 2 decimals refuses
                // "12" and stores "3.14159" as "3.14". An empty piece passes and clears the cell.
                if (!v.isEmpty() && (!ok || (s.kind == CellKind::Integer && d != std::trunc(d)) ||
                                     (s.kind == CellKind::Float && (d < s.min || d > s.max))))
                    continue;
                if (s.kind == CellKind::Float && !v.isEmpty()) v = QString::number(d, 'f', s.decimals);
            } else if (s.kind == CellKind::ComboList && !v.isEmpty() && !s.items.contains(v)) {
                continue;
            }
            model_->setText(col, row, v);
        }
    }
}

void Grid::clipboardPaste() { pasteText(QGuiApplication::clipboard()->text()); }

QModelIndex Grid::pressedIndex() const { return pressedButton_; }

// Asks the handlers whether the cursor may move, before it does. LeaveRow follows only when the
// row changes and LeaveCell did not refuse. Without a current cell there is nothing to leave and
// the move is allowed.
bool Grid::leaveTo(int newCol, int newRow) {
    if (!currentIndex().isValid()) return true;
    const int col = activeCol(), row = activeRow();
    bool cancel = false;
    emit LeaveCell(col, row, newCol, newRow, &cancel);
    if (cancel) return false;
    if (newRow != row) {
        emit LeaveRow(row, newRow, &cancel);
        if (cancel) return false;
    }
    return true;
}

// Change comes last, so a handler of it runs after those of ComboSelChange.
void Grid::userEdited(int col, int row, bool listPick) {
    if (listPick) emit ComboSelChange(col, row);
    emit Change(col, row);
}

static int mouseButtonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

// For a left press the order is MouseDown, LeaveCell and LeaveRow, the view's own handling, then
// Click. If the move is refused the view never sees the press, so cursor and selection stay and no
// Click follows.
void Grid::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    emit MouseDown(mouseButtonCode(e->button()), windowsShiftState(e->modifiers()), p.x(), p.y());
    if (e->button() != Qt::LeftButton) {
        e->accept();  // other buttons open the forms' popup menus; the active cell stays
        return;
    }
    const QModelIndex target = indexAt(p);
    if (target.isValid() && target != currentIndex() && !leaveTo(target.column() + 1, target.row() + 1)) {
        e->accept();
        return;
    }
    // A locked button is not marked as pressed, so it raises Click but no ButtonClicked.
    if (target.isValid() && model_->style(target.column() + 1, target.row() + 1).kind == CellKind::Button &&
        !model_->style(target.column() + 1, target.row() + 1).locked) {
        pressedButton_ = target;
        viewport()->update(visualRect(target));
    }
    QTableView::mousePressEvent(e);
    if (target.isValid()) emit Click(target.column() + 1, target.row() + 1);
}

// A button fires only if the mouse is released over the cell where it was pressed; dragging away
// cancels it. MouseUp comes after ButtonClicked.
void Grid::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    QTableView::mouseReleaseEvent(e);
    if (pressedButton_.isValid()) {
        const QModelIndex pressed = pressedButton_;
        // Cleared before the signal, so the button is no longer marked as pressed while a handler
        // runs, even one that opens a dialog.
        pressedButton_ = QPersistentModelIndex();
        viewport()->update(visualRect(pressed));
        if (indexAt(p) == pressed) emit ButtonClicked(pressed.column() + 1, pressed.row() + 1, 0);
    }
    emit MouseUp(mouseButtonCode(e->button()), windowsShiftState(e->modifiers()), p.x(), p.y());
}

void Grid::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex target = indexAt(e->position().toPoint());
    if (e->button() != Qt::LeftButton) return;
    // The view's handler may open an editor, which a button has no use for; DblClick is raised for
    // buttons all the same.
    if (target.isValid() && model_->style(target.column() + 1, target.row() + 1).kind != CellKind::Button)
        QTableView::mouseDoubleClickEvent(e);
    if (target.isValid()) emit DblClick(target.column() + 1, target.row() + 1);
}

// KeyDown is raised first, for paste and copy too. Those two are caught before the view, whose own
// copy takes just the current cell.
void Grid::keyPressEvent(QKeyEvent* e) {
    emit KeyDown(windowsKeyCode(e->key()), windowsShiftState(e->modifiers()));
    if (e->matches(QKeySequence::Paste)) {
        clipboardPaste();
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        clipboardCopy();
        return;
    }
    QTableView::keyPressEvent(e);
}

// Keyboard moves ask the same handlers as mouse clicks. Returning the current index is how a
// refused move leaves the cursor in place.
QModelIndex Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (next.isValid() && next != currentIndex() && !leaveTo(next.column() + 1, next.row() + 1)) return currentIndex();
    return next;
}

// Raises LeaveCell and LeaveRow when the focus goes from inside the grid to outside, or to no
// widget at all, with -1 as the target to show that no other cell is entered. The focus has
// already moved, so the handlers' cancel is ignored.
void Grid::onFocusChanged(QWidget* old, QWidget* now) {
    // Editors and list pop-ups are the grid's own: walk parents across windows.
    auto inside = [this](QWidget* w) {
        for (; w; w = w->parentWidget())
            if (w == this) return true;
        return false;
    };
    if (!inside(old) || inside(now) || !currentIndex().isValid()) return;
    bool cancel = false;
    const int col = activeCol(), row = activeRow();
    emit LeaveCell(col, row, -1, -1, &cancel);
    // Reset so that the LeaveRow handler does not start with the refusal of LeaveCell.
    cancel = false;
    emit LeaveRow(row, -1, &cancel);
}

// Translates Qt keys into Windows virtual-key codes: F5 gives 0x70 + 4 = 0x74. Letters give the
// capital's code whatever the case, and Backtab counts as Tab, with Shift reported by
// windowsShiftState. Keys not listed, such as punctuation, give 0.
int windowsKeyCode(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace: return 0x08;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 0x0D;
        case Qt::Key_Shift: return 0x10;
        case Qt::Key_Control: return 0x11;
        case Qt::Key_Alt: return 0x12;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_Escape: return 0x1B;
        case Qt::Key_Space: return 0x20;
        case Qt::Key_PageUp: return 0x21;
        case Qt::Key_PageDown: return 0x22;
        case Qt::Key_End: return 0x23;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Up: return 0x26;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Down: return 0x28;
        case Qt::Key_Insert: return 0x2D;
        case Qt::Key_Delete: return 0x2E;
        default: return 0;
    }
}

// The values are bits and add up: Shift with Ctrl gives 3.
int windowsShiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace dorn::ui
