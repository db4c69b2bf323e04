#pragma once
// The import dialog's place pickers: a folder tree rooted at "/" and the home folder, and a
// multi-select list of the current folder's files that fit the kind's patterns.

#include <QListWidget>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace dorn::importdlg {

class FolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderTree(QWidget* parent = nullptr);

    // The current folder (no trailing separator except for "/").
    const std::string& path() const { return path_; }
    // Makes the folder current and shows it opened out in the tree; a folder that does not
    // exist gives way to its nearest existing parent. Reports Change when the folder changed.
    void setPath(const std::string& folder);

signals:
    void Change();

private:
    QTreeWidgetItem* addFolder(QTreeWidgetItem* parent, const std::string& path, const QString& text);
    void fill(QTreeWidgetItem* item);
    QTreeWidgetItem* reveal(const std::string& folder);

    std::string path_;
};

// The ";"-separated patterns of a kind ("*.dm;*.dmf") matched against the names of the
// folder's files without regard to case; the files sorted the way ListFolderFiles sorts.
std::vector<std::string> MatchingFileNames(const std::string& folder, const std::string& patterns);

class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    const std::string& path() const { return path_; }
    void setPath(const std::string& folder);
    const std::string& pattern() const { return pattern_; }
    void setPattern(const std::string& patterns);
    // The chosen file names, in list order.
    std::vector<std::string> selectedNames() const;

private:
    void refresh();
    std::string path_;
    std::string pattern_ = "*";
};

// The names of a folder's sub-folders, sorted by name with letters in any case side by side.
std::vector<std::string> SubFolderNames(const std::string& folder);

// The chosen entries of a list, in list order.
std::vector<std::string> SelectedTexts(const QListWidget& list);

}  // namespace dorn::importdlg
