#pragma once
// What changed in the project is announced here once, and the windows that show it subscribe
// once where the program is put together (app/main). Procedures change the project, emit, and
// return; they never ask a window to rebuild itself.

#include <cstdint>
#include <string>

#include <QObject>

#include "app/startup/project_view.h"

namespace dorn {

class ProjectEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The set of layers, their order, names or settings changed.
    void layersChanged();
    // A project was opened or created and its layers are on the map: the window shows its view.
    void projectOpened(const dorn::ProjectView& view);
    // The project is being given up: its map is emptied and the windows that show its features
    // let them go while its database is still open (a window may still write what it holds).
    void projectClosed();
    // The open project took another name (saved under a new one): the window's caption.
    void projectRenamed(const std::string& caption);
    // modGlobal::IsModified changed value.
    void modifiedChanged(bool modified);
    // The attribute rows or the fields of Layers(layerIndex) changed: a view that lists them
    // reads them again. 0: rows of any layer may have changed.
    void attributesChanged(std::int32_t layerIndex);
    // Rows of the linked table `table` changed.
    void linkRowsChanged(const std::string& table);
    // The selection lists were built from the map's selected features, or cleared.
    void selectionChanged();
    void selectionCleared();
    // Figures were cut, split or replaced on the map: a window that shows one figure lets it go.
    void figuresChanged();
    // Something else the project stores changed (a figure edited in place, a raster's
    // registration, a print layout, a setting): no view follows, the project is to be saved.
    void contentChanged();
};

// The program's one instance.
ProjectEvents& Events();

// The one place modGlobal::IsModified is set; emits modifiedChanged when the value changes.
// The announcements of a changed layer set, changed link rows and changed content set it,
// unless a project is loading or a ProjectReading lives.
void SetModified(bool modified);

// While one lives, the change announcements mark nothing modified: a project being read or
// opened shows its layers without being changed.
class ProjectReading {
public:
    ProjectReading();
    ~ProjectReading();
    ProjectReading(const ProjectReading&) = delete;
    ProjectReading& operator=(const ProjectReading&) = delete;
};

}  // namespace dorn
