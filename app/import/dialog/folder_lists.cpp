/*
 * Fills a folder tree and a list of matching files from the disk, for choosing what to import.
 * Clicks, keyboard moves and outside callers all end in FolderTree::setPath, which settles on an
 * existing folder, lets reveal open the way to it and emits Change when path_ differs. Each tree
 * item carries its full path and a flag telling whether its sub-folders were read. FileList
 * rebuilds its rows through MatchingFileNames; nothing here connects the two widgets, so the
 * tree's path has to be handed to the list from outside.
 */
#include "app/import/dialog/folder_lists.h"

#include <QDir>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/startup/form_support.h"
#include "app/import/import_support.h"

namespace dorn::importdlg {

namespace fs = std::filesystem;

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

using dorn::form_units::q;

std::string itemPath(const QTreeWidgetItem* item) { return item->data(0, kPathRole).toString().toStdString(); }

// The sub-folders of a folder by name, letters in any case side by side.
std::vector<fs::path> subFolders(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A folder that cannot be read sets ec and gives an empty list, not an exception; an error
    // midway keeps what was found so far. The type test has its own error code, so one bad entry
    // is passed over without ending the loop.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
        const int c = QString::compare(q(a.filename().string()), q(b.filename().string()), Qt::CaseInsensitive);
        // Names that differ only in case are compared exactly, so ABC comes before abc whatever
        // order the disk lists them in.
        return c != 0 ? c < 0 : a.filename() < b.filename();
    });
    return out;
}

// Turns /a/b/../c/ into /a/c, working on the text without following links; the size test spares /
// itself. isWithin and setPath compare paths as strings and rely on this form.
std::string normal(const std::string& folder) {
    std::string p = fs::path(folder).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

bool isWithin(const std::string& folder, const std::string& root) {
    if (root == "/") return true;
    // The character after the prefix must be a separator, or /home/ab would count as lying within
    // /home/a.
    return folder == root || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
                              folder[root.size()] == '/');
}

}  // namespace

FolderTree::FolderTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    addFolder(nullptr, "/", "/");
    const std::string home = normal(QDir::homePath().toStdString());
    if (home != "/") addFolder(nullptr, home, q(home));
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { fill(item); });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { setPath(itemPath(item)); });
    // A folder reached with the keyboard is chosen as one clicked.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The signal passes null when no item is current any more.
        if (item) setPath(itemPath(item));
    });
}

QTreeWidgetItem* FolderTree::addFolder(QTreeWidgetItem* parent, const std::string& path, const QString& text) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, kPathRole, q(path));
    item->setData(0, kFilledRole, false);
    // Opened out on demand: the tree of "/" is never read as a whole.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// The flag is set before the children are added, so a folder is read once and a later expansion
// does not add them twice. An item without sub-folders loses the expand mark that addFolder gave
// it.
void FolderTree::fill(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) return;
    item->setData(0, kFilledRole, true);
    const std::string base = itemPath(item);
    for (const auto& sub : subFolders(base)) addFolder(item, sub.string(), q(sub.filename().string()));
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Returns the item of folder, the deepest one reached when a step is not among the listed
// sub-folders, or null when no root holds it. With the home folder /home/a, /home/a/b/c starts at
// the home root, opens it and then /home/a/b, and ends on c without opening it.
QTreeWidgetItem* FolderTree::reveal(const std::string& folder) {
    // The deepest root that holds the folder: the home folder before "/".
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = topLevelItem(i);
        const std::string r = itemPath(root);
        if (isWithin(folder, r) && (!node || r.size() > itemPath(node).size())) node = root;
    }
    if (!node) return nullptr;
    while (itemPath(node) != folder) {
        fill(node);
        node->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int k = 0; k < node->childCount() && !next; ++k)
            if (isWithin(folder, itemPath(node->child(k)))) next = node->child(k);
        if (!next) break;
        node = next;
    }
    return node;
}

void FolderTree::setPath(const std::string& folder) {
    // An empty folder means /. The path is expected to be absolute, since the climb to an existing
    // parent ends at /.
    std::string target = normal(folder.empty() ? std::string("/") : folder);
    std::error_code ec;
    while (target != "/" && !fs::is_directory(target, ec)) target = normal(fs::path(target).parent_path().string());
    if (QTreeWidgetItem* item = reveal(target)) {
        // Making another item current fires currentItemChanged, which calls setPath again. When
        // that item is the target, the inner call stores path_ and emits Change; back here target
        // equals path_, so Change is not emitted a second time.
        setCurrentItem(item);
        scrollToItem(item);
    }
    if (target == path_) return;
    // Stored before the signal, so a slot that reads path() gets the new folder.
    path_ = target;
    emit Change();
}

std::vector<std::string> MatchingFileNames(const std::string& folder, const std::string& patterns) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::size_t from = 0, kinds = 0;
    // For "*.dm;*.dmf", 10 characters long, the first cut is at 4 and from becomes 5; the second
    // finds no separator, cuts at 10 and sets from to 11, which ends the loop.
    while (from <= patterns.size()) {
        std::size_t cut = patterns.find(';', from);
        if (cut == std::string::npos) cut = patterns.size();
        std::string p = patterns.substr(from, cut - from);
        from = cut + 1;
        if (p.empty()) continue;
        // "*.*" is every file, also one without an extension.
        if (p == "*.*") p = "*";
        ++kinds;
        // A file that fits several patterns is listed once.
        for (const auto& f : modImport::ListFolderFiles(folder, p))
            if (seen.insert(f.filename().string()).second) names.push_back(f.filename().string());
    }
    // A single pattern keeps the order of ListFolderFiles. Empty pieces were not counted, so
    // "*.dm;" is still a single pattern.
    if (kinds > 1) {
        // The lists of several patterns interleave as one listing would.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const int c = QString::compare(q(a), q(b), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
    }
    return names;
}

FileList::FileList(QWidget* parent) : QListWidget(parent) { setSelectionMode(QAbstractItemView::ExtendedSelection); }

// Lists again even for the same folder, which picks up files added since; setPattern returns early
// when nothing changed.
void FileList::setPath(const std::string& folder) {
    path_ = folder;
    refresh();
}

void FileList::setPattern(const std::string& patterns) {
    if (patterns == pattern_) return;
    pattern_ = patterns;
    refresh();
}

void FileList::refresh() {
    // Drops the selection along with the rows.
    clear();
    if (path_.empty()) return;
    QStringList items;
    for (const auto& n : MatchingFileNames(path_, pattern_)) items << q(n);
    addItems(items);
}

// Uses the tree's own listing, so both give the same folders in the same order.
std::vector<std::string> SubFolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& f : subFolders(folder)) names.push_back(f.filename().string());
    return names;
}

std::vector<std::string> FileList::selectedNames() const { return SelectedTexts(*this); }

// Goes through the rows by index, so the order in which entries were clicked has no effect.
std::vector<std::string> SelectedTexts(const QListWidget& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected()) out.push_back(list.item(i)->text().toStdString());
    return out;
}

}  // namespace dorn::importdlg
